/*
 * Shows a modal form for creating or editing a damage item; a non-null item selects edit mode and
 * supplies the starting values, and is only read. The constructor builds the shared fields and
 * buttons first, then places them in a fixed-width card or, on a narrow host, in a page of the
 * host's size. Confirm and cancel both set closing_ and go through closeThen(), which runs the
 * caller's callback at once or hands it to the card's closing animation. Ending the dialog itself
 * is a separate step, dismiss(). An AI rewrite of the name or description blocks confirming,
 * cancelling and further rewrites until it ends.
 */
#include "kestrova/screens/assessments/widgets/damage_item_input_dialog.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include "brenk_common/error/errors.h"
#include "brenk_common/logging/logging.h"
#include "brenk_common/text/markdown_rich_editor_controller.h"
#include "brenk_common/utils/spawn_for.h"
#include "brenk_common/widgets/app_indicators.h"
#include "brenk_common/widgets/icon_font.h"
#include "brenk_common/widgets/theme_manager.h"
#include "kestrova/screens/assessments/widgets/damage_dialog_card.h"
#include "kestrova/widgets/dialog_support.h"
#include "kestrova/widgets/markdown_rich_editor.h"
#include "kestrova/widgets/toast.h"

namespace kestrova {

namespace {

constexpr char16_t kInputSparkleGlyph = 0xE65F;  // auto fix
constexpr char16_t kInputBusyGlyph = 0xE863;     // autorenew
constexpr char16_t kInputReportGlyph = 0xE160;   // report
// Doubles as the create dialog's title and as the starting name, also for an edited item that has
// no name. Confirming without typing therefore passes the empty-name check.
const QString kInputDefaultName = QStringLiteral("New Damage Item");

// The list gives the order in the combo box only: each entry carries its enum value as item data,
// so reordering does not change what is saved. A new type can be picked only once it is listed
// here.
const QList<brenk::DamageType> kInputTypes{brenk::DamageType::abrasion,    brenk::DamageType::impact,
                                           brenk::DamageType::expansionContraction, brenk::DamageType::moistureWater,
                                           brenk::DamageType::temperature, brenk::DamageType::chemical,
                                           brenk::DamageType::fire};
const QList<brenk::DamageCause> kInputCauses{brenk::DamageCause::accidental, brenk::DamageCause::wearAndTear,
                                             brenk::DamageCause::gradual, brenk::DamageCause::maintenance};
// These strings are both what is shown and what is saved. buildFields() pairs them by index with a
// list of four colours, so the two must keep the same length and order.
const QStringList kInputSeverities{QStringLiteral("Low"), QStringLiteral("Medium"), QStringLiteral("High"),
                                   QStringLiteral("Critical")};

// Gives the text shown in the cause box; the saved value comes from the item data, so changing a
// string here changes no data.
QString causeValueName(brenk::DamageCause cause) {
  switch (cause) {
    case brenk::DamageCause::accidental: return QStringLiteral("accidental");
    case brenk::DamageCause::wearAndTear: return QStringLiteral("wearAndTear");
    case brenk::DamageCause::gradual: return QStringLiteral("gradual");
    case brenk::DamageCause::maintenance: return QStringLiteral("maintenance");
  }
  // Any value outside the cases above yields an empty string.
  return {};
}

QIcon inputDot(const QColor& color) {
  QPixmap pixmap(12, 12);
  // A new pixmap has undefined content, so it is cleared before the dot is painted.
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(color);
  // The circle spans 1 to 11 in a 12 pixel square, which leaves a pixel on each side for the
  // smoothed edge.
  p.drawEllipse(QRectF(1, 1, 10, 10));
  return QIcon(pixmap);
}

// Starts from the label's own font, so only the weight changes. The label has no parent until a
// layout takes it.
QLabel* inputFieldLabel(const QString& text) {
  auto* label = new QLabel(text);
  QFont bold = label->font();
  bold.setWeight(QFont::DemiBold);
  label->setFont(bold);
  return label;
}

QToolButton* inputRewriteButton(const char* name) {
  auto* button = new QToolButton;
  button->setObjectName(QLatin1String(name));
  button->setAutoRaise(true);
  button->setToolTip(QStringLiteral("Rewrite by AI"));
  button->setIcon(brenk::iconFontIcon(kInputSparkleGlyph, brenk::currentTheme().colorScheme.primary, 18));
  return button;
}

// Changes only the icon and the "busy" property. Disabling the buttons is left to
// refreshEnabled(), which the callers run next.
void showRewriteBusy(QToolButton* button, bool busy) {
  const brenk::ThemeData& t = brenk::currentTheme();
  button->setIcon(busy ? brenk::iconFontIcon(kInputBusyGlyph, t.colorScheme.onSurfaceVariant, 18)
                       : brenk::iconFontIcon(kInputSparkleGlyph, t.colorScheme.primary, 18));
  button->setProperty("busy", busy);
}

}  // namespace

// Reads the box as two corners, x1, y1, x2, y2, and prints the differences as they are, without
// scaling: {10, 20, 35.5, 60} gives "Area: 25.5% × 40.0%". Fewer than four values give an empty
// text; values after the fourth are ignored.
QString damageAreaBadgeText(const QList<double>& box) {
  if (box.size() < 4) return {};
  return QStringLiteral("Area: %1% × %2%").arg(box[2] - box[0], 0, 'f', 1).arg(box[3] - box[1], 0, 'f', 1);
}

// The match is exact and case-sensitive: "High" stays, while "high" or no value becomes "Medium".
// The result is thus an entry of the severity box, where setCurrentText() would ignore an unknown
// text and leave the first entry selected.
QString damageDialogSeverity(const std::optional<QString>& severity) {
  if (severity && kInputSeverities.contains(*severity)) return *severity;
  return QStringLiteral("Medium");
}

// The damageItem parameter is moved from, so the later initialisers read item_ instead. Members
// are initialised in the order of their declaration, so item_ must stay declared before editMode_
// and controller_. The callbacks and the rewriter may be empty; each is tested before it is
// called.
DamageItemInputDialog::DamageItemInputDialog(std::optional<QList<double>> boundingBox,
                                             std::shared_ptr<brenk::DamageItem> damageItem, std::function<void()> onCancel,
                                             std::function<void(DamageItemData)> onConfirm,
                                             lineitems::TextRewriter rewriter, int animationMs, QWidget* parent)
    : QDialog(parent),
      box_(std::move(boundingBox)),
      item_(std::move(damageItem)),
      onCancel_(std::move(onCancel)),
      onConfirm_(std::move(onConfirm)),
      rewriter_(std::move(rewriter)),
      animationMs_(animationMs),
      editMode_(item_ != nullptr),
      controller_(new brenk::MarkdownRichEditorController(item_ ? item_->description.value_or(QString()) : QString(), this)) {
  setObjectName(QStringLiteral("damage_item_input_dialog"));
  setModal(true);
  const QString title = editMode_ ? QStringLiteral("Edit Damage Item") : kInputDefaultName;
  setWindowTitle(title);
  // The layout is chosen once from the host's size at construction; resizing the host later does
  // not switch it.
  const QSize host = dialogHostSize(parent);
  narrow_ = host.width() < kMobileWidth;
  // Made before the layouts because both builders place the badge when there is one. An item
  // without a bounding box gets no badge.
  if (box_) {
    areaBadge_ = new QLabel(damageAreaBadgeText(*box_));
    areaBadge_->setObjectName(QStringLiteral("damage_area_badge"));
    const brenk::ThemeData& t = brenk::currentTheme();
    areaBadge_->setStyleSheet(QStringLiteral("background: %1; color: %2; border-radius: 6px; padding: 2px 8px;")
                                  .arg(cssColor(faded(t.colorScheme.primary, 0.12)), cssColor(t.colorScheme.primary)));
  }
  // The builders below only arrange the fields, confirm_ and cancel_, so all three have to exist
  // before either builder runs.
  QWidget* fields = buildFields();
  confirm_ = new QPushButton(editMode_ ? QStringLiteral("Save Changes") : QStringLiteral("Create Issue"));
  confirm_->setObjectName(QStringLiteral("damage_input_confirm"));
  cancel_ = new QPushButton(QStringLiteral("Cancel"));
  cancel_->setObjectName(QStringLiteral("damage_input_cancel"));
  for (QPushButton* b : {confirm_, cancel_}) {
    // Buttons in a QDialog are auto-default unless told otherwise, and a focused one would then
    // take Enter as its own click. With this off, Enter on Cancel is not turned into a cancel by
    // the auto-default rule and can travel up to keyPressEvent().
    b->setAutoDefault(false);
    b->setDefault(false);
  }
  brenk::setButtonKind(confirm_, brenk::ButtonKind::filled);
  connect(confirm_, &QPushButton::clicked, this, &DamageItemInputDialog::handleConfirm);
  connect(cancel_, &QPushButton::clicked, this, &DamageItemInputDialog::handleCancel);
  if (narrow_) {
    buildNarrow(fields, title);
    resize(host);
  } else {
    buildWide(fields, title);
  }
  // Keys reach the dialog from its controls; a click on it takes the focus, Tab passes it by.
  setFocusPolicy(Qt::ClickFocus);
}

DamageItemInputDialog::~DamageItemInputDialog() = default;

// Creates the input widgets that formData() and refreshEnabled() later use, filled from item_ or
// with defaults. The returned widget has no parent: the caller must put it in a layout or scroll
// area, which then owns it.
QWidget* DamageItemInputDialog::buildFields() {
  const brenk::ThemeData& t = brenk::currentTheme();
  const brenk::AppSemanticColors colors = brenk::semanticColors(t);
  auto* box = new QWidget;
  auto* column = new QVBoxLayout(box);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(6);

  column->addWidget(inputFieldLabel(QStringLiteral("Damage Name *")));
  auto* nameRow = new QHBoxLayout;
  // The default replaces only a missing name; a stored empty name stays empty and has to be filled
  // in before confirming.
  name_ = new QLineEdit(item_ ? item_->name.value_or(kInputDefaultName) : kInputDefaultName);
  name_->setObjectName(QStringLiteral("damage_input_name"));
  name_->setPlaceholderText(QStringLiteral("Enter issue name"));
  nameRow->addWidget(name_, 1);
  nameRewrite_ = inputRewriteButton("damage_input_rewrite_name");
  connect(nameRewrite_, &QToolButton::clicked, this, &DamageItemInputDialog::rewriteName);
  nameRow->addWidget(nameRewrite_);
  column->addLayout(nameRow);
  nameError_ = new QLabel(QStringLiteral("Please enter an issue name"));
  nameError_->setObjectName(QStringLiteral("damage_input_name_error"));
  nameError_->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(t.colorScheme.error)));
  nameError_->hide();
  column->addWidget(nameError_);
  column->addSpacing(8);

  auto* descriptionRow = new QHBoxLayout;
  descriptionRow->addWidget(inputFieldLabel(QStringLiteral("Description *")), 1);
  descriptionRewrite_ = inputRewriteButton("damage_input_rewrite_description");
  connect(descriptionRewrite_, &QToolButton::clicked, this, &DamageItemInputDialog::rewriteDescription);
  descriptionRow->addWidget(descriptionRewrite_);
  column->addLayout(descriptionRow);
  // The editor works on controller_, so the rest of the dialog reads and replaces the description
  // through the controller and not through this widget.
  description_ = new MarkdownRichEditor(controller_, true, 200.0);
  description_->setObjectName(QStringLiteral("damage_input_description"));
  column->addWidget(description_);
  column->addSpacing(8);

  column->addWidget(inputFieldLabel(QStringLiteral("Assessment Type *")));
  type_ = new QComboBox;
  type_->setObjectName(QStringLiteral("damage_input_type"));
  for (brenk::DamageType type : kInputTypes) type_->addItem(brenk::toString(type), static_cast<int>(type));
  // A new item, or one without a type, starts as impact. There is no "none" entry here, unlike in
  // the cause and payout boxes.
  const brenk::DamageType startType = item_ && item_->damageType ? *item_->damageType : brenk::DamageType::impact;
  type_->setCurrentIndex(type_->findData(static_cast<int>(startType)));
  column->addWidget(type_);
  column->addSpacing(8);

  column->addWidget(inputFieldLabel(QStringLiteral("Assessment Cause")));
  cause_ = new QComboBox;
  cause_->setObjectName(QStringLiteral("damage_input_cause"));
  cause_->setPlaceholderText(QStringLiteral("Select damage cause (optional)"));
  // The data -1 marks "no cause", which lets the user undo a choice. It must not equal any enum
  // value, since formData() keeps only values from 0 up.
  cause_->addItem(QStringLiteral("Select cause"), -1);
  for (brenk::DamageCause cause : kInputCauses) cause_->addItem(causeValueName(cause), static_cast<int>(cause));
  // Index -1 selects nothing and shows the placeholder. findData() also returns -1 for a cause
  // that is not in the list, so such an item opens without a selection.
  cause_->setCurrentIndex(item_ && item_->damageCause ? cause_->findData(static_cast<int>(*item_->damageCause)) : -1);
  column->addWidget(cause_);
  column->addSpacing(8);

  column->addWidget(inputFieldLabel(QStringLiteral("Severity Level")));
  severity_ = new QComboBox;
  severity_->setObjectName(QStringLiteral("damage_input_severity"));
  // Same order as kInputSeverities, since the loop below uses one index for both.
  const QList<QColor> severityColors{colors.severityLow, colors.severityMedium, colors.severityHigh, colors.statusFailed};
  for (int i = 0; i < kInputSeverities.size(); ++i) severity_->addItem(inputDot(severityColors[i]), kInputSeverities[i]);
  severity_->setCurrentText(damageDialogSeverity(item_ ? item_->severity : std::nullopt));
  column->addWidget(severity_);
  column->addSpacing(8);

  column->addWidget(inputFieldLabel(QStringLiteral("Policy Payout Type")));
  payout_ = new QComboBox;
  payout_->setObjectName(QStringLiteral("damage_input_payout"));
  payout_->setPlaceholderText(QStringLiteral("Select payout type (optional)"));
  // Works like the first entry of the cause box: picking it clears the payout type.
  payout_->addItem(QStringLiteral("Select payout type"), -1);
  payout_->addItem(inputDot(colors.warning), QStringLiteral("GRADUAL"), static_cast<int>(brenk::PolicyPayoutType::gradual));
  payout_->addItem(inputDot(t.colorScheme.error), QStringLiteral("SUDDEN"), static_cast<int>(brenk::PolicyPayoutType::sudden));
  payout_->setCurrentIndex(item_ && item_->policyPayoutType ? payout_->findData(static_cast<int>(*item_->policyPayoutType)) : -1);
  column->addWidget(payout_);
  column->addSpacing(8);

  column->addWidget(inputFieldLabel(QStringLiteral("Materials Affected")));
  materials_ = new QLineEdit(item_ ? item_->materials.value_or(QString()) : QString());
  materials_->setObjectName(QStringLiteral("damage_input_materials"));
  materials_->setPlaceholderText(QStringLiteral("e.g., Drywall, Paint, Flooring"));
  column->addWidget(materials_);
  return box;
}

