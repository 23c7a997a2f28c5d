/*
 * Offers the choices for an issue's priority, status, type or assignees in a popover and hands the
 * pick back to an awaiting caller. An opener coroutine gives showPopover a builder, which creates
 * the matching content on the popover's host and passes it the completion callback as `done`. Each
 * content is a PickerFrame filled with PickerRow buttons. Preset, status and type rows call `done`
 * on click, while user rows only change a selection that the Done button hands over. A plain
 * nullopt stands for no pick, so clearing a value needs an engaged result.
 */
#include "vorta/widgets/issue_pickers.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "brenk_common/theme/color_utils.h"
#include "brenk_common/theme/theme_data.h"
#include "brenk_common/widgets/icon_font.h"
#include "brenk_common/widgets/progress_ring.h"
#include "brenk_common/widgets/theme_scope.h"
#include "vorta/providers/company_providers.h"
#include "vorta/utils/line_item_type_rules.h"
#include "vorta/utils/user_initials.h"
#include "vorta/widgets/issue_badges.h"
#include "vorta/widgets/popover.h"
#include "vorta/widgets/vorta_colors.h"
#include "vorta/widgets/vorta_glyphs.h"

namespace vorta {

namespace {

const brenk::ColorScheme& schemeOf(const QWidget* widget) { return brenk::themeFor(widget).colorScheme; }

// Height of a row without a subtitle; sizeHint adds 12 for the second line, so user rows with an
// email are 48 high.
constexpr int kPickerRowHeight = 36;
// Width of the box the leading painter gets. Titles start at x = 12 + 28 + 8 = 48 after it, or at
// 12 when there is no painter.
constexpr int kPickerLeading = 28;

PickerRow::LeadingPainter dot(const QColor& fill, std::optional<QColor> ring = std::nullopt) {
  return [fill, ring](QPainter& p, const QRect& box) {
    // QRect::center() rounds down to whole pixels: for the box (12, 0, 28, 36) it is (25, 17), so
    // the circle covers x 20.5 to 30.5 and y 12.5 to 22.5.
    const QRectF circle(box.center().x() - 5 + 0.5, box.center().y() - 5 + 0.5, 10, 10);
    p.setBrush(fill);
    p.setPen(ring ? QPen(*ring, 1.5) : Qt::NoPen);
    // A pen is centred on the outline, so a ringed circle shrinks by half of the 1.5 pen width to
    // keep the outer size of one without a ring.
    p.drawEllipse(ring ? circle.adjusted(0.75, 0.75, -0.75, -0.75) : circle);
  };
}

PickerRow::LeadingPainter icon(char16_t glyph, const QColor& color, int size = 16) {
  return [glyph, color, size](QPainter& p, const QRect& box) {
    brenk::iconFontIcon(glyph, color, size)
        .paint(&p, QRect(box.center().x() - size / 2, box.center().y() - size / 2, size, size));
  };
}

}  // namespace

// ---- PickerRow

PickerRow::PickerRow(const QString& title, LeadingPainter leading, QWidget* parent)
    : QAbstractButton(parent), leading_(std::move(leading)) {
  setText(title);
  setAccessibleName(title);
  // Makes Qt repaint the row when the pointer enters or leaves, which the underMouse() branch of
  // paintEvent relies on.
  setAttribute(Qt::WA_Hover);
  setCursor(Qt::PointingHandCursor);
  // The fixed vertical policy holds the row at sizeHint's height, so spare room goes to the
  // stretch at the end of the list.
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void PickerRow::setSelected(bool selected) {
  selected_ = selected;
  update();
}

// A glyph of 0 means no trailing icon; any other takes the place of the check a selected row would
// show.
void PickerRow::setTrailing(char16_t glyph, const QColor& color) {
  trailing_ = glyph;
  trailingColor_ = color;
  update();
}

// Takes ownership: the previous widget is deleted and the new one becomes a child of the row. Null
// just removes the old one.
void PickerRow::setTrailingWidget(QWidget* widget) {
  delete trailingWidget_;
  trailingWidget_ = widget;
  if (widget) {
    widget->setParent(this);
    // Clicks on the widget go through to the row, which stays one button over its whole width.
    widget->setAttribute(Qt::WA_TransparentForMouseEvents);
    // A child added to a row that is already on screen stays hidden until it is shown explicitly.
    widget->show();
  }
  placeTrailingWidget();
  update();
}

void PickerRow::resizeEvent(QResizeEvent* event) {
  QAbstractButton::resizeEvent(event);
  placeTrailingWidget();
}

// The position counts from the right edge, so it must be worked out again on each resize: 12
// margin, 18 for the icon, 4 gap, then the widget. In a row 320 wide, a widget 40 wide goes to x =
// 320 - 34 - 40 = 246.
void PickerRow::placeTrailingWidget() {
  if (!trailingWidget_) return;
  const QSize size = trailingWidget_->sizeHint();
  trailingWidget_->setGeometry(width() - 12 - 18 - 4 - size.width(), (height() - size.height()) / 2, size.width(),
                               size.height());
}

QSize PickerRow::sizeHint() const { return QSize(200, subtitle_.isEmpty() ? kPickerRowHeight : kPickerRowHeight + 12); }

void PickerRow::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const brenk::ColorScheme& scheme = schemeOf(this);
  // Selection wins over hover, so a selected row keeps its background under the pointer.
  if (selected_) {
    p.fillRect(rect(), withAlpha255(scheme.primary, 30));
  } else if (underMouse()) {
    p.fillRect(rect(), withAlpha255(scheme.onSurface, 14));
  }
  int x = 12;
  if (leading_) {
    leading_(p, QRect(x, 0, kPickerLeading, height()));
    x += kPickerLeading + 8;
  }
  // The title ends 6 before the trailing widget or the icon slot. The slot stays free even when no
  // icon is drawn, so selecting a row doesn't move the cut: in a row 240 wide with a leading box,
  // 204 - 48 = 156 remain for the title.
  const int right = trailingWidget_ ? trailingWidget_->x() - 6 : width() - 12 - 18 - 6;
  QFont title = font();
  title.setPixelSize(14);
  p.setFont(title);
  p.setPen(titleColor_.isValid() ? titleColor_ : scheme.onSurface);
  const QFontMetrics metrics(title);
  if (subtitle_.isEmpty()) {
    p.drawText(QRect(x, 0, right - x, height()), Qt::AlignVCenter | Qt::AlignLeft,
               metrics.elidedText(text(), Qt::ElideRight, right - x));
  } else {
    // In a row 48 high the title sits at the bottom of y 4 to 28 and the subtitle at the top of y
    // 26 to 46, which keeps the two lines close together.
    p.drawText(QRect(x, 4, right - x, height() / 2), Qt::AlignBottom | Qt::AlignLeft,
               metrics.elidedText(text(), Qt::ElideRight, right - x));
    QFont small = font();
    small.setPixelSize(11);
    p.setFont(small);
    p.setPen(withAlpha255(scheme.onSurface, 140));
    p.drawText(QRect(x, height() / 2 + 2, right - x, height() / 2 - 4), Qt::AlignTop | Qt::AlignLeft,
               QFontMetrics(small).elidedText(subtitle_, Qt::ElideRight, right - x));
  }
  if (trailing_) {
    brenk::iconFontIcon(trailing_, trailingColor_, 18).paint(&p, QRect(width() - 12 - 18, (height() - 18) / 2, 18, 18));
  } else if (selected_) {
    brenk::iconFontIcon(glyphs::check, scheme.primary, 16).paint(&p, QRect(width() - 12 - 16, (height() - 16) / 2, 16, 16));
  }
}

// ---- PickerFrame

PickerFrame::PickerFrame(const QString& header, QWidget* parent) : QWidget(parent) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  headerRow_ = new QVBoxLayout();
  headerRow_->setContentsMargins(12, 6, 8, 6);
  header_ = new QLabel(header, this);
  header_->setObjectName(QStringLiteral("picker_header"));
  QFont font = header_->font();
  font.setPixelSize(12);
  font.setWeight(QFont::DemiBold);
  font.setLetterSpacing(QFont::AbsoluteSpacing, 0.3);
  header_->setFont(font);
  // The theme is looked up through the parent, and the colour is fixed into the style sheet here,
  // at construction.
  header_->setStyleSheet(QStringLiteral("color: %1;").arg(withAlpha255(schemeOf(parent).onSurface, 160).name(QColor::HexArgb)));
  headerRow_->addWidget(header_);
  column->addLayout(headerRow_);
  addDivider(column);
  body_ = new QVBoxLayout();
  body_->setContentsMargins(0, 0, 0, 0);
  body_->setSpacing(0);
  // Only the rows scroll. body_ holds the scroll area and whatever a subclass adds below it, which
  // is how the user picker's buttons stay in view.
  auto* scroll = new QScrollArea(this);
  scroll->setObjectName(QStringLiteral("picker_rows"));
  scroll->setFrameShape(QFrame::NoFrame);
  // Lets a short list fill the viewport, so rows get the full width and the closing stretch has
  // room to keep them at the top.
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
  auto* list = new QWidget(scroll);
  rows_ = new QVBoxLayout(list);
  rows_->setContentsMargins(0, 0, 0, 0);
  rows_->setSpacing(0);
  scroll->setWidget(list);
  body_->addWidget(scroll, 1);
  column->addLayout(body_, 1);
}

