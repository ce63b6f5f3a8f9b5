#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ with clang-14 (AddressSanitizer and
# UndefinedBehaviorSanitizer) into build-fuzz/ and runs each one, two at a time, starting from the
# committed seeds in fuzz/corpus/. A crash, a leak, a sanitizer report or a broken check fails
# the run; the input that did it is kept in build-fuzz/artifacts/.
#
#   scripts/fuzz.sh [TARGET...]      all targets when none is named
#   FUZZ_SECONDS=60                  how long each target runs (the default)
#   FUZZ_RUNS=10000000               a number of executions instead of a time
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${FUZZ_BUILD_DIR:-build-fuzz}
seconds=${FUZZ_SECONDS:-60}
runs=${FUZZ_RUNS:-}

source scripts/cmake-args.sh
CXX=${FUZZ_CXX:-clang++-14} cmake -S . -B "$build_dir" "${sondrix_cmake_args[@]}" -DSONDRIX_FUZZ=ON > /dev/null
cmake --build "$build_dir" -j"$(nproc)" --target fuzzers

# target, seed folder, dictionary
table=(
    "parse_request_fuzz parse_request hostlink.dict"
    "dispatch_request_fuzz dispatch_request hostlink.dict"
    "load_config_fuzz load_config config.dict"
    "cal_tables_fuzz cal_tables caltable.dict"
    "config_round_trip_fuzz load_config config.dict"
    "ini_encoding_fuzz load_config config.dict"
)
wanted=("$@")
mkdir -p "$build_dir/artifacts" "$build_dir/logs"
limit=(-max_total_time="$seconds")
[ -n "$runs" ] && limit=(-runs="$runs")
export ASAN_OPTIONS="abort_on_error=1:detect_leaks=1:${ASAN_OPTIONS:-}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:${UBSAN_OPTIONS:-}"

run_one() {
    local name=$1 seeds=$2 dict=$3
    mkdir -p "$build_dir/corpus/$name"
    "$build_dir/fuzz/$name" "${limit[@]}" -timeout=25 -print_final_stats=1 \
        -dict="fuzz/$dict" -artifact_prefix="$build_dir/artifacts/$name-" \
        "$build_dir/corpus/$name" "fuzz/corpus/$seeds" > "$build_dir/logs/$name.log" 2>&1
}

declare -A pids=()
failed=0
passed=0
report() {
    local name=$1 status=$2
    local count
    count=$(sed -n 's/^stat::number_of_executed_units: *//p' "$build_dir/logs/$name.log")
    if [ "$status" -eq 0 ]; then
        echo "fuzz: $name clean after ${count:-?} executions"
        passed=$((passed + 1))
    else
        echo "fuzz: $name FAILED (exit $status); log: $build_dir/logs/$name.log"
        tail -n 40 "$build_dir/logs/$name.log"
        failed=$((failed + 1))
    fi
}
wait_one() {
    local done_pid status=0
    wait -n -p done_pid "${!pids[@]}" 2> /dev/null || status=$?
    [ -z "${done_pid:-}" ] && done_pid=$(for p in "${!pids[@]}"; do kill -0 "$p" 2> /dev/null || echo "$p"; done | head -n 1)
    report "${pids[$done_pid]}" "$status"
    unset "pids[$done_pid]"
}

jobs_at_once=${FUZZ_JOBS:-2}
for row in "${table[@]}"; do
    read -r name seeds dict <<< "$row"
    if [ ${#wanted[@]} -gt 0 ] && [[ ! " ${wanted[*]} " == *" $name "* ]]; then continue; fi
    while [ ${#pids[@]} -ge "$jobs_at_once" ]; do wait_one; done
    run_one "$name" "$seeds" "$dict" &
    pids[$!]=$name
done
while [ ${#pids[@]} -gt 0 ]; do wait_one; done
echo "fuzz: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