// The card layout for wide hosts, with a subtitle, a key hint and a pop animation that the narrow
// page does not have. Takes ownership of the fields through the scroll area.
void DamageItemInputDialog::buildWide(QWidget* fields, const QString& title) {
  const brenk::ThemeData& t = brenk::currentTheme();
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  card_ = new DamageDialogCard;
  card_->setFixedWidth(500);
  card_->setMaximumHeight(700);
  outer->addWidget(card_);
  auto* column = new QVBoxLayout(card_);
  column->setContentsMargins(20, 20, 20, 16);
  column->setSpacing(10);

  auto* header = new QHBoxLayout;
  auto* badge = iconLabel(kInputReportGlyph, t.colorScheme.primary, 22);
  badge->setFixedSize(40, 40);
  badge->setAlignment(Qt::AlignCenter);
  badge->setStyleSheet(QStringLiteral("background: %1; border-radius: 10px;").arg(cssColor(faded(t.colorScheme.primary, 0.12))));
  header->addWidget(badge, 0, Qt::AlignTop);
  auto* titles = new QVBoxLayout;
  titles->setSpacing(2);
  auto* titleLabel = new QLabel(title);
  titleLabel->setObjectName(QStringLiteral("damage_input_title"));
  titleLabel->setFont(t.textTheme.titleLarge.toFont(font()));
  titles->addWidget(titleLabel);
  auto* subtitle = new QLabel(editMode_ ? QStringLiteral("Update the details for this issue")
                                        : QStringLiteral("Provide details for the issue in the selected area"));
  subtitle->setObjectName(QStringLiteral("damage_input_subtitle"));
  subtitle->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(t.colorScheme.onSurfaceVariant)));
  titles->addWidget(subtitle);
  if (areaBadge_) titles->addWidget(areaBadge_, 0, Qt::AlignLeft);
  header->addLayout(titles, 1);
  close_ = closeButton();
  close_->setObjectName(QStringLiteral("damage_input_close"));
  connect(close_, &QToolButton::clicked, this, &DamageItemInputDialog::handleCancel);
  header->addWidget(close_, 0, Qt::AlignTop);
  column->addLayout(header);

  auto* scroll = new QScrollArea;
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setFocusPolicy(Qt::NoFocus);  // the fields take the focus, not the area around them
  scroll->setWidget(fields);
  // Keeps the form from being squeezed while capping what it demands: fields 640 high ask for 480
  // and scroll, fields 300 high ask for 300. The cap leaves room for header, hint and buttons
  // within the card's 700.
  scroll->setMinimumHeight(std::min(fields->sizeHint().height(), 480));
  // The three levels are the area, its viewport and the fields widget; all must be transparent for
  // the card's background to show through.
  scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
  column->addWidget(scroll, 1);

  auto* hint = new QLabel(editMode_ ? QStringLiteral("Press Esc to cancel • Enter to save")
                                    : QStringLiteral("Press Esc to cancel • Enter to create"));
  hint->setObjectName(QStringLiteral("damage_input_hint"));
  hint->setAlignment(Qt::AlignCenter);
  hint->setStyleSheet(QStringLiteral("background: %1; color: %2; border-radius: 8px; padding: 6px;")
                          .arg(cssColor(t.colorScheme.surfaceContainerHighest), cssColor(t.colorScheme.onSurfaceVariant)));
  column->addWidget(hint);
  auto* actions = new QHBoxLayout;
  actions->addWidget(cancel_, 1);
  actions->addWidget(confirm_, 1);
  column->addLayout(actions);
  setFixedWidth(500);
  // Needs card_, so it comes after the card is built. Only this layout makes an animator, which is
  // why the other methods test the pointer before using it.
  animator_ = new DialogPopAnimator(card_, 0.7, QEasingCurve(QEasingCurve::InOutCubic), animationMs_);
}

