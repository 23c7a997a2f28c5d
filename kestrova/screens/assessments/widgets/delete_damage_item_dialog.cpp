/*
 * Shows a modal warning for one damage item and reports the user's choice through one of two
 * callbacks. Buttons, keys and window closing lead to handleConfirm or handleCancel, which close
 * the dialog first and call back afterwards. Three flags order this: deleting_ and cancelling_
 * record a choice that has begun, and finished_ records that the dialog is closing for good. A
 * confirm may overtake a cancel whose animation is still running, and the cancel then reports
 * nothing.
 */
#include "kestrova/screens/assessments/widgets/delete_damage_item_dialog.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "brenk_common/widgets/app_indicators.h"
#include "brenk_common/widgets/icon_font.h"
#include "brenk_common/widgets/theme_manager.h"
#include "kestrova/screens/assessments/widgets/damage_dialog_card.h"
#include "kestrova/widgets/dialog_support.h"

namespace kestrova {

namespace {

constexpr char16_t kDeleteListGlyph = 0xE14C;     // remove circle
constexpr char16_t kDeleteBusyGlyph = 0xE863;     // autorenew

// Plain text format keeps an item name such as "<b>roof</b>" from being read as markup. The label
// has no parent yet; it gets one when its layout is installed on a widget.
QLabel* deletePlainLabel(const QString& text, const QString& name = {}) {
  auto* label = new QLabel;
  label->setTextFormat(Qt::PlainText);
  label->setText(text);
  label->setWordWrap(true);
  if (!name.isEmpty()) label->setObjectName(name);
  return label;
}

}  // namespace

DeleteDamageItemDialog::DeleteDamageItemDialog(DamageTag damageTag, std::function<void()> onCancel,
                                               std::function<void()> onConfirm, int animationMs, QWidget* parent)
    : QDialog(parent), tag_(std::move(damageTag)), onCancel_(std::move(onCancel)), onConfirm_(std::move(onConfirm)) {
  setObjectName(QStringLiteral("delete_damage_item_dialog"));
  setModal(true);
  setWindowTitle(QStringLiteral("Delete Damage Item"));
  const brenk::ThemeData& t = brenk::currentTheme();
  const QColor error = t.colorScheme.error;
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  card_ = new DamageDialogCard;
  card_->setFixedWidth(420);
  outer->addWidget(card_);
  auto* column = new QVBoxLayout(card_);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  auto* header = new QFrame;
  header->setObjectName(QStringLiteral("delete_damage_header"));
  // The rule is tied to the object name because QLabel derives from QFrame: a bare QFrame rule
  // would also put this background and these corners on the labels inside.
  header->setStyleSheet(QStringLiteral("QFrame#delete_damage_header { background: %1; border-top-left-radius: 16px; border-top-right-radius: 16px; }")
                            .arg(cssColor(faded(error, 0.08))));
  auto* headerRow = new QHBoxLayout(header);
  headerRow->setContentsMargins(20, 18, 20, 14);
  auto* badge = iconLabel(brenk::IconGlyph::deleteIcon, error, 22);
  badge->setFixedSize(40, 40);
  badge->setAlignment(Qt::AlignCenter);
  badge->setStyleSheet(QStringLiteral("background: %1; border-radius: 10px;").arg(cssColor(faded(error, 0.15))));
  headerRow->addWidget(badge);
  auto* titles = new QVBoxLayout;
  auto* title = deletePlainLabel(QStringLiteral("Delete Damage Item"), QStringLiteral("delete_damage_title"));
  title->setFont(t.textTheme.titleLarge.toFont(font()));
  title->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(error)));
  titles->addWidget(title);
  auto* subtitle = deletePlainLabel(QStringLiteral("This action cannot be undone"));
  subtitle->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(t.colorScheme.onSurfaceVariant)));
  titles->addWidget(subtitle);
  headerRow->addLayout(titles, 1);
  column->addWidget(header);

  auto* content = new QVBoxLayout;
  content->setContentsMargins(20, 16, 20, 8);
  content->setSpacing(10);
  auto* itemCard = new QFrame;
  itemCard->setObjectName(QStringLiteral("delete_damage_item_card"));
  // Scoped by object name for the same reason as the header. The item's own colour is used, faint
  // for the fill and stronger for the border, so the user can match it to the item's mark
  // elsewhere.
  itemCard->setStyleSheet(QStringLiteral("QFrame#delete_damage_item_card { background: %1; border: 1px solid %2; border-radius: 8px; }")
                              .arg(cssColor(faded(tag_.color, 0.1)), cssColor(faded(tag_.color, 0.4))));
  auto* itemRow = new QHBoxLayout(itemCard);
  itemRow->setContentsMargins(10, 8, 10, 8);
  auto* bar = new QFrame;
  bar->setFixedWidth(4);
  bar->setStyleSheet(QStringLiteral("background: %1; border-radius: 2px;").arg(cssColor(tag_.color)));
  itemRow->addWidget(bar);
  auto* itemText = new QVBoxLayout;
  auto* name = deletePlainLabel(tag_.name, QStringLiteral("delete_damage_name"));
  QFont bold = name->font();
  bold.setWeight(QFont::DemiBold);
  name->setFont(bold);
  name->setStyleSheet(QStringLiteral("background: transparent; border: none;"));
  itemText->addWidget(name);
  auto* facts = deletePlainLabel(QStringLiteral("Type: ") + tag_.type + QStringLiteral(" • Severity: ") + tag_.severity,
                                 QStringLiteral("delete_damage_facts"));
  facts->setStyleSheet(QStringLiteral("background: transparent; border: none; color: %1;").arg(cssColor(t.colorScheme.onSurfaceVariant)));
  itemText->addWidget(facts);
  itemRow->addLayout(itemText, 1);
  content->addWidget(itemCard);
  content->addWidget(deletePlainLabel(
      QStringLiteral("Are you sure you want to delete this damage item? This will also remove:")));
  for (const QString& consequence : {QStringLiteral("All associated line items and cost data"),
                                     QStringLiteral("Bounding box annotations on images"),
                                     QStringLiteral("Any related documentation and notes")}) {
    auto* row = new QHBoxLayout;
    row->addWidget(iconLabel(kDeleteListGlyph, error, 14));
    row->addWidget(deletePlainLabel(consequence), 1);
    content->addLayout(row);
  }
  column->addLayout(content);

  auto* actions = new QHBoxLayout;
  actions->setContentsMargins(20, 8, 20, 18);
  cancel_ = new QPushButton(QStringLiteral("Cancel"));
  cancel_->setObjectName(QStringLiteral("delete_damage_cancel"));
  cancel_->setIcon(brenk::iconFontIcon(brenk::IconGlyph::close, t.colorScheme.onSurface, 16));
  delete_ = new QPushButton(QStringLiteral("Delete"));
  delete_->setObjectName(QStringLiteral("delete_damage_confirm"));
  brenk::setButtonKind(delete_, brenk::ButtonKind::filled);
  delete_->setIcon(brenk::iconFontIcon(brenk::IconGlyph::deleteIcon, t.colorScheme.onError, 16));
  delete_->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: none; }")
                             .arg(cssColor(error), cssColor(t.colorScheme.onError)));
  // Push buttons in a QDialog are auto-default unless told otherwise, and a focused one would then
  // take Return for itself. With both properties off, pressing Return is left to keyPressEvent,
  // whichever button was used last.
  for (QPushButton* b : {cancel_, delete_}) {
    b->setAutoDefault(false);
    b->setDefault(false);
    actions->addWidget(b, 1);
  }
  column->addLayout(actions);
  connect(cancel_, &QPushButton::clicked, this, &DeleteDamageItemDialog::handleCancel);
  connect(delete_, &QPushButton::clicked, this, &DeleteDamageItemDialog::handleConfirm);
  animator_ = new DialogPopAnimator(card_, 0.8, QEasingCurve(QEasingCurve::OutCubic), animationMs);
  // Keys reach the dialog from its controls; a click on it takes the focus, Tab passes it by.
  setFocusPolicy(Qt::ClickFocus);
}

