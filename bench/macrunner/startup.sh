#!/bin/sh
# The Mac host on GNUstep, timed from outside:
#  1. start-up to the forms shown and straight out again, against headlessrunner
#     --exit-after-startup on the same package (10 forms, 50 MB of movies, half Flash 8);
#  2. a 50 MB Flash 9 movie streamed to the stand-in player: the start-up with it less the
#     start-up with a small movie, against a plain read of the same bytes.
# When gnustep_floor is built it is timed too: a bare GNUstep application with a menu bar and as
# many windows as the forms, what the platform costs before the host does anything.
# usage: bench/macrunner/startup.sh BUILD_DIR [RUNS]   (starts its own Xvfb when DISPLAY is unset)
set -eu
. "$(dirname "$0")/../common/measure.sh"
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$@"
fi
build=$1
runs=${2:-10}
kivpack="$build/tools/kivpack/kivpack"
kivswf="$build/tools/swfwriter/kivswf"
runner="$build/src/headlessrunner/headlessrunner"
runtime="$build/macrunner.app"
plugin="$build/standins/flash player.plugin"
for tool in "$kivpack" "$kivswf" "$runner" "$runtime/macrunner" "$plugin/flash player"; do
  [ -x "$tool" ] || { echo "missing $tool: build kivpack, kivswf, headlessrunner, macrunner and standin_flashplugin" >&2; exit 2; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/temp"

app() { # NAME MANIFEST
  "$kivpack" build "$2" --bundle "$work/$1.app" --app-runtime "$runtime" --plugin "$plugin" \
    >/dev/null 2>&1
}

ten_forms "$work/ten.json"
app Ten "$work/ten.json"

"$kivswf" --version 9 -o "$work/small.swf"
cat "$work/small.swf" > "$work/big.swf"
head -c 52428800 /dev/urandom >> "$work/big.swf"
printf '{"target": "mac", "forms": [{"name": "main", "movie": "small.swf"}]}\n' > "$work/small.json"
printf '{"target": "mac", "forms": [{"name": "main", "movie": "big.swf"}]}\n' > "$work/big.json"
app Small "$work/small.json"
app Big "$work/big.json"

mac() {
  KIV_MACRUNNER_EXIT_AFTER_STARTUP=1 HOME="$work" TMPDIR="$work/temp" "$work/$1.app/macrunner" \
    -GSX11HandlesWindowDecorations NO
}

mac_ms=$(measure mac Ten)
headless_ms=$(TMPDIR="$work/temp" measure "$runner" --resources "$work/Ten.app/Resources" --exit-after-startup)
small_ms=$(measure mac Small)
big_ms=$(measure mac Big)
read_ms=$(measure cat "$work/big.swf")
floor="$build/bench/macrunner/gnustep_floor"
floor_ms=""
if [ -x "$floor" ]; then
  floor_ms=$(HOME="$work" KIV_FLOOR_WINDOWS=10 measure "$floor" -GSX11HandlesWindowDecorations NO)
fi
echo "start-up, 10 forms and 50 MB, $runs runs each (fastest/median ms)"
echo "  macrunner to the forms shown: $mac_ms"
echo "  headlessrunner --exit-after-startup: $headless_ms"
echo "$mac_ms $headless_ms" | awk '{ printf "  ratio (median): %.2f (goal <= 1.5)\n", $2 / $4 }'
if [ -n "$floor_ms" ]; then
  echo "  GNUstep floor (menu bar and ten windows, nothing of ours): $floor_ms"
  echo "$mac_ms $headless_ms $floor_ms" |
    awk '{ printf "  macrunner above the floor (median): %.1f ms, %.2f x headlessrunner\n", $2 - $6, ($2 - $6) / $4 }'
fi
echo "a 50 MB movie streamed to the stand-in (fastest/median ms)"
echo "  macrunner with it: $big_ms; with a small movie: $small_ms; plain read: $read_ms"
echo "$big_ms $small_ms $read_ms" | awk '{ s = $2 - $4; printf "  streaming share (median): %.1f ms, %.2f x the plain read (goal <= 1.2)\n", s, s / $6 }'
