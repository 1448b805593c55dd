#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: unit tests, the
# widget tests (Qt offscreen) and the tests against a real Dire Wolf.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh
ctest --test-dir build --output-on-failure --timeout 600 -j2
