#!/usr/bin/env bash
# Configures and builds into build/. Arguments go to the configure step;
# HARBOR_TARGET, when set, builds only that target.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
if [[ -n "${HARBOR_TARGET:-}" ]]; then
  cmake --build build --target "$HARBOR_TARGET"
else
  cmake --build build
fi