// The divider starts as a child of the frame, but adding it to a layout moves it to the widget
// that layout belongs to. One added to the preset column is therefore hidden together with the
// preset page.
QWidget* PickerFrame::addDivider(QVBoxLayout* into) {
  auto* divider = new QFrame(this);
  divider->setFixedHeight(1);
  divider->setStyleSheet(QStringLiteral("background: %1;").arg(brenk::themeFor(parentWidget()).dividerColor.name(QColor::HexArgb)));
  into->addWidget(divider);
  return divider;
}

// ---- Priority

PriorityPickerContent::PriorityPickerContent(std::optional<QString> current,
                                             std::function<void(std::optional<PriorityPickerResult>)> done,
                                             QWidget* parent)
    : PickerFrame(QStringLiteral("Set Priority"), parent), done_(std::move(done)) {
  setObjectName(QStringLiteral("priority_picker"));
  const brenk::ColorScheme& scheme = schemeOf(parent);
  // Presets match in any case: "high" becomes "HIGH" and marks that row, while "P0" matches none
  // and counts as custom text. Without a current priority the string is empty and no row is
  // marked.
  const QString upper = current ? current->toUpper() : QString();
  const QStringList presetNames{QStringLiteral("LOW"), QStringLiteral("MEDIUM"), QStringLiteral("HIGH")};
  const bool isPreset = presetNames.contains(upper);

  modes_ = new QStackedWidget(this);
  // Presets.
  auto* presets = new QWidget(modes_);
  auto* presetColumn = new QVBoxLayout(presets);
  presetColumn->setContentsMargins(0, 0, 0, 0);
  presetColumn->setSpacing(0);
  for (const QString& preset : presetNames) {
    const BadgeColors colors = PriorityBadge::colorsFor(parent, preset);
    auto* row = new PickerRow(PriorityBadge::labelFor(preset), dot(colors.background, withAlpha255(colors.text, 120)), presets);
    row->setObjectName(QStringLiteral("priority_option_") + preset);
    row->setSelected(upper == preset);
    connect(row, &QAbstractButton::clicked, this, [this, preset] { done_(PriorityPickerResult{preset}); });
    presetColumn->addWidget(row);
    presets_.append(row);
  }
  addDivider(presetColumn);
  auto* custom = new PickerRow(QStringLiteral("Custom\u2026"), icon(glyphs::editOutlined, withAlpha255(scheme.onSurface, 160)), presets);
  custom->setObjectName(QStringLiteral("priority_option_custom"));
  connect(custom, &QAbstractButton::clicked, this, [this] { showCustom(true); });
  presetColumn->addWidget(custom);
  if (current) {
    addDivider(presetColumn);
    auto* clear = new PickerRow(QStringLiteral("Clear"), icon(glyphs::close, withAlpha255(scheme.onSurface, 120)), presets);
    clear->setObjectName(QStringLiteral("priority_option_clear"));
    clear->setTitleColor(withAlpha255(scheme.onSurface, 150));
    // An engaged result that holds nullopt asks for the priority to be removed; a plain nullopt
    // would read as no pick.
    connect(clear, &QAbstractButton::clicked, this, [this] { done_(PriorityPickerResult{std::nullopt}); });
    presetColumn->addWidget(clear);
  }
  presetColumn->addStretch(1);
  // The presets must be added before the input page: customMode and showCustom take index 0 for
  // the presets and 1 for the input.
  modes_->addWidget(presets);

  // Custom input.
  auto* input = new QWidget(modes_);
  auto* inputColumn = new QVBoxLayout(input);
  inputColumn->setContentsMargins(12, 10, 12, 8);
  inputColumn->setSpacing(8);
  field_ = new QLineEdit(input);
  field_->setObjectName(QStringLiteral("priority_custom_field"));
  field_->setPlaceholderText(QStringLiteral("e.g. P0, Critical"));
  // Only custom text is offered for editing: "P0" is filled in, "HIGH" leaves the field empty.
  field_->setText(current && !isPreset ? *current : QString());
  inputColumn->addWidget(field_);
  auto* buttons = new QHBoxLayout();
  buttons->addStretch(1);
  auto* cancel = new QPushButton(QStringLiteral("Cancel"), input);
  cancel->setObjectName(QStringLiteral("priority_custom_cancel"));
  cancel->setProperty("buttonKind", QStringLiteral("text"));
  connect(cancel, &QPushButton::clicked, this, [this] { showCustom(false); });
  buttons->addWidget(cancel);
  save_ = new QPushButton(QStringLiteral("Save"), input);
  save_->setObjectName(QStringLiteral("priority_custom_save"));
  save_->setDefault(true);
  connect(save_, &QPushButton::clicked, this, &PriorityPickerContent::saveCustom);
  buttons->addWidget(save_);
  inputColumn->addLayout(buttons);
  inputColumn->addStretch(1);
  modes_->addWidget(input);
  auto refreshSave = [this] { save_->setEnabled(!field_->text().trimmed().isEmpty()); };
  connect(field_, &QLineEdit::textChanged, this, refreshSave);
  connect(field_, &QLineEdit::returnPressed, this, &PriorityPickerContent::saveCustom);
  // The field got its text before textChanged was connected, so the initial state of Save has to
  // be set by hand.
  refreshSave();

  rows()->addWidget(modes_);
}

