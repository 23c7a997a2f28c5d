/*
 * Shows how many tasks are selected and offers the actions that apply to them. The bar doesn't
 * hold the selection: its owner pushes each new count through setSelectedCount, and clicks go back
 * out through the Actions callbacks, any of which may be empty. The Delete button only reports the
 * click. The question to the user is a separate coroutine, confirmBatchDelete, which the caller
 * awaits for a yes or no before it goes on.
 */
#include "vorta/widgets/task_selection_bar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "brenk_common/theme/theme_data.h"
#include "brenk_common/widgets/overlay_dialog.h"
#include "brenk_common/widgets/theme_scope.h"
#include "vorta/widgets/task_glyphs.h"
#include "vorta/widgets/task_view_parts.h"

namespace vorta {

namespace {
// An invalid QColor marks a role the theme leaves unset. Fill and ink fall back separately, so a
// theme should set both container colours or neither to keep a matching pair.
QColor barFill(const brenk::ColorScheme& scheme) {
  return scheme.primaryContainer.isValid() ? scheme.primaryContainer : scheme.primary;
}
QColor barInk(const brenk::ColorScheme& scheme) {
  return scheme.onPrimaryContainer.isValid() ? scheme.onPrimaryContainer : scheme.onPrimary;
}
}  // namespace

TaskSelectionBar::TaskSelectionBar(int selectedCount, Actions actions, QWidget* parent)
    : QWidget(parent), actions_(std::move(actions)) {
  setObjectName(QStringLiteral("task_selection_bar"));
  const brenk::ColorScheme& scheme = brenk::themeFor(this).colorScheme;
  const QColor ink = barInk(scheme);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(4, 4, 4, 4);
  row->setSpacing(0);
  auto* cancel = taskIconButton(taskglyphs::close, ink, 22, QStringLiteral("Cancel"), QStringLiteral("selection_cancel"), this);
  connect(cancel, &QToolButton::clicked, this, [this] {
    if (actions_.onCancel) actions_.onCancel();
  });
  row->addWidget(cancel);
  row->addSpacing(4);
  count_ = new QLabel(this);
  count_->setObjectName(QStringLiteral("selection_count"));
  count_->setFont(taskFont(this, 16, QFont::DemiBold));
  QPalette palette = count_->palette();
  palette.setColor(QPalette::WindowText, ink);
  count_->setPalette(palette);
  row->addWidget(count_);
  row->addStretch(1);
  auto* all = taskIconButton(taskglyphs::selectAll, ink, 22, QStringLiteral("Select all"), QStringLiteral("selection_select_all"), this);
  connect(all, &QToolButton::clicked, this, [this] {
    if (actions_.onSelectAll) actions_.onSelectAll();
  });
  row->addWidget(all);
  setStatus_ = taskIconButton(taskglyphs::labelOutline, ink, 22, QStringLiteral("Set status"),
                              QStringLiteral("selection_set_status"), this);
  connect(setStatus_, &QToolButton::clicked, this, [this] {
    // The button itself goes along as the argument, so the owner has a widget to relate its status
    // choice to.
    if (actions_.onSetStatus) actions_.onSetStatus(setStatus_);
  });
  row->addWidget(setStatus_);
  delete_ = taskIconButton(taskglyphs::deleteOutline, ink, 22, QStringLiteral("Delete"), QStringLiteral("selection_delete"), this);
  connect(delete_, &QToolButton::clicked, this, [this] {
    if (actions_.onDelete) actions_.onDelete();
  });
  row->addWidget(delete_);
  // Has to come last, as it writes to the count label and both buttons created above.
  setSelectedCount(selectedCount);
}

// At 0 the label reads "0 selected" and the status and delete buttons are disabled, while Cancel
// and Select all stay usable. At 1 or more all four are enabled.
void TaskSelectionBar::setSelectedCount(int count) {
  count_->setText(QString::number(count) + QStringLiteral(" selected"));
  setStatus_->setEnabled(count > 0);
  delete_->setEnabled(count > 0);
}

QString TaskSelectionBar::countText() const { return count_->text(); }

// Looks up by object name, such as "selection_delete", and returns null when no button has that
// name.
QToolButton* TaskSelectionBar::button(const QString& key) const { return findChild<QToolButton*>(key); }

void TaskSelectionBar::paintEvent(QPaintEvent*) {
  const brenk::ColorScheme& scheme = brenk::themeFor(this).colorScheme;
  QPainter p(this);
  p.fillRect(rect(), barFill(scheme));
  p.fillRect(QRect(0, height() - 1, width(), 1), scheme.shadow.isValid() ? QColor(0, 0, 0, 30) : QColor(0, 0, 0, 30));
}

// Suspends until the dialog is finished, then yields true only if Delete was pressed. The builder
// captures the count by value, so the text keeps the number passed in even if the selection
// changes meanwhile.
QCoro::Task<bool> confirmBatchDelete(QWidget* context, int count) {
  std::function<QWidget*(QWidget*, brenk::OverlayComplete<bool>)> build =
      [count](QWidget* host, brenk::OverlayComplete<bool> complete) -> QWidget* {
    const brenk::ColorScheme& scheme = brenk::themeFor(host).colorScheme;
    auto* card = new QWidget(host);
    card->setObjectName(QStringLiteral("batch_delete_dialog"));
    card->setAttribute(Qt::WA_StyledBackground);
    // The id selector limits the background and rounded corners to the card, so its labels and
    // buttons don't inherit them. It must match the object name set above, or the card loses its
    // styling.
    card->setStyleSheet(QStringLiteral("#batch_delete_dialog { background: %1; border-radius: 16px; }")
                            .arg(scheme.surfaceContainerHigh.name()));
    card->setFixedWidth(400);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(24, 20, 24, 16);
    column->setSpacing(12);
    // A count of 1 gives "Delete 1 task?", while 3 gives "Delete 3 tasks?".
    auto* title = new QLabel(QStringLiteral("Delete ") + QString::number(count) +
                                 (count == 1 ? QStringLiteral(" task?") : QStringLiteral(" tasks?")),
                             card);
    title->setObjectName(QStringLiteral("batch_delete_title"));
    title->setFont(taskFont(card, 20, QFont::Medium));
    column->addWidget(title);
    auto* body = new QLabel(QStringLiteral("This will move the selected tasks to the trash. You can restore them later."), card);
    body->setWordWrap(true);
    column->addWidget(body);
    auto* actions = new QHBoxLayout();
    actions->addStretch(1);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), card);
    cancel->setProperty("buttonKind", QStringLiteral("text"));
    auto* confirm = new QPushButton(QStringLiteral("Delete"), card);
    confirm->setObjectName(QStringLiteral("selection_delete_confirm"));
    confirm->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 18px;"
                                          " padding: 8px 20px; font-weight: 600; }")
                               .arg(scheme.error.name(), scheme.onError.name()));
    actions->addWidget(cancel);
    actions->addWidget(confirm);
    column->addLayout(actions);
    // Each lambda holds its own copy of `complete`, and the card as context object ends both
    // connections when it is destroyed.
    QObject::connect(cancel, &QPushButton::clicked, card, [complete] { complete(false); });
    QObject::connect(confirm, &QPushButton::clicked, card, [complete] { complete(true); });
    return card;
  };
  const std::optional<bool> result = co_await brenk::showOverlayDialog<bool>(context, build);
  // A dialog that ends without an answer gives an empty optional, which counts as a refusal, so
  // nothing is confirmed by default.
  co_return result.value_or(false);
}

}  // namespace vorta
