#!/usr/bin/env bash
# Installs what the build needs, builds everything and runs every test.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/install-deps.sh"
"$top/scripts/build.sh"
cd "${BUILD_DIR:-$top/build}"
# No test may shut down or restart the machine it runs on.
export VIEWER_POWER=fake
ctest --output-on-failure -j "$(nproc)" --timeout 300