bool PriorityPickerContent::customMode() const { return modes_->currentIndex() == 1; }

// Going back to the presets leaves the typed text in the field, where it is found again when the
// input reopens.
void PriorityPickerContent::showCustom(bool custom) {
  modes_->setCurrentIndex(custom ? 1 : 0);
  if (custom) field_->setFocus();
}

// Return in the field leads here whatever the state of the Save button, so blank text has to be
// turned away again.
void PriorityPickerContent::saveCustom() {
  const QString text = field_->text().trimmed();
  if (text.isEmpty()) return;
  done_(PriorityPickerResult{text});
}

// ---- Status

const QList<brenk::ProcessingStatus>& StatusPickerContent::offered() {
  using S = brenk::ProcessingStatus;
  // The order here is the order of the rows. The list is static, so the returned reference
  // outlives the pickers.
  static const QList<S> statuses{S::backlog,     S::notStarted, S::todayActive, S::inProgress, S::underReview,
                                 S::succeeded,   S::cancelled,  S::rejected,    S::archived};
  return statuses;
}

StatusPickerContent::StatusPickerContent(std::optional<brenk::ProcessingStatus> current,
                                         std::function<void(std::optional<brenk::ProcessingStatus>)> done,
                                         QWidget* parent)
    : PickerFrame(QStringLiteral("Set Status"), parent) {
  setObjectName(QStringLiteral("status_picker"));
  for (brenk::ProcessingStatus status : offered()) {
    auto* row = new PickerRow(StatusBadge::labelFor(status), dot(StatusBadge::colorsFor(parent, status).text), this);
    row->setObjectName(QStringLiteral("status_option_") + brenk::toWire(status));
    // An unset status, or one outside the offered list, leaves all rows unmarked.
    row->setSelected(current == status);
    connect(row, &QAbstractButton::clicked, this, [done, status] { done(status); });
    rows()->addWidget(row);
  }
  rows()->addStretch(1);
}

