#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: unit tests, the
# widget tests (Qt offscreen) and the tests against a real Dire Wolf. Then
# builds again with address and undefined-behaviour sanitizers into
# build-asan/ and runs the unit and widget tests there.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh
ctest --test-dir build --output-on-failure --timeout 600 -j2

# The peer tests only watch Dire Wolf's timing, so the normal build covers
# them; the source scan does not depend on the build at all.
sanitize="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
# Qt and fontconfig keep caches until exit by design; leak reports would be
# theirs, not ours.
export ASAN_OPTIONS=detect_leaks=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_CXX_FLAGS="$sanitize" -DCMAKE_EXE_LINKER_FLAGS="$sanitize" \
  -DHARBOR_BUILD_BENCH=OFF >/dev/null
cmake --build build-asan
ctest --test-dir build-asan --output-on-failure --timeout 600 -j2 -LE 'peer|source'
