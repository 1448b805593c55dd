#!/usr/bin/env bash
# Installs what is missing, builds, and starts the terminal. Extra arguments
# go to the terminal (for example --home DIR, or --console).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
# Only the program: tests and benchmarks are for scripts/test.sh.
HARBOR_TARGET=harbor-terminal scripts/build.sh
exec build/src/app/harbor-terminal "$@"
