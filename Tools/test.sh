#!/usr/bin/env bash
# Builds everything and runs every test: the default build, then the thread-heavy
# tests again under the thread sanitizer. Exits non-zero when a test fails or none ran.
set -euo pipefail
cd "$(dirname "$0")/.."
./Tools/setup.sh

jobs=$(nproc)
cmake --preset default >/dev/null
cmake --build --preset default -j "$jobs"
ctest --preset default -j "$jobs"

if [[ "${KESTRUNE_SKIP_TSAN:-0}" != "1" ]]; then
  cmake --preset tsan >/dev/null
  cmake --build --preset tsan -j "$jobs"
  # The thread-heavy tests carry the label "threads".
  TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" ctest --preset tsan -j 4
fi