// The full-page layout: a bar with close button and title, a scrolling body and a button row that
// stays in view below it. It has no animator, so closing runs the callback at once.
void DamageItemInputDialog::buildNarrow(QWidget* fields, const QString& title) {
  const brenk::ThemeData& t = brenk::currentTheme();
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  auto* bar = new QHBoxLayout;
  bar->setContentsMargins(8, 8, 16, 8);
  close_ = closeButton();
  close_->setObjectName(QStringLiteral("damage_input_close"));
  connect(close_, &QToolButton::clicked, this, &DamageItemInputDialog::handleCancel);
  bar->addWidget(close_);
  auto* titleLabel = new QLabel(title);
  titleLabel->setObjectName(QStringLiteral("damage_input_title"));
  titleLabel->setFont(t.textTheme.titleLarge.toFont(font()));
  bar->addWidget(titleLabel, 1);
  column->addLayout(bar);
  auto* body = new QWidget;
  auto* bodyColumn = new QVBoxLayout(body);
  bodyColumn->setContentsMargins(16, 8, 16, 16);
  if (areaBadge_) bodyColumn->addWidget(areaBadge_, 0, Qt::AlignLeft);
  bodyColumn->addWidget(fields);
  // The body is stretched to fill the viewport; this takes up the spare height so the fields stay
  // together at the top.
  bodyColumn->addStretch(1);
  auto* scroll = new QScrollArea;
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setFocusPolicy(Qt::NoFocus);
  scroll->setWidget(body);
  column->addWidget(scroll, 1);
  auto* line = new QFrame;
  line->setFrameShape(QFrame::HLine);
  column->addWidget(line);
  auto* actions = new QHBoxLayout;
  actions->setContentsMargins(16, 8, 16, 12);
  actions->addStretch(1);
  brenk::setButtonKind(cancel_, brenk::ButtonKind::text);
  actions->addWidget(cancel_);
  actions->addWidget(confirm_);
  column->addLayout(actions);
}

