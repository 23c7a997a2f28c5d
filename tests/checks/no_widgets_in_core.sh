#!/usr/bin/env bash
# Code without widgets (records, clients, state holders, controllers, theme values) must not
# include QtWidgets, so it stays testable without a window. Widget code lives in folders named
# widgets/ or screens/ (and in the few files listed below).
set -euo pipefail
root="${1:?usage: no_widgets_in_core.sh SOURCE_DIR}"
cd "$root"
core_dirs=(brenk_common/models brenk_common/api brenk_common/logging brenk_common/error brenk_common/storage
           brenk_common/utils brenk_common/providers brenk_common/ai brenk_common/services brenk_common/platform
           brenk_common/theme brenk_common/speech brenk_common/documents kestrova/services kestrova/models
           drawing_engine/controllers drawing_engine/extensions drawing_engine/views/painters)
existing=()
for d in "${core_dirs[@]}"; do [ -d "$d" ] && existing+=("$d"); done
[ ${#existing[@]} -eq 0 ] && exit 0
pattern='#include[[:space:]]*[<"](QtWidgets/|QWidget|QApplication|QDialog|QMainWindow|QLabel|QPushButton|QLineEdit|QMessageBox|QStyle|QProxyStyle|QAbstractButton|QScrollArea|QMenu|QToolTip)'
if hits=$(grep -rnE "$pattern" "${existing[@]}" --include='*.h' --include='*.cpp'); then
  echo "Widget headers included in code without widgets:"
  echo "$hits"
  exit 1
fi
echo "no widget includes in core code"
