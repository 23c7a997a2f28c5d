/*
 * Builds the column checkboxes and the leaf-item switch and keeps their state in selected_ and
 * hideLeafItems_, from which options() builds what report() hands to the callback. A tick changes
 * that state first and reports second, so the receiver gets the complete current choice and not a
 * difference it would have to merge.
 */
#include "kestrova/screens/assessments/export/csv_export_options.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

#include "brenk_common/widgets/theme_manager.h"
#include "kestrova/screens/assessments/export/export_requests.h"
#include "kestrova/widgets/dialog_support.h"
#include "kestrova/widgets/page_parts.h"

namespace kestrova {

CsvExportOptions::CsvExportOptions(ExportOptionsChanged onOptionsChanged, QWidget* parent)
    : QWidget(parent), onOptionsChanged_(std::move(onOptionsChanged)), selected_(defaultCsvExportColumns()) {
  setObjectName(QStringLiteral("csvExportOptions"));
  const auto& cs = brenk::currentTheme().colorScheme;
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(8);
  column->addWidget(pageText(QStringLiteral("Columns"), 14, 600, cs.onSurface, this));

  // Compact rows in two columns, in display order.
  auto* grid = new QGridLayout;
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setHorizontalSpacing(16);
  grid->setVerticalSpacing(4);
  const QStringList& all = csvExportColumns();
  // Rounded up, so an odd count puts the extra box on the left: with 7 columns perColumn is 4,
  // boxes 0 to 3 fill the left side, and box 5 lands in row 1 on the right.
  const int perColumn = int((all.size() + 1) / 2);
  for (int i = 0; i < all.size(); ++i) {
    const QString name = all[i];
    auto* box = new QCheckBox(name, this);
    box->setObjectName(QStringLiteral("csvColumn"));
    // Set before toggled is connected, so filling in the defaults does not run setColumn, which
    // would reorder the list and report from inside the constructor.
    box->setChecked(selected_.contains(name));
    if (name == QLatin1String("Name")) box->setEnabled(false);
    connect(box, &QCheckBox::toggled, this, [this, name](bool ticked) { setColumn(name, ticked); });
    columnBoxes_ << box;
    grid->addWidget(box, i % perColumn, i / perColumn);
  }
  column->addLayout(grid);
  column->addWidget(pageDivider(Qt::Horizontal, this));

  hideBox_ = new QCheckBox(QStringLiteral("Hide leaf items"), this);
  hideBox_->setObjectName(QStringLiteral("hideLeafItems"));
  connect(hideBox_, &QCheckBox::toggled, this, [this](bool ticked) {
    hideLeafItems_ = ticked;
    report();
  });
  column->addWidget(hideBox_);
  auto* subtitle = pageText(QStringLiteral("Collapse sections that only contain leaf items into a single row"), 12, 400,
                            cs.onSurfaceVariant, this);
  subtitle->setWordWrap(true);
  subtitle->setContentsMargins(26, 0, 0, 0);
  column->addWidget(subtitle);
  auto* note = pageText(QStringLiteral("Export all line items from this assessment to a CSV file."), 12, 400,
                        faded(cs.onSurfaceVariant, 0.8), this);
  note->setWordWrap(true);
  column->addSpacing(4);
  column->addWidget(note);

  // Waits for the event loop, so the creator can finish storing and placing the panel before the
  // first report. With the panel as context, the call is dropped if the panel is deleted first.
  QTimer::singleShot(0, this, [this] { report(); });
}

// Matches on the box's visible text, which is the column name itself; gives null for a name
// without a box.
QCheckBox* CsvExportOptions::columnBox(const QString& column) const {
  for (QCheckBox* box : columnBoxes_) {
    if (box->text() == column) return box;
  }
  return nullptr;
}

ExportOptions CsvExportOptions::options() const {
  return ExportOptions{{QStringLiteral("columns"), selected_}, {QStringLiteral("hideLeafItems"), hideLeafItems_}};
}

void CsvExportOptions::setColumn(const QString& column, bool ticked) {
  // Second guard beside the disabled box: unticking it from code still emits toggled, and must not
  // drop the column.
  if (column == QLatin1String("Name")) return;
  // Removing before appending rules out duplicates and sends a column ticked again to the end:
  // Name, A, B becomes Name, B, A after A is unticked and ticked.
  selected_.removeAll(column);
  if (ticked) selected_ << column;
  report();
}

void CsvExportOptions::report() {
  if (onOptionsChanged_) onOptionsChanged_(options());
}

}  // namespace kestrova
