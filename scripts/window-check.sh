#!/usr/bin/env bash
# The first openings of the program's menus, popovers and dialogs on a virtual X server, as a
# user sees them: the screen tour's window round once without a compositing manager and once
# with xcompmgr. Pictures and report.txt in <build>/tour/windows and <build>/tour/windows-xcompmgr.
# Exits non-zero when a window is not drawn whole in either.
set -euo pipefail
BUILD_DIR="${1:-build}"
HERE="$(cd "$(dirname "$0")" && pwd)"
status=0
KESTROVA_TOUR_WINDOWS=only KESTROVA_TOUR_OUT="$BUILD_DIR/tour/windows" \
  bash "$HERE/ui-tour.sh" "$BUILD_DIR" || status=1
KESTROVA_TOUR_WINDOWS=only KESTROVA_TOUR_COMPOSITOR=xcompmgr KESTROVA_TOUR_OUT="$BUILD_DIR/tour/windows-xcompmgr" \
  bash "$HERE/ui-tour.sh" "$BUILD_DIR" || status=1
exit $status
