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
# The peer tests spend their time waiting on Dire Wolf's real-time air, each in
# a network namespace of its own, so more of them run at once.
ctest --test-dir build-asan --output-on-failure --timeout 600 -j4 -L peer

# The package holds what an operator installs: a release build, no sanitizer.
cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DHARBOR_WERROR=ON \
  -DHARBOR_BUILD_TESTS=OFF -DHARBOR_BUILD_BENCH=OFF >/dev/null
cmake --build build-release
tests/package_test.sh build-release
