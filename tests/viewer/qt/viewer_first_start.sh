#!/usr/bin/env bash
# A new user's first start: a fresh program folder prepared as the build
# prepares its own (program, support files, first setting.ini and welcome
# file), the default drive map and empty per-user folders. The program must
# show no message box, open the welcome file and cover the screen.
#   viewer_first_start.sh VIEWER FIRSTSTART.cmake WELCOME offscreen|xvfb
set -euo pipefail
viewer=$1 prepare=$2 welcome=$3 mode=$4
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "$*" >&2; exit 1; }
mkdir -p "$tmp/prog"
cp "$viewer" "$(dirname "$viewer")"/{ieframe.oca,Gif89.dll,Gif89.oca,ieframe.dll,flash.oca,flash.ocx,MCI32.DEP,MCI32.ocx,RICHTX32.DEP,RICHTX32.ocx} "$tmp/prog/"
cmake -DPROGRAM_DIR="$tmp/prog" -DWELCOME="$welcome" -P "$prepare"
unset VIEWER_DRIVES
export XDG_CONFIG_HOME="$tmp/config" XDG_DATA_HOME="$tmp/data"
run() {
  case $mode in
    offscreen) QT_QPA_PLATFORM=offscreen "$tmp/prog/viewer" --quit-after 1500 --screenshot "$tmp/shot.png" --report-message-boxes ;;
    xvfb) env -u QT_QPA_PLATFORM xvfb-run -a -s '-screen 0 1280x1024x24' \
            "$tmp/prog/viewer" --quit-after 1500 --screenshot "$tmp/shot.png" --report-message-boxes ;;
    *) fail "unknown mode $mode" ;;
  esac
}
run 2> "$tmp/stderr" || fail "viewer failed: $(cat "$tmp/stderr")"
if grep '^message box:' "$tmp/stderr"; then fail "the first start showed message boxes"; fi
# No box means every restore step held: the file selection ran on the
# welcome file and wrote it back.
head -1 "$tmp/prog/setting.ini" | grep -qi 'welcome\.txt' || fail "welcome file not opened: $(cat "$tmp/prog/setting.ini")"
[ -s "$tmp/shot.png" ] || fail "no screenshot"
# PNG width and height are big-endian at bytes 16..23.
read -r width height < <(od -An -tu1 -j16 -N8 "$tmp/shot.png" |
  awk '{print $1*16777216+$2*65536+$3*256+$4, $5*16777216+$6*65536+$7*256+$8}')
# The offscreen screen is 800 x 800, the Xvfb screen 1280 x 1024; a frame
# may take a few pixels.
case $mode in offscreen) want_w=800 want_h=800 ;; xvfb) want_w=1280 want_h=1024 ;; esac
(( width >= want_w - 8 && height >= want_h - 40 )) || fail "window ${width}x${height} does not cover the ${want_w}x${want_h} screen"
# A broken settings file still brings the error boxes.
printf 'nonsense\r\n' > "$tmp/prog/setting.ini"
run 2> "$tmp/stderr" || true
grep -q '^message box: Ошибка!' "$tmp/stderr" || fail "a broken setting.ini showed no error box"
# Preparing an existing folder again keeps the user's settings.
printf 'C:\\MINE.TXT\r\nC:\\\r\nc:\r\n' > "$tmp/prog/setting.ini"
cmake -DPROGRAM_DIR="$tmp/prog" -DWELCOME="$welcome" -P "$prepare"
[ "$(head -1 "$tmp/prog/setting.ini")" = $'C:\\MINE.TXT\r' ] || fail "preparation overwrote setting.ini"
echo "first start clean, window ${width}x${height} ($mode)"
