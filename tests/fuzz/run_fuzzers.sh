#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs each libFuzzer harness of a G513_FUZZ build for the given number of seconds, from its
# saved corpus. New inputs stay in a working folder of the build, so that the saved corpus
# changes only when somebody adds an input by hand.
# Usage: run_fuzzers.sh BUILD_DIR SECONDS [HARNESS...]
set -uo pipefail
build=$1
seconds=$2
shift 2
source_dir="$(cd "$(dirname "$0")" && pwd)"
harnesses=("$@")
[ ${#harnesses[@]} -gt 0 ] || harnesses=(conversions reader pass dxf)

# Largest input per harness: a few lines for the numbers, a small drawing for the others (the
# reference search is quadratic, and long inputs are the hostile-input tests' business).
declare -A max_len=([conversions]=64 [reader]=8192 [pass]=4096 [dxf]=8192)

failed=()
for h in "${harnesses[@]}"; do
    work="$build/fuzz-work/$h"
    findings="$build/fuzz-findings/$h"
    mkdir -p "$work" "$findings"
    echo "== $h: ${seconds}s"
    log="$build/fuzz-$h.log"
    "$build/tests/fuzz/${h}_fuzzer" "$work" "$source_dir/corpus/$h" \
        -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -max_len="${max_len[$h]:-4096}" -artifact_prefix="$findings/" -print_final_stats=1 \
        >"$log" 2>&1
    status=$?
    grep -E '^(#[0-9]+ +(INITED|DONE)|stat::|==[0-9]+==|property failed|SUMMARY)|Test unit written' \
        "$log"
    [ "$status" -eq 0 ] || failed+=("$h")
done

if [ ${#failed[@]} -gt 0 ]; then
    echo "fuzzing found problems in: ${failed[*]} (inputs in $build/fuzz-findings/, logs in $build/fuzz-*.log)"
    exit 1
fi
echo "fuzzing found nothing"
