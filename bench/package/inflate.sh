#!/bin/sh
# kivpack inspect and extract of a package whose splash image inflates to BOMB_MIB MiB, against
# a plain zlib inflate of the same stream (Python's zlib.decompressobj, a piece at a time), and
# their peak memory against inspect of a small package.
# usage: bench/package/inflate.sh BUILD_DIR [BOMB_MIB] [RUNS]
set -eu
build=$1
mib=${2:-512}
runs=${3:-3}
kivpack="$build/tools/kivpack/kivpack"
writer="$build/tests/support/write_hostile_packages"
for tool in "$kivpack" "$writer"; do
  [ -x "$tool" ] || { echo "missing $tool: build kivpack and write_hostile_packages" >&2; exit 2; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$writer" "$work" "$mib"

# Fastest of RUNS: "seconds peak-KB".
measure() {
  best=""
  i=0
  while [ "$i" -lt "$runs" ]; do
    rm -rf "$work/out"
    /usr/bin/time -f "%e %M" -o "$work/t" "$@" > /dev/null 2>&1 </dev/null || true
    line=$(tail -n 1 "$work/t")
    if [ -z "$best" ] || [ "$(echo "$line $best" | awk '{print ($1 < $3)}')" = 1 ]; then
      best=$line
    fi
    i=$((i + 1))
  done
  echo "$best"
}

cat > "$work/inflate.py" <<'PY'
import sys, zlib
d = zlib.decompressobj()
total = 0
with open(sys.argv[1], "rb") as f:
    while True:
        piece = f.read(65536)
        if not piece:
            break
        out = d.decompress(piece, 262144)
        total += len(out)
        while d.unconsumed_tail:
            out = d.decompress(d.unconsumed_tail, 262144)
            total += len(out)
total += len(d.flush())
print(total)
PY

zlib=$(measure python3 "$work/inflate.py" "$work/splash-bomb.deflate")
base=$(measure "$kivpack" inspect "$work/names-alike.kiv")
inspect=$(measure "$kivpack" inspect "$work/splash-bomb.kiv")
extract=$(measure "$kivpack" extract "$work/splash-bomb.kiv" -d "$work/out")
echo "$zlib $base $inspect $extract" | awk -v mib="$mib" '{
  printf "splash image inflating to %d MiB\n", mib
  printf "  zlib inflate (python)   %6.2f s\n", $1
  printf "  kivpack inspect         %6.2f s  %5.2fx   peak %6.1f MB (%+.1f MB over a small package)\n", $5, $5 / $1, $6 / 1024, ($6 - $4) / 1024
  printf "  kivpack extract         %6.2f s  %5.2fx   peak %6.1f MB (%+.1f MB over a small package)\n", $7, $7 / $1, $8 / 1024, ($8 - $4) / 1024
}'
