/*
 * Shows pending files as a wrapping row of chips. Each `setFiles` call deletes the old chips and
 * builds new ones, so the index that `removeRequested` carries is a place in the list last passed
 * in. A click only emits that index; the chip stays until the next `setFiles`.
 */
#include "vorta/widgets/pending_file_chips.h"

#include <QPushButton>

#include "brenk_common/theme/theme_data.h"
#include "brenk_common/widgets/flow_layout.h"
#include "brenk_common/widgets/icon_font.h"
#include "brenk_common/widgets/theme_scope.h"
#include "vorta/widgets/task_glyphs.h"

namespace vorta {

PendingFileChips::PendingFileChips(QString chipKey, int spacing, WhileBusy whileBusy, QWidget* parent)
    : QWidget(parent), chipKey_(std::move(chipKey)), whileBusy_(whileBusy) {
  new brenk::FlowLayout(spacing, spacing, this);
  hide();
}

void PendingFileChips::setFiles(const QList<brenk::PickedFile>& files, bool busy) {
  const brenk::ColorScheme& scheme = brenk::themeFor(this).colorScheme;
  QLayout* flow = layout();
  // Deleting a layout item leaves its widget alive, so both are deleted here.
  while (QLayoutItem* item = flow->takeAt(0)) {
    delete item->widget();
    delete item;
  }
  // When busy, `disabled` still builds the icon and action but greys the chip.
  const bool removable = !busy || whileBusy_ == WhileBusy::disabled;
  for (int i = 0; i < files.size(); ++i) {
    auto* chip = new QPushButton(files.at(i).name, this);
    chip->setObjectName(chipKey_ + QString::number(i));
    chip->setProperty("buttonKind", QStringLiteral("chip"));
    if (removable) {
      chip->setIcon(brenk::iconFontIcon(taskglyphs::close, scheme.onSurfaceVariant, 14));
      chip->setLayoutDirection(Qt::RightToLeft);
      chip->setToolTip(QStringLiteral("Remove"));
      chip->setEnabled(!busy);
      connect(chip, &QPushButton::clicked, this, [this, i] { emit removeRequested(i); });
    }
    flow->addWidget(chip);
  }
  setVisible(!files.isEmpty());
}

}  // namespace vorta