// ---- Type

QList<brenk::LineItemType> TypePickerContent::offered(brenk::LineItemType current,
                                                      std::optional<brenk::LineItemType> parent) {
  // The current type is appended when the rules for the parent don't list it, so it always has a
  // row to be marked: if the rules give A and B and the item is a C, the rows are A, B, C. The
  // append changes this local copy only.
  QList<brenk::LineItemType> types = LineItemTypeRules::childrenFor(parent);
  if (!types.contains(current)) types.append(current);
  return types;
}

// `parent` is the type of the parent item, which decides the choices; `parent_` is the Qt parent.
TypePickerContent::TypePickerContent(brenk::LineItemType current, std::optional<brenk::LineItemType> parent,
                                     std::function<void(std::optional<brenk::LineItemType>)> done, QWidget* parent_)
    : PickerFrame(QStringLiteral("Change Type"), parent_) {
  setObjectName(QStringLiteral("type_picker"));
  for (brenk::LineItemType type : offered(current, parent)) {
    const QString wire = brenk::toWire(type);
    auto* row = new PickerRow(brenk::lineItemTypeLabel(type), icon(IssueTypeStyle::iconFor(wire), IssueTypeStyle::colorFor(wire)), this);
    row->setObjectName(QStringLiteral("type_picker_option_") + wire);
    row->setSelected(type == current);
    connect(row, &QAbstractButton::clicked, this, [done, type] { done(type); });
    rows()->addWidget(row);
  }
  rows()->addStretch(1);
}

