# Sourced by the start-up benchmarks so they time commands the same way and measure the same
# package.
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

# ten_forms MANIFEST: writes ten 5 MB movies into "$work", half Flash 9 and half Flash 8 (written
# out at start-up), each a real header then bulk the runtime copies but never parses, and the
# manifest of a Mac package with one form for each, side by side.
ten_forms() {
  forms=""
  for i in 0 1 2 3 4 5 6 7 8 9; do
    version=$((i % 2 == 0 ? 9 : 8))
    "$kivswf" --version "$version" -o "$work/head$i.swf"
    cat "$work/head$i.swf" > "$work/movie$i.swf"
    head -c 5242880 /dev/urandom >> "$work/movie$i.swf"
    forms="$forms${forms:+,}{\"name\": \"form$i\", \"movie\": \"movie$i.swf\", \"x\": $((i * 40))}"
  done
  printf '{"target": "mac", "forms": [%s]}\n' "$forms" > "$1"
}