// Always false in the narrow layout, which has no animator.
bool DamageItemInputDialog::isAnimating() const { return animator_ && animator_->isRunning(); }

void DamageItemInputDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Focus goes to the dialog and not to the name field, so Enter and Esc work at once and no field
  // starts out in editing.
  setFocus(Qt::OtherFocusReason);
  // A show event that arrives during closing must not start the opening animation again.
  if (animator_ && !closing_) animator_->open();
}

// Collects the input without checking it; handleConfirm() validates first. Texts are trimmed, and
// optional values are set only when something was entered or chosen: materials of "   " stay
// unset, " Paint " becomes "Paint".
DamageItemData DamageItemInputDialog::formData() const {
  DamageItemData data;
  data.name = name_->text().trimmed();
  data.description = controller_->markdown().trimmed();
  data.damageType = static_cast<brenk::DamageType>(type_->currentData().toInt());
  // The index is tested first because with no selection currentData() is an invalid variant whose
  // toInt() is 0, which would pass the check below and be saved as a cause. Both an index of -1
  // and the entry with data -1 end up as "no cause".
  const int cause = cause_->currentIndex() < 0 ? -1 : cause_->currentData().toInt();
  if (cause >= 0) data.damageCause = static_cast<brenk::DamageCause>(cause);
  data.severity = severity_->currentText();
  const QString materials = materials_->text().trimmed();
  if (!materials.isEmpty()) data.materials = materials;
  // The same two forms of "no choice" as for the cause.
  const int payout = payout_->currentIndex() < 0 ? -1 : payout_->currentData().toInt();
  if (payout >= 0) data.policyPayoutType = static_cast<brenk::PolicyPayoutType>(payout);
  return data;
}

