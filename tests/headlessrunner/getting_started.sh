#!/usr/bin/env bash
# Plays the getting-started page: its manifest builds, and its session prints what the page shows.
# usage: getting_started.sh KIVPACK KIVSWF HEADLESSRUNNER PAGE
set -euo pipefail
kivpack=$1 kivswf=$2 runner=$3 page=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/hello/movies" "$work/hello/library"
"$kivswf" --version 8 -o "$work/hello/movies/main.swf"
"$kivswf" --version 8 -o "$work/hello/movies/tools.swf"
printf 'Remember the milk.' >"$work/hello/library/note.txt"

# The page's only json block is the manifest.
sed -n '/^```json$/,/^```$/p' "$page" | sed '1d;$d' >"$work/hello/manifest.json"
"$kivpack" build "$work/hello/manifest.json" --bundle "$work/Hello.app" >/dev/null

# The indented session: "> " lines are the input, the others the expected output.
session=$(sed -n '/^    \$ headlessrunner --bundle Hello.app$/,/^    exit /p' "$page" | sed '1d; s/^    //')
if [ -z "$session" ]; then
  echo "getting_started: no session found in $page" >&2
  exit 1
fi
input=$(printf '%s\n' "$session" | sed -n 's/^> //p')
expected=$(printf '%s\n' "$session" | grep -v '^> ')
actual=$(cd "$work" && printf '%s\n' "$input" | "$runner" --bundle Hello.app)
if [ "$actual" != "$expected" ]; then
  echo "getting_started: the runner's output differs from the page" >&2
  diff <(printf '%s\n' "$expected") <(printf '%s\n' "$actual") >&2 || true
  exit 1
fi
echo "getting_started: the page's session matches"
