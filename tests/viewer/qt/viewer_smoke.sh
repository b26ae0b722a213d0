#!/usr/bin/env bash
# Starts the real viewer from a program folder of its own on a drive map of
# its own, with a settings file naming a text file: the start-up must copy
# the support files, bring the file back and rewrite the settings file;
# then the program ends by itself.
# The window covers the screen and no message box appeared.
#   viewer_smoke.sh VIEWER offscreen|xvfb
set -euo pipefail
viewer=$1
mode=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$tmp/c/Windows/system32" "$tmp/c/Data" "$tmp/prog"
cp "$viewer" "$(dirname "$viewer")"/{ieframe.oca,Gif89.dll,Gif89.oca,ieframe.dll,flash.oca,flash.ocx,MCI32.DEP,MCI32.ocx,RICHTX32.DEP,RICHTX32.ocx} "$tmp/prog/"
printf 'Первая строка\r\n' > "$tmp/c/Data/notes.txt"
printf 'C:\\DATA\\NOTES.TXT\r\nC:\\DATA\r\nc:\r\n' > "$tmp/prog/setting.ini"
export VIEWER_DRIVES="C=$tmp/c;Z=/"
export XDG_CONFIG_HOME="$tmp/config" XDG_DATA_HOME="$tmp/data"
case $mode in
  offscreen) QT_QPA_PLATFORM=offscreen "$tmp/prog/viewer" --quit-after 1500 --screenshot "$tmp/shot.png" \
               --report-message-boxes 2> "$tmp/stderr" ;;
  xvfb) env -u QT_QPA_PLATFORM xvfb-run -a -s '-screen 0 1280x1024x24' "$tmp/prog/viewer" --quit-after 1500 \
          --screenshot "$tmp/shot.png" --report-message-boxes 2> "$tmp/stderr" ;;
  *) echo "unknown mode $mode" >&2; exit 2 ;;
esac
fail() { echo "$*" >&2; exit 1; }
for component in ieframe.oca Gif89.dll RICHTX32.ocx; do
  [ -f "$tmp/c/Windows/system32/$component" ] || fail "start-up did not copy $component"
done
expected=$(printf 'C:\\Data\\notes.txt\r\nC:\\Data\r\nc:\r\n')
[ "$(cat "$tmp/prog/setting.ini")" = "$expected" ] || fail "setting.ini not rewritten: $(od -c "$tmp/prog/setting.ini" | head)"
[ -s "$tmp/shot.png" ] || fail "no screenshot"
if grep '^message box:' "$tmp/stderr"; then fail "message boxes appeared"; fi
# PNG width and height are big-endian at bytes 16..23. The offscreen screen
# is 800 x 800, the Xvfb screen 1280 x 1024; a frame may take a few pixels.
read -r width height < <(od -An -tu1 -j16 -N8 "$tmp/shot.png" |
  awk '{print $1*16777216+$2*65536+$3*256+$4, $5*16777216+$6*65536+$7*256+$8}')
case $mode in offscreen) want_w=800 want_h=800 ;; xvfb) want_w=1280 want_h=1024 ;; esac
(( width >= want_w - 8 && height >= want_h - 40 )) || fail "window ${width}x${height} does not cover the ${want_w}x${want_h} screen"
echo "viewer ran and ended ($mode)"