// Takes the focus so that keys work before any click. The opening animation is skipped once a
// cancel has begun, as it would work against the closing one on the same card.
void DeleteDamageItemDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  setFocus(Qt::OtherFocusReason);
  if (!cancelling_) animator_->open();
}

// Takes effect once: deleting_ is set first, so a second click or key press returns at the top. It
// does not test cancelling_, so a confirm still counts while the closing animation plays.
void DeleteDamageItemDialog::handleConfirm() {
  if (deleting_ || finished_) return;
  deleting_ = true;
  const brenk::ThemeData& t = brenk::currentTheme();
  delete_->setText(QStringLiteral("Deleting..."));
  delete_->setIcon(brenk::iconFontIcon(kDeleteBusyGlyph, t.colorScheme.onError, 16));
  delete_->setEnabled(false);
  cancel_->setEnabled(false);
  // A dialog that is not on screen has nothing to close, so it stops here with the buttons locked
  // and onConfirm_ not called.
  if (!isVisible()) return;
  // Set before done(), so that a reject() arriving during or after the close goes to QDialog and
  // does not start a cancel. The callback is read from this object after done(), so a slot on
  // finished() must not delete the dialog directly; deleteLater() is fine.
  finished_ = true;
  QDialog::done(QDialog::Accepted);
  try {
    if (onConfirm_) onConfirm_();
  } catch (...) {
    // What the caller does after the close is its own affair.
  }
}

// Only starts the closing animation; the real close and the callback wait for its end. Repeated
// cancels, and a cancel after a confirm, are ignored.
void DeleteDamageItemDialog::handleCancel() {
  if (deleting_ || cancelling_ || finished_) return;
  cancelling_ = true;
  // The animation's callback may run after the dialog is destroyed, so it holds a QPointer, which
  // turns null then, and not a bare this.
  QPointer<DeleteDamageItemDialog> self(this);
  animator_->close([self] {
    // The dialog is already hidden here if a confirm came during the animation; returning keeps
    // onCancel_ from running after onConfirm_.
    if (!self || !self->isVisible()) return;
    self->finished_ = true;
    self->QDialog::done(QDialog::Rejected);
    try {
      if (self->onCancel_) self->onCancel_();
    } catch (...) {
    }
  });
}

// QDialog sends a window close through reject() too, so closing the window gets the same animation
// and callback as Cancel. The dialog stays visible until the animation ends, and QDialog ignores
// the close event while it is visible. Once finished_ is set, the base class does the work.
void DeleteDamageItemDialog::reject() {
  if (finished_) {
    QDialog::reject();
    return;
  }
  handleCancel();
}

// Confirming goes through click(), which does nothing on a disabled button, so the key obeys the
// same lock as the mouse. Unhandled keys go to QWidget and bypass QDialog's own treatment of
// Escape and Return, which would otherwise act a second time.
void DeleteDamageItemDialog::keyPressEvent(QKeyEvent* event) {
  if (handleDamageDialogKey(event, [this] { handleCancel(); }, [this] { delete_->click(); })) return;
  QWidget::keyPressEvent(event);
}

}  // namespace kestrova
