#!/bin/sh
# kivpack assembles a runnable Mac application (runtime, package, player, extensions) and it
# starts and opens its forms. Run under an X server.
# usage: kivpack_app.sh KIVPACK KIVSWF RUNTIME_APP PLUGIN EXTENSIONS MANIFEST
set -eu
kivpack=$1 kivswf=$2 runtime=$3 plugin=$4 extensions=$5 manifest=$6
work=$(mktemp -d)
pid=
# A terminate signal that lands inside an X call can leave GNUstep hanging in its own handler;
# a run that is still there after five seconds is killed outright, so that it keeps no port.
stop() {
  [ -n "$pid" ] || return 0
  kill "$pid" 2>/dev/null || return 0
  for _ in 1 2 3 4 5 6 7 8 9 10; do
    kill -0 "$pid" 2>/dev/null || return 0
    sleep 0.5
  done
  kill -9 "$pid" 2>/dev/null || true
}
trap 'stop; rm -rf "$work"' EXIT
"$kivswf" --version 9 -o "$work/main.swf"
"$kivswf" --version 8 -o "$work/second.swf"
cp "$manifest" "$work/"
"$kivpack" build "$work/manifest.json" --bundle "$work/App.app" --app-runtime "$runtime" \
  --plugin "$plugin" --extensions "$extensions" >/dev/null
for part in macrunner Resources/kiv.dat Resources/rdata8.dat "Resources/flash player.plugin/flash player" \
  Resources/extensions/shellmodule.bundle/shellmodule; do
  if [ ! -f "$work/App.app/$part" ]; then
    echo "missing from the application: $part" >&2
    exit 1
  fi
done
KIV_MACRUNNER_TRACE=1 HOME="$work" "$work/App.app/macrunner" -GSX11HandlesWindowDecorations NO \
  >"$work/trace.txt" 2>"$work/errors.txt" &
pid=$!
tries=0
until grep -q '^form 1 started$' "$work/trace.txt"; do
  tries=$((tries + 1))
  if [ "$tries" -gt 300 ] || ! kill -0 "$pid" 2>/dev/null; then
    echo "the application did not open its forms:" >&2
    cat "$work/trace.txt" "$work/errors.txt" >&2
    exit 1
  fi
  sleep 0.1
done
grep -q "^starting $work/App.app/Resources\$" "$work/trace.txt"
