#!/usr/bin/env bash
# Builds the browser site (cached after the first time) and plays it in headless chromium.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
"$root/scripts/web"
exec node "$root/tests/web/play.mjs" "${KESTRIO_WEB_BUILD:-$root/build-web}/site" "$root/tests/play"
