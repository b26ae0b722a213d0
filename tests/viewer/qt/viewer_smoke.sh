#!/usr/bin/env bash
# Starts the real viewer on a drive map of its own, lets it run its start-up
# and end by itself, and checks that the start-up copied the support files.
#   viewer_smoke.sh VIEWER offscreen|xvfb
set -euo pipefail
viewer=$1
mode=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$tmp/c/Windows/system32"
export VIEWER_DRIVES="C=$tmp/c;Z=/"
export XDG_CONFIG_HOME="$tmp/config" XDG_DATA_HOME="$tmp/data"
case $mode in
  offscreen) QT_QPA_PLATFORM=offscreen "$viewer" --quit-after 1500 ;;
  xvfb) env -u QT_QPA_PLATFORM xvfb-run -a "$viewer" --quit-after 1500 ;;
  *) echo "unknown mode $mode" >&2; exit 2 ;;
esac
for component in ieframe.oca Gif89.dll RICHTX32.ocx; do
  [ -f "$tmp/c/Windows/system32/$component" ] || { echo "start-up did not copy $component" >&2; exit 1; }
done
echo "viewer ran and ended ($mode)"
