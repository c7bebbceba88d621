#!/usr/bin/env bash
# Screenshots of the desktop program: seeds a fresh data folder with a few
# companies, starts the program's frame under Xvfb, opens the companies list
# (both tabs, with the locator), a company form, a list with grouped headers,
# the workers list, a worker form with its companies, the link form,
# About and the import window, and saves PNG pictures.
#
#   tests/screens/screens.sh [OUTPUT_DIR]     (default build-screens/shots)
set -euo pipefail
cd "$(dirname "$0")/../.."
here=$(pwd)
out=${1:-$here/build-screens/shots}
scripts/install-deps
cmake -S . -B build-screens -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVANTU_BUILD_TESTS=ON >/dev/null
cmake --build build-screens --parallel --target vantu-screens
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
mkdir -p "$out"
out=$(cd "$out" && pwd)
cd "$data"
QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1100x760x24" "$here/build-screens/tests/app/vantu-screens" "$out" --seed
echo "Screenshots in $out"
