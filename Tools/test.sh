#!/usr/bin/env bash
# Builds everything and runs every test: the default build and the validation of the shipped content
# (--validate-content); the thread-heavy tests again under the
# thread sanitizer; then the whole suite under the address and undefined-behaviour sanitizers with leak
# checking (it includes one pass of every fuzz target over its seed corpus), and a short bounded run of
# every fuzz target side by side. Exits non-zero when a test fails, none ran, or a fuzz target finds
# something. KESTRUNE_SKIP_TSAN=1 or KESTRUNE_SKIP_ASAN=1 leave a sanitizer run out;
# KESTRUNE_FUZZ_SECONDS sets the bounded run's length (default 30 s per target).
set -euo pipefail
cd "$(dirname "$0")/.."
./Tools/setup.sh

jobs=$(nproc)
cmake --preset default >/dev/null
cmake --build --preset default -j "$jobs"
ctest --preset default -j "$jobs"
# The shipped content must validate.
./build/default/Programs/KestruneServer/KestruneServer --validate-content

if [[ "${KESTRUNE_SKIP_TSAN:-0}" != "1" ]]; then
  cmake --preset tsan >/dev/null
  cmake --build --preset tsan -j "$jobs"
  # The thread-heavy tests carry the label "threads".
  TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" ctest --preset tsan -j 4
fi

if [[ "${KESTRUNE_SKIP_ASAN:-0}" != "1" ]]; then
  cmake --preset asan >/dev/null
  cmake --build --preset asan -j "$jobs"
  ASAN_OPTIONS="detect_leaks=1:abort_on_error=1" UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1" \
    ctest --preset asan -j "$jobs"
  ./Tools/fuzz.sh --no-build --seconds "${KESTRUNE_FUZZ_SECONDS:-30}" --out build/asan/fuzz-check
fi
