#!/usr/bin/env bash
# Installs what the build needs, builds everything and starts the viewer.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/install-deps.sh"
"$top/scripts/build.sh"
exec "${BUILD_DIR:-$top/build}/viewer/qt/viewer" "$@"
