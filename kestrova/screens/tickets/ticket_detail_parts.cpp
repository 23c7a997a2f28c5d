/*
 * Builds the widgets that a ticket's page is assembled from: titled sections, plain and
 * placeholder texts, tiles for comments and attachments, and a combo box that paints status badges
 * in place of text. The texts and tiles read the current theme while they are built and are not
 * recoloured here afterwards; the combo box and its list entries read it at each paint. A status
 * travels through the combo box as an integer under Qt::UserRole: the constructor stores it, the
 * delegate and shownStatus() cast it back, and a choice leaves through the chosen signal.
 */
#include "kestrova/screens/tickets/ticket_detail_parts.h"

#include <QAbstractItemView>
#include <QPainter>
#include <QStyledItemDelegate>

#include "brenk_common/widgets/decoration_painter.h"
#include "brenk_common/widgets/icon_font.h"
#include "brenk_common/widgets/theme_manager.h"
#include "kestrova/screens/assessments/tender/widgets/elided_label.h"
#include "kestrova/screens/tickets/ticket_view_rules.h"
#include "kestrova/widgets/page_parts.h"
#include "kestrova/widgets/small_views.h"
#include "vorta/utils/date_labels.h"

namespace kestrova {

namespace {

constexpr int kTicketSectionSpacing = 16;
constexpr int kStatusArrowSize = 18;
// Shared by the list entries and the closed control, so a badge starts 8 px from the left edge in
// both.
constexpr int kStatusPadding = 8;
constexpr int kTicketStatusDropdownHeight = 32;
constexpr char16_t kTicketExpandGlyph = 0xE5CF;  // expand_more

char16_t ticketFileGlyph(tickets::TicketFileKind kind) {
  switch (kind) {
    case tickets::TicketFileKind::pdf: return 0xE415;       // picture_as_pdf
    case tickets::TicketFileKind::image: return 0xE3F4;     // image
    case tickets::TicketFileKind::document: return 0xE873;  // description
    case tickets::TicketFileKind::table: return 0xE265;     // table_chart
    // Leaves the switch for the generic icon below. With no default label, compilers that check
    // switches over enums can point out a kind added later.
    case tickets::TicketFileKind::other: break;
  }
  return 0xE24D;  // insert_drive_file
}

// The list entries of the status dropdown: each status as its badge.
class TicketStatusEntryDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  // Does not call the base class, so the entry's text is not drawn; the badge stands in for it.
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const auto& scheme = brenk::currentTheme().colorScheme;
    // The highlight lies under the badge, so it has to be painted first.
    if (option.state & (QStyle::State_MouseOver | QStyle::State_Selected)) {
      painter->fillRect(option.rect, ticketTextAlpha(scheme.onSurface, 20));
    }
    const auto status = static_cast<brenk::ProcessingStatus>(index.data(Qt::UserRole).toInt());
    const QSize badge = StatusBadge::badgeSize(status, option.font);
    // Centres the badge in the row. With a 20 px badge in a 30 px row spanning 0 to 29, the centre
    // is 14, and 14 - 10 + 1 puts the top at 5, which leaves 5 px above and below.
    const QRect area(option.rect.left() + kStatusPadding, option.rect.center().y() - badge.height() / 2 + 1,
                     badge.width(), badge.height());
    StatusBadge::paintBadge(*painter, area, status, option.font);
  }
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const auto status = static_cast<brenk::ProcessingStatus>(index.data(Qt::UserRole).toInt());
    const QSize badge = StatusBadge::badgeSize(status, option.font);
    return {badge.width() + 2 * kStatusPadding, badge.height() + 10};
  }
};

}  // namespace

QColor ticketTextAlpha(QColor color, int alpha) {
  color.setAlpha(alpha);
  return color;
}

// Cuts a fractional size instead of rounding it: 13.6 becomes 13.
int ticketFontSize(const brenk::TextStyle& style) { return static_cast<int>(style.fontSize); }

void addTicketSectionHeader(QVBoxLayout* column, const QString& title, QWidget* action) {
  const brenk::ThemeData& theme = brenk::currentTheme();
  auto* header = new QHBoxLayout;
  header->setContentsMargins(0, 0, 0, 0);
  header->setSpacing(8);
  QLabel* label = pageText(title.toUpper(), ticketFontSize(theme.textTheme.labelSmall), 600,
                           ticketTextAlpha(theme.colorScheme.onSurface, 140));
  // QLabel's automatic format would show a title that looks like HTML as rich text.
  label->setTextFormat(Qt::PlainText);
  label->setObjectName(QStringLiteral("ticketSectionTitle"));
  QFont font = label->font();
  font.setLetterSpacing(QFont::AbsoluteSpacing, 0.5);
  label->setFont(font);
  header->addWidget(label, 1);
  if (action) header->addWidget(action, 0, Qt::AlignVCenter);
  // The title label gets its parent widget here, when the row joins a column that is already
  // installed on a widget.
  column->addLayout(header);
}