// ---- Users

UserPickerContent::UserPickerContent(QList<brenk::User> selected, std::function<void(std::optional<PickedUsers>)> done,
                                     QWidget* parent)
    : PickerFrame(QStringLiteral("Assign to"), parent), done_(std::move(done)) {
  setObjectName(QStringLiteral("user_picker"));
  // order_ keeps the ids in the order of picking and selected_ the user for each id; the two must
  // hold the same ids. A repeated user is taken once: a, b, a gives the order a, b.
  for (const brenk::User& user : selected) {
    if (selected_.contains(user.id)) continue;
    order_.append(user.id);
    selected_.insert(user.id, user);
  }
  // "Clear" at the end of the header line, only while something is selected.
  auto* headerLine = new QHBoxLayout();
  headerLine->setContentsMargins(0, 0, 0, 0);
  // A widget belongs to one layout at a time, so the label leaves the column before it joins the
  // line. Its stretch of 1 then pushes Clear to the right.
  headerRow()->removeWidget(headerLabel());
  headerLine->addWidget(headerLabel(), 1);
  clear_ = new QPushButton(QStringLiteral("Clear"), this);
  clear_->setObjectName(QStringLiteral("user_picker_clear"));
  clear_->setProperty("buttonKind", QStringLiteral("text"));
  connect(clear_, &QPushButton::clicked, this, &UserPickerContent::clearAll);
  headerLine->addWidget(clear_);
  headerRow()->addLayout(headerLine);

  auto* footer = new QHBoxLayout();
  footer->setContentsMargins(12, 6, 12, 8);
  footer->addStretch(1);
  auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
  cancel->setObjectName(QStringLiteral("user_picker_cancel"));
  cancel->setProperty("buttonKind", QStringLiteral("text"));
  // Cancel gives nullopt, while Done with nobody picked gives an engaged, empty list, so the
  // caller can tell "no change" from "assign nobody".
  connect(cancel, &QPushButton::clicked, this, [this] { done_(std::nullopt); });
  footer->addWidget(cancel);
  auto* apply = new QPushButton(QStringLiteral("Done"), this);
  apply->setObjectName(QStringLiteral("user_picker_done"));
  apply->setDefault(true);
  connect(apply, &QPushButton::clicked, this, [this] { done_(PickedUsers{selection()}); });
  footer->addWidget(apply);
  addDivider(body());
  body()->addLayout(footer);
  // Comes after clear_ is created, because rebuild sets its visibility.
  rebuild();
}

// Either name may be missing: with only a last name the joined text is " Lee", trimmed to "Lee".
// Without names the email is used, then a fixed text, so such a user still gets a title.
QString UserPickerContent::displayName(const brenk::User& user) {
  const QString name = (user.firstName.value_or(QString()) + QLatin1Char(' ') + user.lastName.value_or(QString())).trimmed();
  if (!name.isEmpty()) return name;
  if (user.email && !user.email->isEmpty()) return *user.email;
  return QStringLiteral("Unnamed user");
}