// Runs for a click and for Enter, which clicks the button. The name is checked before the
// description, so with both empty only the name error appears. A failed check leaves the form open
// and closing_ unset, so the user can correct it and try again.
void DamageItemInputDialog::handleConfirm() {
  if (isRewriting() || closing_) return;
  const bool nameValid = !name_->text().trimmed().isEmpty();
  nameError_->setVisible(!nameValid);
  name_->setProperty("error", !nameValid);
  // A style sheet rule that depends on a property is not re-evaluated when the property changes;
  // unpolish and polish make the style apply again. This runs for a valid name too, to remove an
  // earlier error look.
  name_->style()->unpolish(name_);
  name_->style()->polish(name_);
  if (!nameValid) return;
  if (controller_->markdown().trimmed().isEmpty()) {
    showErrorToast(this, QStringLiteral("Please enter a description"));
    return;
  }
  // The values are copied before the closing animation starts, so later changes to the fields
  // cannot alter what onConfirm_ receives.
  DamageItemData data = formData();
  // Set before closeThen(), so that a second click or Esc during the animation cannot run another
  // callback.
  closing_ = true;
  closeThen([this, data] {
    if (onConfirm_) onConfirm_(data);
  });
}

// Shared by the Cancel button, the close button, Esc and the window's own close. While a rewrite
// runs, all of them do nothing.
void DamageItemInputDialog::handleCancel() {
  if (isRewriting() || closing_) return;
  closing_ = true;
  closeThen([this] {
    if (onCancel_) onCancel_();
  });
}

