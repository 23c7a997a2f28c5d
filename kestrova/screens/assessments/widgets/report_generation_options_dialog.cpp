/*
 * Builds a small form of tick boxes and turns the way it ends into an awaitable optional value.
 * show() has the overlay create the dialog; either button closes it through accept or reject, and
 * the finished handler then completes the task with the ticked options or with none. The boxes
 * themselves hold the state, so options() reads them when asked and nothing has to be kept in step
 * with a tick.
 */
#include "kestrova/screens/assessments/widgets/report_generation_options_dialog.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "brenk_common/widgets/overlay_dialog.h"
#include "brenk_common/widgets/theme_manager.h"

namespace kestrova {

ReportGenerationOptionsDialog::ReportGenerationOptionsDialog(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("reportGenerationOptionsDialog"));
  setWindowTitle(QStringLiteral("Generate report"));
  setMaximumWidth(420);
  setAutoFillBackground(true);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(24, 20, 24, 16);
  column->setSpacing(10);
  auto* title = new QLabel(QStringLiteral("Generate report"), this);
  QFont titleFont = title->font();
  titleFont.setPixelSize(20);
  titleFont.setWeight(QFont::DemiBold);
  title->setFont(titleFont);
  column->addWidget(title);
  auto* intro = new QLabel(QStringLiteral("Choose which line item pricing fields to include in the report."), this);
  intro->setWordWrap(true);
  column->addWidget(intro);
  // Each box joins the column as it is made, so the order of the calls below is the order on
  // screen. All start ticked, so pressing "Generate" straight away gives three times true.
  const auto box = [this, column](const QString& label) {
    auto* check = new QCheckBox(label, this);
    check->setChecked(true);
    column->addWidget(check);
    return check;
  };
  quantity_ = box(QStringLiteral("Quantity"));
  unitPrice_ = box(QStringLiteral("Unit price"));
  totalPrice_ = box(QStringLiteral("Total price"));
  auto* note = new QLabel(QStringLiteral("Margin is never included in generated reports."), this);
  note->setWordWrap(true);
  QFont small = note->font();
  small.setPixelSize(12);
  note->setFont(small);
  QPalette muted = note->palette();
  // Taken once, while the dialog is built; show() builds a new one for each call, so it opens in
  // the theme of that moment.
  muted.setColor(QPalette::WindowText, brenk::currentTheme().colorScheme.onSurfaceVariant);
  note->setPalette(muted);
  column->addWidget(note);
  auto* actions = new QHBoxLayout;
  actions->addStretch(1);
  cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
  cancel_->setFlat(true);
  generate_ = new QPushButton(QStringLiteral("Generate"), this);
  generate_->setDefault(true);
  actions->addWidget(cancel_);
  actions->addWidget(generate_);
  column->addLayout(actions);
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
  connect(generate_, &QPushButton::clicked, this, &QDialog::accept);
}

// The values are matched by position: quantity, unit price, total price. All three are bools, so a
// swapped pair would still compile and quietly show the wrong column.
ReportGenerationOptions ReportGenerationOptionsDialog::options() const {
  return {quantity_->isChecked(), unitPrice_->isChecked(), totalPrice_->isChecked()};
}

QCoro::Task<std::optional<ReportGenerationOptions>> ReportGenerationOptionsDialog::show(QWidget* context) {
  // Over the window like the workspace's other dialogs: a tap outside it gives none.
  return brenk::showOverlayDialog<ReportGenerationOptions>(
      context, [](QWidget*, brenk::OverlayComplete<ReportGenerationOptions> complete) -> QWidget* {
        // Made without a parent: the overlay takes it in as a child rather than a window.
        auto* dialog = new ReportGenerationOptionsDialog();
        // One handler serves both ways out, as accept and reject both end in finished. With only
        // "Unit price" unticked, "Generate" completes with {true, false, true}; a reject completes
        // with nullopt whatever is ticked.
        QObject::connect(dialog, &QDialog::finished, dialog, [dialog, complete](int result) {
          complete(result == QDialog::Accepted ? std::optional<ReportGenerationOptions>(dialog->options()) : std::nullopt);
        });
        return dialog;
      });
}

}  // namespace kestrova
