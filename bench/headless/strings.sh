#!/bin/sh
# Start-up of headlessrunner and "kivpack inspect" on a package holding COUNT enciphered reserved
# strings (default 100,000): the cost of reading and keying many small records.
# usage: bench/headless/strings.sh BUILD_DIR [COUNT] [RUNS]
set -eu
. "$(dirname "$0")/../common/measure.sh"
build=$1
count=${2:-100000}
runs=${3:-5}
kivpack="$build/tools/kivpack/kivpack"
kivswf="$build/tools/swfwriter/kivswf"
runner="$build/src/headlessrunner/headlessrunner"
for tool in "$kivpack" "$kivswf" "$runner"; do
  [ -x "$tool" ] || { echo "missing $tool: build kivpack, kivswf and headlessrunner" >&2; exit 2; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$kivswf" --version 10 -o "$work/main.swf"
python3 - "$count" > "$work/manifest.json" <<'PY'
import json, sys
n = int(sys.argv[1])
print(json.dumps({"target": "mac", "forms": [{"name": "main", "movie": "main.swf"}],
                  "reservedStrings": [{"name": "", "value": "reserved value %d" % i} for i in range(n)]}))
PY
"$kivpack" build "$work/manifest.json" --bundle "$work/App.app" >/dev/null

echo "$count enciphered strings"
echo "  headlessrunner start-up, fastest/median ms  $(measure "$runner" --bundle "$work/App.app" --exit-after-startup)"
echo "  kivpack inspect, fastest/median ms          $(measure "$kivpack" inspect "$work/App.app")"