// Without an animation the callback runs before this returns, otherwise it is handed to the
// animator. Callers must therefore have their state, such as closing_, set beforehand.
void DamageItemInputDialog::closeThen(std::function<void()> then) {
  if (narrow_ || !animator_) {
    then();
    return;
  }
  animator_->close(std::move(then));
}

// Ends the dialog without running either callback. The result is Rejected even after a confirm, so
// the outcome has to be taken from the callbacks and not from the result code. deleteLater() puts
// off the deletion until the event loop runs, so a callback may call this while the dialog's
// methods are still on the stack. The dialog must be allocated with new.
void DamageItemInputDialog::dismiss() {
  // Set before done(), so that a reject() from here on takes the plain QDialog route and does not
  // start a cancel.
  dismissed_ = true;
  QDialog::done(QDialog::Rejected);
  deleteLater();
}

// QDialog calls this when its window is closed. Until dismiss() has run, the request becomes a
// cancel, so onCancel_ is told and a running rewrite holds the dialog open.
void DamageItemInputDialog::reject() {
  if (dismissed_) {
    QDialog::reject();
    return;
  }
  handleCancel();
}

void DamageItemInputDialog::keyPressEvent(QKeyEvent* event) {
  // Confirming goes through click() because a disabled button ignores it, so the key obeys the
  // same lock as the mouse.
  if (handleDamageDialogKey(event, [this] { handleCancel(); }, [this] { confirm_->click(); })) return;
  // Not the dialog's default-button handling: the keypad's Enter does nothing here.
  QWidget::keyPressEvent(event);
}

