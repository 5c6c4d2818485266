# Sourced by the start-up benchmarks so they time commands the same way.
# measure COMMAND...: milliseconds of the fastest and the median of $runs runs of the command,
# its output dropped; keeps the times in "$work/times".
measure() {
  i=0
  : > "$work/times"
  while [ "$i" -lt "$runs" ]; do
    start=$(date +%s%N)
    "$@" > /dev/null 2>&1 </dev/null
    end=$(date +%s%N)
    echo $(((end - start) / 1000)) >> "$work/times"
    i=$((i + 1))
  done
  sort -n "$work/times" | awk '{ v[NR] = $1 } END { printf "%.1f %.1f\n", v[1] / 1000, v[int((NR + 1) / 2)] / 1000 }'
}
