#!/usr/bin/env bash
# Builds the libFuzzer targets with clang-16 (address and undefined-behaviour
# sanitizers) and runs each for the given number of seconds (default 60).
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
flags="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all -g -O1"
cmake -S . -B build-fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++-16 -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
  -DHARBOR_BUILD_APP=OFF -DHARBOR_BUILD_TESTS=OFF -DHARBOR_BUILD_BENCH=OFF -DHARBOR_BUILD_FUZZ=ON -DHARBOR_WERROR=ON >/dev/null
cmake --build build-fuzz --target air_fuzz yapp_fuzz mailbox_fuzz settings_fuzz agw_fuzz digipeat_fuzz \
  text_fuzz console_text_fuzz address_book_fuzz xid_fuzz segments_fuzz

# target, seed folder
run() {
  local work
  work=$(mktemp -d)
  cp "fuzz/$2"/* "$work"/
  echo "== $1"
  "build-fuzz/fuzz/$1" -max_total_time="$seconds" -print_final_stats=1 "$work" 2>&1 | tail -n 25
  rm -rf "$work"
}
run air_fuzz corpus
run yapp_fuzz yapp_corpus
run mailbox_fuzz mailbox_corpus
run settings_fuzz settings_corpus
run agw_fuzz agw_corpus
run digipeat_fuzz digipeat_corpus
run text_fuzz text_corpus
run console_text_fuzz console_text_corpus
run address_book_fuzz address_book_corpus
run xid_fuzz xid_corpus
run segments_fuzz segments_corpus
