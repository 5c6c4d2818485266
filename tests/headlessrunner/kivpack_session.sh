#!/bin/sh
# kivpack builds a bundle, the runner plays a command file on it, and its output must match.
# usage: kivpack_session.sh KIVPACK KIVSWF HEADLESSRUNNER SESSION_DIR
set -eu
kivpack=$1 kivswf=$2 runner=$3 session=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/temp"
"$kivswf" --version 9 -o "$work/main.swf"
"$kivswf" --version 8 -o "$work/second.swf"
cp "$session/manifest.json" "$work/"
"$kivpack" build "$work/manifest.json" --bundle "$work/App.app" >/dev/null
set +e
TMPDIR="$work/temp" "$runner" --bundle "$work/App.app" -- one "two words" \
  <"$session/commands.txt" >"$work/output.txt"
code=$?
set -e
if [ "$code" -ne 3 ] && [ "$code" -ne 0 ]; then
  echo "runner ended with $code" >&2
  exit 1
fi
leftover=$(find "$work/temp" -mindepth 1 | head -1)
if [ -n "$leftover" ]; then
  echo "left in the temporary folder: $leftover" >&2
  exit 1
fi
# The program path differs from build to build.
sed "s#&quot;$runner&quot;#\&quot;RUNNER\&quot;#" "$work/output.txt" | diff -u "$session/expected.txt" -