void UserPickerContent::watchCompanyUsers(brenk::ProviderContainer& container) {
  using Users = QList<std::shared_ptr<brenk::User>>;
  // Each state of the provider is turned into the same state over plain users and goes through
  // setOffered, so a live list and a fixed one share one path. The subscription is kept in a
  // member for as long as the picker needs updates.
  companyUsers_ = container.listen(
      companyUsersProvider, this,
      [this](const brenk::AsyncValue<Users>& users) {
        if (users.isLoading()) {
          setOffered(brenk::AsyncValue<QList<brenk::User>>::loading());
        } else if (users.hasError()) {
          setOffered(brenk::AsyncValue<QList<brenk::User>>::error(users.error()));
        } else {
          QList<brenk::User> plain;
          for (const std::shared_ptr<brenk::User>& user : users.value()) {
            // The picker keeps its own copies, and null entries are dropped before a row could be
            // built from them.
            if (user) plain.append(*user);
          }
          setOffered(brenk::AsyncValue<QList<brenk::User>>::data(plain));
        }
      },
      true);
}

// The selection is left alone when the list changes. A picked user who isn't in the new list has
// no row, yet is still part of what Done hands over.
void UserPickerContent::setOffered(const brenk::AsyncValue<QList<brenk::User>>& users) {
  offered_ = users;
  rebuild();
}

// Gives the users in the order they were picked, not in the order of the rows.
QList<brenk::User> UserPickerContent::selection() const {
  QList<brenk::User> out;
  for (const QString& id : order_) out.append(selected_.value(id));
  return out;
}

// Someone picked again goes to the end: starting from a, b, two clicks on a give b, a. The rows
// are then rebuilt to show the new boxes.
void UserPickerContent::toggle(const brenk::User& user) {
  if (selected_.contains(user.id)) {
    selected_.remove(user.id);
    order_.removeAll(user.id);
  } else {
    selected_.insert(user.id, user);
    order_.append(user.id);
  }
  rebuild();
}

void UserPickerContent::clearAll() {
  selected_.clear();
  order_.clear();
  rebuild();
}

void UserPickerContent::rebuild() {
  clear_->setVisible(!order_.isEmpty());
  // takeAt also returns the spacings and the stretch, which have no widget. Deleting an item frees
  // only the layout's entry, so a row's widget has to be disposed of separately.
  while (QLayoutItem* item = rows()->takeAt(0)) {
    if (QWidget* widget = item->widget()) {
      // A row may be the one whose click led here: it goes on the next turn.
      widget->hide();
      widget->deleteLater();
    }
    delete item;
  }
  const brenk::ColorScheme& scheme = schemeOf(parentWidget());
  auto note = [this](const QString& text, const QColor& color, const QString& key) {
    auto* label = new QLabel(text, rows()->parentWidget());
    label->setObjectName(key);
    label->setWordWrap(true);
    label->setContentsMargins(12, 10, 12, 10);
    QFont font = label->font();
    font.setPixelSize(12);
    label->setFont(font);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(color.name(QColor::HexArgb)));
    rows()->addWidget(label);
  };
  // The value is read only after loading and error are ruled out, so an empty list here really
  // means that there are no users to offer.
  if (offered_.isLoading()) {
    auto* ring = new brenk::ProgressRing(24, 2.5, scheme.primary, rows()->parentWidget());
    ring->setObjectName(QStringLiteral("user_picker_loading"));
    rows()->addSpacing(16);
    rows()->addWidget(ring, 0, Qt::AlignHCenter);
    rows()->addSpacing(16);
  } else if (offered_.hasError()) {
    note(QStringLiteral("Failed to load users: ") + offered_.errorText(), scheme.error, QStringLiteral("user_picker_error"));
  } else if (offered_.value().isEmpty()) {
    note(QStringLiteral("No users in your company yet. Invite users from Settings \u2192 Users."), withAlpha255(scheme.onSurface, 140),
         QStringLiteral("user_picker_empty"));
  } else {
    for (const brenk::User& user : offered_.value()) {
      const QString initials = nameInitials(user.firstName.value_or(QString()), user.lastName.value_or(QString()));
      const QColor fill = scheme.primaryContainer;
      const QColor ink = scheme.onPrimaryContainer;
      auto* row = new PickerRow(displayName(user),
                                [initials, fill, ink, this](QPainter& p, const QRect& box) {
                                  const QRectF circle(box.center().x() - 14, box.center().y() - 14, 28, 28);
                                  p.setPen(Qt::NoPen);
                                  p.setBrush(fill);
                                  p.drawEllipse(circle);
                                  // `this` is the picker, not the row, so the initials take the
                                  // picker's font. The rows are its descendants and don't outlive
                                  // it.
                                  QFont font = this->font();
                                  font.setPixelSize(11);
                                  font.setWeight(QFont::DemiBold);
                                  p.setFont(font);
                                  p.setPen(ink);
                                  p.drawText(circle, Qt::AlignCenter, initials);
                                },
                                rows()->parentWidget());
      row->setObjectName(QStringLiteral("user_option_") + user.id);
      if (user.email && !user.email->isEmpty()) row->setSubtitle(*user.email);
      const bool picked = selected_.contains(user.id);
      // Picked users are marked by the box alone; the row isn't set selected, so its background
      // stays plain.
      row->setTrailing(picked ? glyphs::checkBox : glyphs::checkBoxOutlineBlank,
                       picked ? scheme.primary : withAlpha255(scheme.onSurface, 120));
      // The handler holds its own copy of the user, so a click doesn't depend on offered_ still
      // having that entry.
      connect(row, &QAbstractButton::clicked, this, [this, user] { toggle(user); });
      rows()->addWidget(row);
    }
  }
  rows()->addStretch(1);
}