// Sets the controls from the current state instead of toggling them, so it can be called at any
// time with the same result. The combo boxes, the materials field and the description editor are
// not switched here.
void DamageItemInputDialog::refreshEnabled() {
  const bool busy = isRewriting();
  name_->setEnabled(!busy);
  nameRewrite_->setEnabled(!busy);
  descriptionRewrite_->setEnabled(!busy);
  confirm_->setEnabled(!busy);
  cancel_->setEnabled(!busy);
  if (close_) close_->setEnabled(!busy);
}

// The flag is set first because refreshEnabled() asks isRewriting() for the state to apply.
void DamageItemInputDialog::setNameRewriting(bool on) {
  rewritingName_ = on;
  showRewriteBusy(nameRewrite_, on);
  refreshEnabled();
}

void DamageItemInputDialog::setDescriptionRewriting(bool on) {
  rewritingDescription_ = on;
  showRewriteBusy(descriptionRewrite_, on);
  refreshEnabled();
}

// An empty name gets its warning even when there is no rewriter; with text but no rewriter the
// click does nothing. The name is sent as typed, without trimming.
void DamageItemInputDialog::rewriteName() {
  if (isRewriting() || closing_) return;
  const QString source = name_->text();
  if (source.trimmed().isEmpty()) {
    showWarningToast(this, QStringLiteral("Please enter some text before using AI rewrite"));
    return;
  }
  if (!rewriter_) return;
  // Locks the form before the work starts, so the unlock in either handler below comes after it.
  // Both handlers must unlock, or the dialog could be neither confirmed nor cancelled.
  setNameRewriting(true);
  brenk::spawnFor(
      this, rewriter_(source),
      [this](QString rewritten) {
        name_->setText(rewritten);
        setNameRewriting(false);
      },
      [this](std::exception_ptr failure) {
        // A failure keeps the typed name and is only logged; the user sees the button return to
        // its normal icon.
        brenk::logError(QStringLiteral("Error rewriting damage item name: ") + brenk::errorText(failure));
        setNameRewriting(false);
      });
}

// Follows the same steps as rewriteName(), but takes the markdown from controller_ and sends it
// trimmed.
void DamageItemInputDialog::rewriteDescription() {
  if (isRewriting() || closing_) return;
  const QString source = controller_->markdown().trimmed();
  if (source.isEmpty()) {
    showWarningToast(this, QStringLiteral("Please enter some text before using AI rewrite"));
    return;
  }
  if (!rewriter_) return;
  setDescriptionRewriting(true);
  brenk::spawnFor(
      this, rewriter_(source),
      [this](QString rewritten) {
        // Replaces the whole description with the result, including anything typed since the
        // request was sent.
        controller_->setMarkdown(rewritten);
        setDescriptionRewriting(false);
      },
      [this](std::exception_ptr failure) {
        // The description stays as it is, and unlocking lets the user try again.
        brenk::logError(QStringLiteral("Error rewriting damage item description: ") + brenk::errorText(failure));
        setDescriptionRewriting(false);
      });
}

}  // namespace kestrova
