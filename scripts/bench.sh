#!/usr/bin/env bash
# Runs every benchmark of a build tree, one after the other, and sums up:
#   scripts/bench.sh [BUILD_DIR]      (default: build-bench; `./run.sh bench` builds it)
# The benchmarks are the programs listed in BUILD_DIR/bench/benchmarks.txt
# (every bench/<name>/ folder that makes <name>_bench; see bench/CMakeLists.txt).
# Each prints its figures as ratios against a reference it measured in the
# same run; lines "figure: ... met|MISSED" are counted in the summary.
# Exit status: 0 when every benchmark ran, whether its targets were met or
# not (a benchmark measures, it does not test); 1 when one could not run.
set -uo pipefail
build=${1:-build-bench}
list=$build/bench/benchmarks.txt
if [ ! -s "$list" ]; then
    echo "bench: no list of benchmarks in $list (build the target 'benchmarks' first)" >&2
    exit 1
fi
out=$(mktemp -d /tmp/morv-bench.XXXXXX)
trap 'rm -rf "$out"' EXIT

load() { cut -d' ' -f1-3 /proc/loadavg; }
began=$(date +%s)
echo "== benchmarks of $build: $(date -u '+%F %T UTC'), $(nproc) cores, load average $(load)"
names=()
failed=()
while read -r name program; do
    [ -n "$name" ] || continue
    names+=("$name")
    echo
    echo "#### $name ($program)"
    start=$(date +%s)
    "$program" 2>"$out/$name.err" </dev/null | tee "$out/$name.out"
    status=${PIPESTATUS[0]}
    if [ "$status" -ne 0 ]; then
        failed+=("$name")
        echo "$name: could not run (exit status $status); the end of its error output:"
        tail -n 20 "$out/$name.err" | sed 's/^/    /'
    fi
    echo "($name: $(($(date +%s) - start)) s, load average $(load))"
done <"$list"

echo
echo "== summary"
figures=0
missed=0
for name in "${names[@]}"; do
    n=$(grep -c '^figure: ' "$out/$name.out")
    if [ "$n" -eq 0 ] && [[ " ${failed[*]} " == *" $name "* ]]; then
        echo "$name: could not run"
        continue
    elif [ "$n" -eq 0 ]; then
        echo "$name: no figure lines of the common form (see its own lines above)"
        continue
    fi
    grep '^figure: ' "$out/$name.out"
    figures=$((figures + n))
    missed=$((missed + $(grep -c '^figure: .* MISSED$' "$out/$name.out")))
done
line="bench: ${#names[@]} benchmarks, $figures figures: $((figures - missed)) met, $missed missed"
if [ ${#failed[@]} -gt 0 ]; then
    line="$line; could not run: ${failed[*]}"
fi
echo "$line; $(($(date +%s) - began)) s, load average $(load)"
[ ${#failed[@]} -eq 0 ]
