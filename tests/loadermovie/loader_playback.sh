#!/usr/bin/env bash
# The loader movie in a real player: Ruffle in WebKitGTK plays it in front of an author's Flash 8
# movie, headlessrunner answers as the host. Every line of expected_lines.txt must appear in the
# harness's transcript, in that order.
# usage: loader_playback.sh KIVPACK RUNNER AUTHOR_MOVIE_TOOL VALUES_MODULE RUFFLE_DIR
set -euo pipefail
kivpack=$1 runner=$2 author_tool=$3 values_module=$4 ruffle=$5
here=$(cd "$(dirname "$0")" && pwd)
if [ ! -f "$ruffle/ruffle.js" ]; then
  echo "loader_playback: no Ruffle in $ruffle (scripts/setup installs it); skipped"
  exit 77
fi
if ! /usr/bin/python3 -c 'import gi; gi.require_version("WebKit2", "4.1")' 2>/dev/null; then
  echo "loader_playback: no WebKitGTK 4.1 bindings for python3; skipped"
  exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/movies" "$work/temp"
"$author_tool" "$work/movies/author.swf"
cat >"$work/manifest.json" <<'MANIFEST'
{"title": "Loader playback", "forms": [{"name": "main", "movie": "movies/author.swf", "width": 320, "height": 240}]}
MANIFEST
"$kivpack" build "$work/manifest.json" --bundle "$work/App.app" >/dev/null
extension="$work/App.app/Contents/Resources/extensions/values.bundle"
mkdir -p "$extension"
cp "$values_module" "$extension/values"

# Calls that name no function, lack fields or carry a broken value come first: the loader drops
# them, or hands the value over as undefined, and goes on serving. Then timer 7, which fires every
# 50 ms: waiting 160 ms gives the movie at least its first expiry.
sep='!}}v{}!'
TMPDIR="$work/temp" xvfb-run -a -s "-screen 0 1024x768x24" /usr/bin/python3 "$here/ruffle_play.py" \
  --ruffle "$ruffle" --runner "$runner" --bundle "$work/App.app" --seconds 60 \
  --push "noSuchFunction${sep}x" --push "" --push "kiv.__dispatchEvent${sep}Timer7" \
  --push "kiv.__dispatchEvent${sep}Timer7${sep}Application.Timer${sep}${sep}count<{z}>[1,2" \
  --input "wait 160" --log "$work/transcript.txt" >/dev/null 2>&1 || true

/usr/bin/python3 - "$here/expected_lines.txt" "$work/transcript.txt" <<'CHECK'
import sys
expected = open(sys.argv[1], encoding="utf-8").read().splitlines()
actual = open(sys.argv[2], encoding="utf-8").read().splitlines()
at = 0
for line in expected:
    try:
        at = actual.index(line, at) + 1
    except ValueError:
        print("loader_playback: missing (or out of order):", line)
        print("---- transcript")
        print("\n".join(actual))
        sys.exit(1)
print("loader_playback: %d expected lines seen in order" % len(expected))
CHECK
leftover=$(find "$work/temp" -mindepth 1 | head -5)
if [ -n "$leftover" ]; then
  echo "loader_playback: the run left files behind: $leftover"
  exit 1
fi
