#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: unit tests, the
# widget tests (Qt offscreen) and the tests against a real Dire Wolf, all on
# one build with the address and undefined-behaviour sanitizers (build-asan/).
# The Debian package is made from a release build of the program (build-release/).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh

# Warnings fail the project's own checks; a plain build only reports them.
sanitize="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_CXX_FLAGS="$sanitize" -DCMAKE_EXE_LINKER_FLAGS="$sanitize" -DHARBOR_WERROR=ON >/dev/null
# Test discovery runs the test binaries while building, so the options above
# already apply there.
cmake --build build-asan
ctest --test-dir build-asan --output-on-failure --timeout 600 -j2 -LE 'peer|package'

# The package holds what an operator installs: a release build, no sanitizer.
# It builds at low priority beside the peer tests, which mostly wait on the air;
# -O2 as in build/ (GCC 12 gives false -Wrestrict warnings at -O3).
release_log=$(mktemp)
(cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" -DHARBOR_WERROR=ON \
   -DHARBOR_BUILD_TESTS=OFF -DHARBOR_BUILD_BENCH=OFF >/dev/null &&
 nice -n 19 cmake --build build-release) >"$release_log" 2>&1 &
release=$!
# The peer tests spend their time waiting on Dire Wolf's real-time air, each in
# a network namespace of its own, so more of them run at once.
peers=0
ctest --test-dir build-asan --output-on-failure --timeout 600 -j4 -L peer || peers=$?
if ! wait "$release"; then
  cat "$release_log"
  echo "the release build failed" >&2
  exit 1
fi
rm -f "$release_log"
[[ $peers -eq 0 ]] || exit "$peers"
tests/package_test.sh build-release