TicketSectionPlain::TicketSectionPlain(const QString& title, QWidget* action, QWidget* parent) : QWidget(parent) {
  // Uses the title in its own case: "Files" gives ticketSection_Files although the header reads
  // FILES.
  setObjectName(QStringLiteral("ticketSection_") + title);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(kTicketSectionSpacing, kTicketSectionSpacing, kTicketSectionSpacing,
                             kTicketSectionSpacing);
  column->setSpacing(12);
  addTicketSectionHeader(column, title, action);
  content_ = new QVBoxLayout;
  content_->setSpacing(8);
  column->addLayout(content_);
}

// Same structure as TicketSectionPlain, but the 16 px go into the card's padding and the rows into
// the card's own layout, so no second layout is installed on the widget.
TicketSection::TicketSection(const QString& title, QWidget* action, QWidget* parent) : brenk::AppCard(parent) {
  setObjectName(QStringLiteral("ticketSection_") + title);
  setPadding(QMargins(kTicketSectionSpacing, kTicketSectionSpacing, kTicketSectionSpacing, kTicketSectionSpacing));
  contentLayout()->setSpacing(12);
  addTicketSectionHeader(contentLayout(), title, action);
  content_ = new QVBoxLayout;
  content_->setSpacing(8);
  contentLayout()->addLayout(content_);
}

QLabel* ticketBodyText(const QString& text, QWidget* parent) {
  const brenk::ThemeData& theme = brenk::currentTheme();
  QLabel* label = pageText(text, ticketFontSize(theme.textTheme.bodyMedium), 400, theme.colorScheme.onSurface, parent);
  label->setTextFormat(Qt::PlainText);
  label->setWordWrap(true);
  label->setTextInteractionFlags(Qt::TextSelectableByMouse);
  return label;
}

QLabel* ticketPlaceholder(const QString& text, QWidget* parent) {
  const brenk::ThemeData& theme = brenk::currentTheme();
  QLabel* label = pageText(text, ticketFontSize(theme.textTheme.bodyMedium), 400,
                           ticketTextAlpha(theme.colorScheme.onSurface, 100), parent);
  label->setTextFormat(Qt::PlainText);
  label->setObjectName(QStringLiteral("ticketPlaceholder"));
  QFont font = label->font();
  font.setItalic(true);
  label->setFont(font);
  return label;
}

// Copies what it shows out of the comment and keeps no reference to it, so a changed comment needs
// a new tile.
TicketCommentTile::TicketCommentTile(const brenk::Message& comment, QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("ticketComment_") + comment.id);
  const brenk::ThemeData& theme = brenk::currentTheme();
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(4);
  auto* header = new QHBoxLayout;
  header->setSpacing(8);
  QLabel* sender = pageText(comment.sender, ticketFontSize(theme.textTheme.labelMedium), 600, theme.colorScheme.onSurface);
  sender->setTextFormat(Qt::PlainText);
  sender->setObjectName(QStringLiteral("ticketCommentSender"));
  header->addWidget(sender);
  // The date is optional; without it the header holds the sender alone.
  if (comment.createdAt) {
    QLabel* when = pageText(vorta::formatMonthDayYear(*comment.createdAt), ticketFontSize(theme.textTheme.labelSmall),
                            400, ticketTextAlpha(theme.colorScheme.onSurface, 100));
    when->setObjectName(QStringLiteral("ticketCommentDate"));
    header->addWidget(when);
  }
  // Takes up the spare width, which keeps the date next to the sender instead of spreading the two
  // apart.
  header->addStretch(1);
  column->addLayout(header);
  QLabel* content = ticketBodyText(comment.content);
  content->setObjectName(QStringLiteral("ticketCommentContent"));
  column->addWidget(content);
}

// The icon is settled from the file name before the body runs, because the row below already draws
// glyph_.
TicketAttachmentTile::TicketAttachmentTile(const brenk::AssessmentFile& file, QWidget* parent)
    : QWidget(parent), glyph_(ticketFileGlyph(tickets::ticketFileKind(file.name))) {
  setObjectName(QStringLiteral("ticketAttachment_") + file.id);
  const brenk::ThemeData& theme = brenk::currentTheme();
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 2, 0, 2);
  row->setSpacing(8);
  row->addWidget(pageIcon(glyph_, theme.colorScheme.primary, 18));
  // A missing name and an empty one are treated alike.
  const QString name = file.name && !file.name->isEmpty() ? *file.name : QStringLiteral("Unnamed file");
  // One line, cut with an ellipsis when too long for the sidebar.
  auto* label = new ElidedLabel(name);
  label->setTextFormat(Qt::PlainText);
  label->setObjectName(QStringLiteral("ticketAttachmentName"));
  label->setToolTip(name);
  QFont font = label->font();
  font.setPixelSize(ticketFontSize(theme.textTheme.bodyMedium));
  label->setFont(font);
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, theme.colorScheme.onSurface);
  label->setPalette(palette);
  label->setMinimumWidth(1);
  // Ignored makes the layout disregard the text's full width, so a long name is elided instead of
  // widening the sidebar.
  label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  row->addWidget(label, 1);
}

