#!/usr/bin/env bash
# Starts the real reduced program from a program folder of its own: the
# start-up copies its own list of support files, shows no message box,
# neither reads nor writes setting.ini, and the program ends by itself.
#   viewer_reduced_smoke.sh VIEWER-REDUCED
set -euo pipefail
program=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$tmp/c/Windows/system32" "$tmp/prog"
cp "$program" "$(dirname "$program")"/{ieframe.oca,Gif89.dll,Gif89.oca,ieframe.dll,flash.ocx,MCI32.DEP,MCI32.oca,MCI32.ocx,RICHTX32.DEP,RICHTX32.ocx} "$tmp/prog/"
export VIEWER_DRIVES="C=$tmp/c;Z=/"
export XDG_CONFIG_HOME="$tmp/config" XDG_DATA_HOME="$tmp/data"
QT_QPA_PLATFORM=offscreen "$tmp/prog/$(basename "$program")" --quit-after 1500 --screenshot "$tmp/shot.png" \
  --report-message-boxes 2> "$tmp/stderr"
fail() { echo "$*" >&2; exit 1; }
for component in ieframe.oca MCI32.oca RICHTX32.ocx; do
  [ -f "$tmp/c/Windows/system32/$component" ] || fail "start-up did not copy $component"
done
[ ! -e "$tmp/c/Windows/system32/flash.oca" ] || fail "flash.oca is not the reduced program's"
[ ! -e "$tmp/prog/setting.ini" ] || fail "the reduced program wrote setting.ini"
[ -s "$tmp/shot.png" ] || fail "no screenshot"
if grep '^message box:' "$tmp/stderr"; then fail "message boxes appeared"; fi
echo "viewer-reduced ran and ended"
