#!/bin/sh
# Start-up of headlessrunner (to its first form and straight out again) against "kivpack inspect"
# on the same package: 10 forms, 50 MB of movies, half of them Flash 8 (written out at start-up),
# half Flash 9 (served from the package).
# usage: bench/headless/startup.sh BUILD_DIR [RUNS]
set -eu
. "$(dirname "$0")/../common/measure.sh"
build=$1
runs=${2:-10}
kivpack="$build/tools/kivpack/kivpack"
kivswf="$build/tools/swfwriter/kivswf"
runner="$build/src/headlessrunner/headlessrunner"
for tool in "$kivpack" "$kivswf" "$runner"; do
  [ -x "$tool" ] || { echo "missing $tool: build kivpack, kivswf and headlessrunner" >&2; exit 2; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/temp"

ten_forms "$work/manifest.json"
"$kivpack" build "$work/manifest.json" --bundle "$work/App.app" 2>/dev/null >/dev/null

runner_ms=$(TMPDIR="$work/temp" measure "$runner" --bundle "$work/App.app" --exit-after-startup)
inspect_ms=$(measure "$kivpack" inspect "$work/App.app")
# The I/O start-up cannot avoid: read the package, write the five Flash 8 movies out.
mkdir -p "$work/copies"
cat > "$work/io.sh" <<IO
cat "$work/App.app/Contents/Resources/kiv.dat" > /dev/null
cp "$work/movie1.swf" "$work/movie3.swf" "$work/movie5.swf" "$work/movie7.swf" "$work/movie9.swf" "$work/copies/"
rm -f "$work/copies/"*
IO
io_ms=$(measure sh "$work/io.sh")
echo "package: $(du -k "$work/App.app/Contents/Resources/kiv.dat" | cut -f1) KiB, 10 forms, $runs runs each"
echo "headlessrunner --exit-after-startup: fastest/median ms = $runner_ms"
echo "kivpack inspect:                    fastest/median ms = $inspect_ms"
echo "cat of the package + cp of the Flash 8 movies: fastest/median ms = $io_ms"
echo "$runner_ms $inspect_ms" | awk '{ printf "runner / inspect (median): %.2f\n", $2 / $4 }'
echo "$runner_ms $io_ms" | awk '{ printf "runner / its I/O (median): %.2f (goal <= 1.5)\n", $2 / $4 }'
