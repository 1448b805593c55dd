#!/usr/bin/env bash
# Installs the .deb with apt into a clean Debian 12 root (debootstrap) and
# starts the installed program: --help, the console, and the window on the
# offscreen platform. Slow (it fetches a base system), so it is run by hand:
#   sudo tests/package_install_test.sh path/to/harbor-terminal_*.deb [ROOT]
# An existing ROOT is reused as it is.
set -euo pipefail
[[ $# -ge 1 ]] || { echo "usage: $0 DEB [ROOT]" >&2; exit 2; }
deb=$(realpath "$1")
root=${2:-$(mktemp -d)/bookworm}
fail() { echo "FAIL: $*" >&2; exit 1; }

if [[ ! -x $root/bin/sh ]]; then
  debootstrap --variant=minbase bookworm "$root" http://deb.debian.org/debian >"$root.log" 2>&1 \
    || { tail "$root.log"; fail "debootstrap"; }
fi
cp "$deb" "$root/tmp/harbor-terminal.deb"
cp /etc/resolv.conf "$root/etc/resolv.conf"
mount -t proc proc "$root/proc"
trap 'umount "$root/proc"' EXIT
in_root() { chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root "$@"; }

in_root apt-get update -q >/dev/null
in_root apt-get install -y -q /tmp/harbor-terminal.deb >"$root/tmp/install.log" 2>&1 \
  || { tail -20 "$root/tmp/install.log"; fail "apt-get install"; }

in_root harbor-terminal --help | grep -q -- '--console' || fail "--help"
[[ -f $root/usr/share/harbor-terminal/direwolf.conf ]] || fail "direwolf.conf template"

out=$(echo /quit | in_root timeout 10 harbor-terminal --console --home /tmp/console-home 2>&1) \
  || fail "--console ended with $?: $out"
grep -q 'STATUS: Ready' <<<"$out" || fail "--console printed: $out"

# The window keeps running until it is stopped: 124 is timeout's kill.
set +e
in_root env QT_QPA_PLATFORM=offscreen timeout 5 harbor-terminal --home /tmp/window-home >"$root/tmp/window.log" 2>&1
rc=$?
set -e
[[ $rc -eq 124 ]] || { cat "$root/tmp/window.log"; fail "the window ended with $rc"; }
echo "PASS: installed with apt in $root and started (--help, --console, window)"
