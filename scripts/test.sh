#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: unit tests, the
# widget tests (Qt offscreen) and the tests against a real Dire Wolf. Then
# builds again with address and undefined-behaviour sanitizers into
# build-asan/ and runs the unit and widget tests there.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
# Warnings fail the project's own checks; a plain build only reports them.
scripts/build.sh -DHARBOR_WERROR=ON
ctest --test-dir build --output-on-failure --timeout 600 -j2 -LE peer
# The peer tests spend their time waiting on Dire Wolf's real-time air, each in
# a network namespace of its own, so more of them run at once.
ctest --test-dir build --output-on-failure --timeout 600 -j4 -L peer

# The peer tests spend their time waiting on Dire Wolf, not in our code, and
# the source scan does not depend on the build: both stay on the normal build,
# as does the package, which is made from a release build.
# Leak checking stays on; Qt's offscreen tests exit clean.
sanitize="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_CXX_FLAGS="$sanitize" -DCMAKE_EXE_LINKER_FLAGS="$sanitize" \
  -DHARBOR_BUILD_BENCH=OFF -DHARBOR_WERROR=ON >/dev/null
# Test discovery runs the test binaries while building, so the options above
# already apply there.
cmake --build build-asan
# The screenshots' X11 platform leaks inside libdbus at exit; the pictures need no sanitizer.
ctest --test-dir build-asan --output-on-failure --timeout 600 -j2 -LE 'peer|source|package' -E '^app\.screenshots$'
