/*
 * Shows the type and status filters as chips in a sheet at the bottom of the parent's window.
 * type_ and status_ hold the choice; each change sets them, lets apply() bring the chips in line,
 * and then reports both values through onChange_. The chips carry their filter value as a
 * property, which is how apply() finds the one to check.
 */
#include "kestrova/screens/dashboard/dashboard_filter_sheet.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include "brenk_common/widgets/app_indicators.h"
#include "brenk_common/widgets/flow_layout.h"
#include "brenk_common/widgets/theme_manager.h"
#include "kestrova/widgets/dialog_support.h"
#include "kestrova/widgets/page_parts.h"

namespace kestrova {

using dashboard::StatusFilterGroup;

DashboardFilterSheet::DashboardFilterSheet(QString typeFilter, StatusFilterGroup status, Change onChange, QWidget* parent)
    : QDialog(parent), type_(std::move(typeFilter)), status_(status), onChange_(std::move(onChange)) {
  setObjectName(QStringLiteral("dashboardFilterSheet"));
  setWindowTitle(QStringLiteral("Filters"));
  setModal(true);
  const auto& scheme = brenk::currentTheme().colorScheme;
  setStyleSheet(QStringLiteral("#dashboardFilterSheet { background: %1; border-top-left-radius: 16px; "
                               "border-top-right-radius: 16px; }")
                    .arg(cssColor(scheme.surface)));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(20, 12, 20, 20);
  column->setSpacing(12);
  auto* titleRow = new QHBoxLayout;
  titleRow->addWidget(pageText(QStringLiteral("Filters"), 18, 700, scheme.onSurface, this), 1);
  auto* resetButton = pageButton(QStringLiteral("Reset"), "text", 0, this);
  resetButton->setObjectName(QStringLiteral("filterSheetReset"));
  // The buttons are connected to clicked, which setChecked does not emit, so apply() can set the
  // chips without choosing again.
  connect(resetButton, &QPushButton::clicked, this, &DashboardFilterSheet::reset);
  titleRow->addWidget(resetButton);
  column->addLayout(titleRow);

  const auto section = [&](const QString& title) {
    column->addWidget(pageText(title, 13, 600, scheme.onSurfaceVariant, this));
    auto* host = new QWidget(this);
    auto* flow = new brenk::FlowLayout(8, 8, host);
    column->addWidget(host);
    return flow;
  };
  auto* types = section(QStringLiteral("Type"));
  for (const auto& option : dashboard::typeFilterOptions()) {
    auto* chip = new brenk::AppChip(option.sheetLabel);
    chip->setCheckable(true);
    chip->setProperty("filterValue", option.value);
    connect(chip, &QPushButton::clicked, this, [this, value = option.value] { chooseType(value); });
    types->addWidget(chip);
    typeChips_ << chip;
  }
  auto* statuses = section(QStringLiteral("Status"));
  for (StatusFilterGroup group : dashboard::statusFilterGroups()) {
    auto* chip = new brenk::AppChip(dashboard::statusGroupLabel(group));
    chip->setCheckable(true);
    // Stored as an int, the form in which apply() reads it back and compares it.
    chip->setProperty("filterGroup", int(group));
    connect(chip, &QPushButton::clicked, this, [this, group] { chooseStatus(group); });
    statuses->addWidget(chip);
    statusChips_ << chip;
  }
  column->addStretch(1);
  apply();
}

// A click toggles a checkable chip by itself, so a click on the chosen one would leave it
// unchecked. apply() runs even for an unchanged value and checks it again.
void DashboardFilterSheet::chooseType(const QString& typeFilter) {
  type_ = typeFilter;
  apply();
  if (onChange_) onChange_(type_, status_);
}

void DashboardFilterSheet::chooseStatus(StatusFilterGroup status) {
  status_ = status;
  apply();
  if (onChange_) onChange_(type_, status_);
}

void DashboardFilterSheet::reset() {
  type_ = QStringLiteral("all");
  status_ = StatusFilterGroup::all;
  apply();
  // Reported once for both filters, after both have been set, so the receiver does not see a
  // half-reset pair.
  if (onChange_) onChange_(type_, status_);
}

void DashboardFilterSheet::apply() {
  for (QPushButton* chip : typeChips_) chip->setChecked(chip->property("filterValue").toString() == type_);
  for (QPushButton* chip : statusChips_) chip->setChecked(chip->property("filterGroup").toInt() == int(status_));
}

void DashboardFilterSheet::showEvent(QShowEvent* event) {
  QWidget* host = parentWidget() ? parentWidget()->window() : nullptr;
  // The size is worked out each time the sheet is shown, so it follows the host window's present
  // size.
  const QSize area = dialogHostSize(host);
  const int width = std::min(area.width(), 720);
  // The hint is raised to at least 280 and then capped by the host: a hint of 200 in a 600 px area
  // gives 280, in a 250 px area 250.
  const int height = std::min(area.height(), std::max(sizeHint().height(), 280));
  resize(width, height);
  if (host) {
    const QPoint origin = host->mapToGlobal(QPoint(0, 0));
    // Centred and flush with the host's bottom edge, in global coordinates: an area 1000 px wide
    // and a sheet of 720 leave 140 px on each side. Without a host the sheet is sized but not
    // moved.
    move(origin.x() + (area.width() - width) / 2, origin.y() + area.height() - height);
  }
  QDialog::showEvent(event);
}

}  // namespace kestrova
