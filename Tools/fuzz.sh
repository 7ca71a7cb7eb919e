#!/usr/bin/env bash
# Runs every fuzz target (Tests/Fuzz) side by side, one process each, starting from its seed corpus,
# and prints per target: executions, rate, coverage and findings.
#
#   Tools/fuzz.sh --minutes 20        a campaign of 20 minutes per target
#   Tools/fuzz.sh --seconds 30        a short bounded run (the test command's)
#   options: --runs N (stop a target after N executions as well), --targets "FuzzIniFile FuzzPackets",
#            --no-build (use the asan build as it is), --out DIR (default build/asan/fuzz)
#
# Targets grow a working copy of their corpus under the output folder; the seeds in the repository
# are never changed. A crash, sanitizer report, leak or timeout is a finding: its input is kept as
# <out>/<Target>/crash-* (or leak-*, timeout-*), the target's log beside it, and the script exits 1.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=600
runs=""
targets=""
build=1
out="build/asan/fuzz"
while [[ $# -gt 0 ]]; do
  case "$1" in
    --minutes) seconds=$(( $2 * 60 )); shift 2 ;;
    --seconds) seconds=$2; shift 2 ;;
    --runs) runs=$2; shift 2 ;;
    --targets) targets=$2; shift 2 ;;
    --no-build) build=0; shift ;;
    --out) out=$2; shift 2 ;;
    -h|--help) sed -n '2,13p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "fuzz.sh: unknown option '$1' (see --help)" >&2; exit 2 ;;
  esac
done

all_targets="FuzzSaveContainer FuzzSavePayload FuzzContentJson FuzzIniFile FuzzPackets FuzzFogOfWarImage FuzzConsoleAndCommandLine"
targets=${targets:-$all_targets}

if [[ "$build" == "1" ]]; then
  ./Tools/setup.sh
  cmake --preset asan >/dev/null
  # shellcheck disable=SC2086
  cmake --build --preset asan -j "$(nproc)" --target $targets
fi

declare -A folder=(
  [FuzzSaveContainer]=SaveContainer [FuzzSavePayload]=SavePayload [FuzzContentJson]=ContentJson [FuzzIniFile]=IniFile
  [FuzzPackets]=Packets [FuzzFogOfWarImage]=FogOfWarImage [FuzzConsoleAndCommandLine]=ConsoleAndCommandLine
)

mkdir -p "$out"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:allocator_may_return_null=1"
export ASAN_SYMBOLIZER_PATH="${ASAN_SYMBOLIZER_PATH:-$(command -v llvm-symbolizer-19 || command -v llvm-symbolizer || true)}"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
pids=()
for target in $targets; do
  src="Tests/Fuzz/${folder[$target]}"
  work="$out/$target"
  rm -rf "$work"
  mkdir -p "$work/corpus"
  cp "$src"/corpus/* "$work/corpus/"
  args=(-max_total_time="$seconds" -timeout=30 -rss_limit_mb=4096 -print_final_stats=1 -artifact_prefix="$work/")
  [[ -n "$runs" ]] && args+=(-runs="$runs")
  dict=$(ls "$src"/*.dict 2>/dev/null | head -1 || true)
  [[ -n "$dict" ]] && args+=(-dict="$dict")
  "build/asan/Tests/Fuzz/$target" "${args[@]}" "$work/corpus" >"$work/log.txt" 2>&1 &
  pids+=($!)
done

status=0
for pid in "${pids[@]}"; do
  wait "$pid" || status=1
done

printf '%-28s %14s %12s %8s %8s %8s  %s\n' target executions exec/s cov ft corpus findings
for target in $targets; do
  work="$out/$target"
  log="$work/log.txt"
  execs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' | tail -1 || true)
  rate=$(grep -o 'stat::average_exec_per_sec: *[0-9]*' "$log" | grep -o '[0-9]*$' | tail -1 || true)
  cov=$(grep -o 'cov: [0-9]*' "$log" | tail -1 | grep -o '[0-9]*' || true)
  ft=$(grep -o 'ft: [0-9]*' "$log" | tail -1 | grep -o '[0-9]*' || true)
  corpus=$(ls "$work/corpus" | wc -l)
  findings=$(find "$work" -maxdepth 1 \( -name 'crash-*' -o -name 'leak-*' -o -name 'timeout-*' -o -name 'oom-*' \) | wc -l)
  printf '%-28s %14s %12s %8s %8s %8s  %s\n' "$target" "${execs:-?}" "${rate:-?}" "${cov:-?}" "${ft:-?}" "$corpus" "$findings"
  if [[ "$findings" != "0" ]]; then
    status=1
    echo "  findings of $target (see $log):" >&2
    find "$work" -maxdepth 1 \( -name 'crash-*' -o -name 'leak-*' -o -name 'timeout-*' -o -name 'oom-*' \) >&2
  fi
done
exit $status