TicketStatusDropdown::TicketStatusDropdown(std::optional<brenk::ProcessingStatus> status, QWidget* parent)
    : QComboBox(parent) {
  setObjectName(QStringLiteral("ticketStatusDropdown"));
  setCursor(Qt::PointingHandCursor);
  setItemDelegate(new TicketStatusEntryDelegate(this));
  for (const tickets::TicketStatusGroup& group : tickets::ticketStatusGroups()) {
    // The integer goes to Qt::UserRole, the default role for item data, where findData() and the
    // delegate look for it.
    addItem(statusBadgeStyle(group.status, brenk::currentTheme()).label, static_cast<int>(group.status));
  }
  // findData() returns -1 for a status that is not listed, so an unknown status and an absent one
  // both leave the box without a current entry.
  setCurrentIndex(status ? findData(static_cast<int>(*status)) : -1);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  // activated reports choices by the user, not calls to setCurrentIndex(), so setting the status
  // in code does not emit chosen.
  connect(this, &QComboBox::activated, this, [this](int index) {
    if (index >= 0) emit chosen(static_cast<brenk::ProcessingStatus>(itemData(index).toInt()));
  });
}

std::optional<brenk::ProcessingStatus> TicketStatusDropdown::shownStatus() const {
  if (currentIndex() < 0) return std::nullopt;
  return static_cast<brenk::ProcessingStatus>(currentData().toInt());
}

// Ignores a status that is not in the list. Otherwise the index is set first, so that receivers of
// chosen already see the new value in shownStatus(), and activated is emitted by hand because
// setCurrentIndex() does not send it.
void TicketStatusDropdown::choose(brenk::ProcessingStatus status) {
  const int index = findData(static_cast<int>(status));
  if (index < 0) return;
  setCurrentIndex(index);
  emit activated(index);
}

// Measures the widest of the listed badges, not the current one, so the control keeps its width
// when the status changes. A widest badge of 90 px gives 8 + 90 + 4 + 18 + 8 = 128 px.
QSize TicketStatusDropdown::sizeHint() const {
  int widest = 0;
  for (const tickets::TicketStatusGroup& group : tickets::ticketStatusGroups()) {
    widest = std::max(widest, StatusBadge::badgeSize(group.status, font()).width());
  }
  return {kStatusPadding + widest + 4 + kStatusArrowSize + kStatusPadding, kTicketStatusDropdownHeight};
}

void TicketStatusDropdown::paintEvent(QPaintEvent*) {
  const brenk::ThemeData& theme = brenk::currentTheme();
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // The card look, drawn inside the control so that it lines up with the badges beside it.
  brenk::BoxDecoration box = brenk::dec(theme).card();
  // A widget's painting is clipped to its own rectangle, so there is no room for an outer shadow.
  box.boxShadow.clear();
  if (!box.border) box.border = brenk::BorderSide{theme.colorScheme.outlineVariant, 1};
  // The half-pixel inset makes a 32 px high control span 0.5 to 31.5, where a 1 px pen centred on
  // the edge covers whole pixels.
  brenk::paintDecoration(painter, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), box);
  if (underMouse() || hasFocus()) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(ticketTextAlpha(theme.colorScheme.onSurface, 14));
    painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 8, 8);
  }
  // Without a current entry only the box and the arrow are drawn.
  if (const auto status = shownStatus()) {
    const QSize badge = StatusBadge::badgeSize(*status, font());
    StatusBadge::paintBadge(painter, QRect(kStatusPadding, (height() - badge.height()) / 2, badge.width(), badge.height()),
                            *status, font());
  }
  // In a control 128 px wide the arrow starts at 128 - 8 - 18 = 102, which is 4 px after a 90 px
  // badge that began at 8.
  brenk::iconFontIcon(kTicketExpandGlyph, theme.colorScheme.onSurfaceVariant, kStatusArrowSize)
      .paint(&painter, QRect(width() - kStatusPadding - kStatusArrowSize, (height() - kStatusArrowSize) / 2,
                             kStatusArrowSize, kStatusArrowSize));
}

}  // namespace kestrova
