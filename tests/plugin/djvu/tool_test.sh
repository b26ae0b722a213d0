#!/usr/bin/env bash
# Runs the command-line tool on a generated document: every command must
# succeed and print what the document holds.
set -euo pipefail
tool=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
"$tool" sample "$dir/s.djvu" > /dev/null
"$tool" info "$dir/s.djvu" | grep -q "bundled, 2 page(s)"
"$tool" text "$dir/s.djvu" 1 | head -1 | grep -q '[a-h]'
word=$("$tool" text "$dir/s.djvu" 1 | head -1 | cut -d' ' -f1)
"$tool" search "$dir/s.djvu" "$word" --whole | grep -q "page 1: \["
"$tool" annotations "$dir/s.djvu" 1 | grep -q "(page 2)"
"$tool" render "$dir/s.djvu" 1 "$dir/p1.png" --scale 0.5 | grep -q "425x550"
"$tool" render "$dir/s.djvu" 2 "$dir/p2.ppm" --rotate 90 --mode BACK | grep -q "400x600"
head -c 2 "$dir/p2.ppm" | grep -q P6
[ "$(head -c 4 "$dir/p1.png" | tail -c 3)" = "PNG" ]
# Bad input: a clear message and a failing exit code, no crash.
head -c 100 "$dir/s.djvu" > "$dir/cut.djvu"
if "$tool" info "$dir/cut.djvu" 2> "$dir/err"; then exit 1; fi
grep -q "offset" "$dir/err"
if "$tool" render "$dir/s.djvu" 3 "$dir/x.png" 2> /dev/null; then exit 1; fi
echo "tool test passed"
