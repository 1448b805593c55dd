#!/usr/bin/env bash
# Runs a command in a private network namespace with only loopback, so tests
# that use the fixed KISS port never meet anything else on the machine.
# Without the rights for that, runs it on the shared loopback, one such
# command at a time.
set -u
if [[ $(id -u) -eq 0 ]] && command -v unshare >/dev/null && unshare -n true 2>/dev/null; then
  exec unshare -n sh -c 'ip link set lo up 2>/dev/null || true; exec "$@"' isolated "$@"
fi
echo "isolated.sh: no private network namespace here; running on the shared loopback, one at a time" >&2
exec flock "${TMPDIR:-/tmp}/harbor-shared-loopback.lock" "$@"
