#!/usr/bin/env bash
# Builds everything and runs the headless server on the default content.
# Arguments go to the server, for example: ./Tools/server.sh --seconds 30 --fast
set -euo pipefail
cd "$(dirname "$0")/.."
./Tools/setup.sh
cmake --preset default >/dev/null
cmake --build --preset default -j "$(nproc)"
exec ./build/default/Programs/KestruneServer/KestruneServer "$@"