// ---- Openers
// Each builder is a named local: a temporary inside the awaited expression is destroyed twice
// by the compiler this is built with.

QCoro::Task<std::optional<PriorityPickerResult>> showPriorityPicker(QWidget* anchor, std::optional<QString> current) {
  // `current` is copied into the builder, and `complete` becomes the content's `done`: what a row
  // passes to it is the result awaited below.
  std::function<QWidget*(QWidget*, brenk::OverlayComplete<PriorityPickerResult>)> builder =
      [current](QWidget* host, brenk::OverlayComplete<PriorityPickerResult> complete) -> QWidget* {
    return new PriorityPickerContent(current, complete, host);
  };
  auto result = co_await showPopover<PriorityPickerResult>(anchor, std::move(builder), 240, 420);
  co_return result;
}

QCoro::Task<std::optional<brenk::ProcessingStatus>> showStatusPicker(QWidget* anchor,
                                                                    std::optional<brenk::ProcessingStatus> current) {
  std::function<QWidget*(QWidget*, brenk::OverlayComplete<brenk::ProcessingStatus>)> builder =
      [current](QWidget* host, brenk::OverlayComplete<brenk::ProcessingStatus> complete) -> QWidget* {
    return new StatusPickerContent(current, complete, host);
  };
  // This picker has no row for clearing, so a nullopt result can only mean that no status was
  // picked.
  auto result = co_await showPopover<brenk::ProcessingStatus>(anchor, std::move(builder), 220, 400);
  co_return result;
}

QCoro::Task<std::optional<brenk::LineItemType>> showTypePicker(QWidget* anchor, brenk::LineItemType current,
                                                              std::optional<brenk::LineItemType> parent) {
  std::function<QWidget*(QWidget*, brenk::OverlayComplete<brenk::LineItemType>)> builder =
      [current, parent](QWidget* host, brenk::OverlayComplete<brenk::LineItemType> complete) -> QWidget* {
    return new TypePickerContent(current, parent, complete, host);
  };
  auto result = co_await showPopover<brenk::LineItemType>(anchor, std::move(builder), 220, 400);
  co_return result;
}

// `container` is held by reference, in the builder too, so the caller must keep it alive while the
// picker is open.
QCoro::Task<std::optional<PickedUsers>> showUserPicker(QWidget* anchor, brenk::ProviderContainer& container,
                                                       QList<brenk::User> selected,
                                                       std::optional<QList<brenk::User>> users) {
  std::function<QWidget*(QWidget*, brenk::OverlayComplete<PickedUsers>)> builder =
      [selected, users, &container](QWidget* host, brenk::OverlayComplete<PickedUsers> complete) -> QWidget* {
    auto* content = new UserPickerContent(selected, complete, host);
    // A given list is used as it is, even an empty one, which shows the "No users" note; only
    // nullopt subscribes to the company's users.
    if (users) {
      content->setOffered(brenk::AsyncValue<QList<brenk::User>>::data(*users));
    } else {
      content->watchCompanyUsers(container);
    }
    return content;
  };
  auto result = co_await showPopover<PickedUsers>(anchor, std::move(builder), 320, 440);
  co_return result;
}

}  // namespace vorta
