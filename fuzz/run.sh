#!/usr/bin/env bash
# run.sh BUILD_DIR SECONDS -- runs every fuzz target of BUILD_DIR (configured with
# MARLO_FUZZ=ON and built) for SECONDS each, one after another, over its corpus in
# BUILD_DIR/corpus/<target>/. New inputs stay in the corpus; an input that crashes,
# hangs or leaks is kept in BUILD_DIR/crashes/<target>/ and the run fails.
set -uo pipefail

if [ $# -ne 2 ]; then
    echo "usage: run.sh BUILD_DIR SECONDS" >&2
    exit 2
fi
build=$(cd "$1" && pwd) || exit 2
seconds=$2
list=$build/fuzz/targets.txt
if [ ! -f "$list" ]; then
    echo "run.sh: $list is missing: configure $1 with -DMARLO_FUZZ=ON and build it" >&2
    exit 2
fi

# Leaks count as failures; UBSan already aborts (the build says so).
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export QT_QPA_PLATFORM=offscreen

failed=()
printf '%-18s %10s %8s %8s  %s\n' target runs exec/s corpus result
while read -r name; do
    [ -n "$name" ] || continue
    corpus=$build/corpus/$name
    crashes=$build/crashes/$name
    log=$build/logs/$name.log
    mkdir -p "$corpus" "$crashes" "$build/logs"
    # -timeout: one input taking this long is a hang. The readers' own messages
    # (libdvdread's banner on every disc) are dropped; libFuzzer's and the
    # sanitizers' reports still reach the log.
    "$build/fuzz/${name}_fuzz" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -close_fd_mask=2 -print_final_stats=1 -artifact_prefix="$crashes/" "$corpus" \
        >"$log" 2>&1
    status=$?
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
    speed=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -n 1)
    size=$(find "$corpus" -type f | wc -l)
    if [ $status -eq 0 ]; then
        result=ok
    else
        result="FAILED (exit $status), see $log"
        failed+=("$name")
    fi
    printf '%-18s %10s %8s %8s  %s\n' "$name" "${runs:--}" "${speed:--}" "$size" "$result"
done <"$list"

total=$(grep -c . "$list")
if [ ${#failed[@]} -ne 0 ]; then
    for name in "${failed[@]}"; do
        echo
        echo "== $name: $(ls "$build/crashes/$name" | tr '\n' ' ')"
        grep -E -m 20 'ERROR|SUMMARY|runtime error|Test unit written|deadly signal|timeout' \
            "$build/logs/$name.log"
    done
    echo
    echo "failed: ${failed[*]}"
fi
echo "fuzz: $((total - ${#failed[@]})) passed, ${#failed[@]} failed"
[ ${#failed[@]} -eq 0 ]
