#!/usr/bin/env bash
# The loader's size and its start-up cost under Ruffle: time from the page beginning to load to the
# author's first frame, with the movie behind the loader (probe, kiv.initialise, kiv.initforms,
# the tree, then the movie loaded into level 0) against the same movie played alone.
# usage: bench/loadermovie/startup.sh [BUILD_DIR] [RUNS]   (default build/mac-release, 7 runs)
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build/mac-release}
runs=${2:-7}
ruffle=${KIV_RUFFLE_DIR:-src/linuxrunner/web/node_modules/@ruffle-rs/ruffle}
for tool in "$build/tools/kivpack/kivpack" "$build/src/headlessrunner/headlessrunner" \
  "$build/tests/loadermovie/loader_author_movie"; do
  [ -x "$tool" ] || { echo "startup: $tool is missing; build $build first" >&2; exit 1; }
done
[ -f "$ruffle/ruffle.js" ] || { echo "startup: no Ruffle in $ruffle (scripts/setup)" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/movies" "$work/temp"
"$build/tests/loadermovie/loader_author_movie" --first-frame "$work/movies/first.swf"
echo '{"forms": [{"name": "main", "movie": "movies/first.swf", "width": 320, "height": 240}]}' \
  >"$work/manifest.json"
"$build/tools/kivpack/kivpack" build "$work/manifest.json" --bundle "$work/App.app" >/dev/null

play() {
  TMPDIR="$work/temp" xvfb-run -a -s "-screen 0 1024x768x24" /usr/bin/python3 \
    tests/loadermovie/ruffle_play.py --ruffle "$ruffle" \
    --runner "$build/src/headlessrunner/headlessrunner" --bundle "$work/App.app" \
    --until "first frame" --seconds 60 "$@" 2>/dev/null | sed -n 's/^elapsed //p'
}
median() { sort -n | awk '{v[NR]=$1} END {print (NR % 2) ? v[(NR+1)/2] : (v[NR/2]+v[NR/2+1])/2}'; }

alone=() behind=()
for _ in $(seq "$runs"); do
  alone+=("$(play --movie "$work/movies/first.swf")")
  behind+=("$(play)")
done
a=$(printf '%s\n' "${alone[@]}" | median)
b=$(printf '%s\n' "${behind[@]}" | median)
echo "loader size: $(stat -c %s resources/loader.swf) bytes"
echo "first frame, movie alone:        $a ms (median of $runs: ${alone[*]})"
echo "first frame, behind the loader:  $b ms (median of $runs: ${behind[*]})"
awk -v a="$a" -v b="$b" 'BEGIN {printf "ratio: %.2f (added %.1f ms)\n", b / a, b - a}'
