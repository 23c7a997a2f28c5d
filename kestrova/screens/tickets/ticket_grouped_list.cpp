/*
 * Turns a list of tickets into a scrolling column of group panels, each holding one card per
 * ticket. The list widget asks the view rules for the groups, builds a panel for each and passes
 * the selected id and the tap callback down to the cards. A tapped card hands its own ticket to
 * that callback. Everything is built once in the constructors, so a changed ticket or selection
 * needs a new list.
 */
#include "kestrova/screens/tickets/ticket_grouped_list.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "brenk_common/models/assessment.h"
#include "brenk_common/theme/color_utils.h"
#include "brenk_common/widgets/decoration_painter.h"
#include "brenk_common/widgets/flow_layout.h"
#include "brenk_common/widgets/theme_manager.h"
#include "kestrova/screens/tickets/ticket_badges.h"
#include "kestrova/screens/tickets/ticket_view_rules.h"
#include "kestrova/services/models/bug_metadata.h"
#include "kestrova/widgets/page_parts.h"
#include "kestrova/widgets/small_views.h"
#include "vorta/utils/date_labels.h"

namespace kestrova {

namespace {

constexpr char16_t kTicketAttachGlyph = 0xE226;   // attach_file
constexpr char16_t kTicketCommentGlyph = 0xE0B9;  // comment
constexpr char16_t kTicketUpdateGlyph = 0xE923;   // update

// Ticket text is forced to plain text so that markup typed into a ticket appears literally. With
// more than one line allowed, the label wraps and its height is capped: two lines at a spacing of
// 18 px give 36 px, and the rest is cut off without an ellipsis. A single-line label neither wraps
// nor gets a cap.
QLabel* plainTicketText(const QString& text, int pixelSize, int weight, const QColor& color, int maxLines) {
  QLabel* label = pageText(text, pixelSize, weight, color);
  label->setTextFormat(Qt::PlainText);
  label->setWordWrap(maxLines > 1);
  if (maxLines > 1) {
    const QFontMetrics metrics(label->font());
    label->setMaximumHeight(metrics.lineSpacing() * maxLines);
  }
  return label;
}

// The chip is created without a parent, so the caller must add it to a layout, which then takes
// care of ownership.
QWidget* metaChip(char16_t glyph, const QString& text, const QColor& color) {
  auto* chip = new QWidget;
  auto* row = new QHBoxLayout(chip);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(4);
  row->addWidget(pageIcon(glyph, color, 12));
  QLabel* label = plainTicketText(text, 11, 400, color, 1);
  label->setObjectName(QStringLiteral("ticketMetaChip"));
  row->addWidget(label);
  return chip;
}

// The chips at the left wrap onto further lines when space is short, while the due date keeps its
// place at the right, level with the first line. Details that are absent, and counts of zero, get
// no chip, so the row can be empty.
QWidget* ticketMetaRow(const brenk::LineItem& ticket, const QColor& color) {
  auto* row = new QWidget;
  auto* line = new QHBoxLayout(row);
  line->setContentsMargins(0, 0, 0, 0);
  line->setSpacing(8);
  auto* chips = new QWidget(row);
  auto* flow = new brenk::FlowLayout(10, 4, chips);
  flow->setContentsMargins(0, 0, 0, 0);
  if (ticket.relatedAssessment) {
    // An assessment without a name is shown by its id, so the link stays visible.
    const QString name = ticket.relatedAssessment->name.value_or(ticket.relatedAssessment->id);
    flow->addWidget(metaChip(PageGlyph::assignment, name, color));
  }
  if (!ticket.attachments.isEmpty()) {
    flow->addWidget(metaChip(kTicketAttachGlyph, QString::number(ticket.attachments.size()), color));
  }
  if (!ticket.messages.isEmpty()) {
    flow->addWidget(metaChip(kTicketCommentGlyph, QString::number(ticket.messages.size()), color));
  }
  if (ticket.updatedAt) {
    flow->addWidget(
        metaChip(kTicketUpdateGlyph, QStringLiteral("Updated ") + vorta::formatMonthDay(*ticket.updatedAt), color));
  }
  line->addWidget(chips, 1);
  if (ticket.timeEnd) {
    QWidget* due = metaChip(PageGlyph::schedule, vorta::formatMonthDay(*ticket.timeEnd), color);
    due->setObjectName(QStringLiteral("ticketDueDate"));
    line->addWidget(due, 0, Qt::AlignTop);
  }
  return row;
}

// A group's panel: surface-container-low with an outline-variant border and large corners.
class TicketGroupPanel : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  // The colours are read at each paint, so a repaint after a theme change picks up the new ones.
  // The half-pixel inset puts the edges on pixel centres: a panel 200 px wide is outlined from 0.5
  // to 199.5, which keeps a 1 px line centred there sharp and inside the widget. The plain surface
  // colour stands in when the theme has no valid container colour.
  void paintEvent(QPaintEvent*) override {
    const auto& scheme = brenk::currentTheme().colorScheme;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    brenk::BoxDecoration box;
    box.color = scheme.surfaceContainerLow.isValid() ? scheme.surfaceContainerLow : scheme.surface;
    box.borderRadius = brenk::BorderRadius::circular(16);
    box.border = brenk::BorderSide{scheme.outlineVariant, 1};
    brenk::paintDecoration(painter, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), box);
  }
};

// The object name uses the group's label as it is, while the visible title is upper-cased, so a
// lookup by name must use the original case.
QWidget* groupSection(const tickets::TicketGroup& group, const std::optional<QString>& selectedId, const TicketTap& onTap) {
  const auto& scheme = brenk::currentTheme().colorScheme;
  auto* panel = new TicketGroupPanel;
  panel->setObjectName(QStringLiteral("ticketGroup_") + group.label);
  auto* column = new QVBoxLayout(panel);
  column->setContentsMargins(12, 12, 12, 12);
  column->setSpacing(8);
  auto* header = new QHBoxLayout;
  QLabel* title = pageText(group.label.toUpper(), 11, 700, scheme.onSurfaceVariant);
  QFont titleFont = title->font();
  titleFont.setLetterSpacing(QFont::AbsoluteSpacing, 0.7);
  title->setFont(titleFont);
  title->setObjectName(QStringLiteral("ticketGroupTitle"));
  header->addWidget(title);
  header->addStretch(1);
  auto* count = new TicketTintedChip(
      0, QString::number(group.tickets.size()), [](const brenk::ThemeData& theme) { return theme.colorScheme.primary; },
      {0.08, 0.18, 999, 11, 700});
  count->setObjectName(QStringLiteral("ticketGroupCount"));
  header->addWidget(count);
  column->addLayout(header);
  for (const auto& ticket : group.tickets) {
    // A card is selected only when an id is given and matches; with no selected id the comparison
    // is skipped and no card is marked.
    column->addWidget(new TicketListItem(ticket, selectedId && *selectedId == ticket->id, onTap));
  }
  return panel;
}

}  // namespace

// The ticket parameter is moved into ticket_ first, so the body must read ticket_; the parameter
// is empty by then. The card shares ownership, which keeps the ticket alive for a later tap even
// if the source list is dropped.
TicketListItem::TicketListItem(std::shared_ptr<brenk::LineItem> ticket, bool selected, TicketTap onTap, QWidget* parent)
    : brenk::AppCard(parent), ticket_(std::move(ticket)) {
  setObjectName(QStringLiteral("ticketRow_") + ticket_->id);
  setInteractive(true);
  setSelected(selected);
  setPadding(QMargins(14, 12, 14, 12));
  const auto& scheme = brenk::currentTheme().colorScheme;
  // The description is used twice: parse takes the severity from it for the pill, and stripMeta
  // gives the text to display. If nothing remains after stripping, the description label is left
  // out.
  const BugMetadata meta = BugMetadata::parse(ticket_->description);
  const QString description = BugMetadata::stripMeta(ticket_->description);

  auto* badges = new QHBoxLayout;
  badges->setSpacing(6);
  // A ticket without a type gets the "TASK" badge, so this badge is present on every card.
  badges->addWidget(makeTicketTypeBadge(ticket_->lineItemType.value_or(QStringLiteral("TASK"))));
  if (meta.severity && !meta.severity->isEmpty()) badges->addWidget(makeTicketSeverityPill(*meta.severity));
  badges->addStretch(1);
  badges->addWidget(new StatusBadge(tickets::ticketStatus(*ticket_)));
  contentLayout()->setSpacing(6);
  contentLayout()->addLayout(badges);
  QLabel* title = plainTicketText(ticket_->name.value_or(QStringLiteral("Untitled")), 15, 600, scheme.onSurface, 2);
  title->setObjectName(QStringLiteral("ticketTitle"));
  contentLayout()->addWidget(title);
  if (!description.isEmpty()) {
    // withAlpha is given a fraction, so 180 of 255 is about 71% opacity; the fainter details row
    // below uses 140, about 55%.
    QLabel* text = plainTicketText(description, 12, 400, brenk::theme::withAlpha(scheme.onSurface, 180 / 255.0), 2);
    text->setObjectName(QStringLiteral("ticketDescription"));
    contentLayout()->addWidget(text);
  }
  contentLayout()->addWidget(ticketMetaRow(*ticket_, brenk::theme::withAlpha(scheme.onSurface, 140 / 255.0)));
  // The callback is moved into the connection, which lives as long as the card. An empty callback
  // is allowed and makes a tap do nothing here.
  connect(this, &brenk::AppCard::tapped, this, [this, onTap = std::move(onTap)] {
    if (onTap) onTap(ticket_);
  });
}

TicketGroupedList::TicketGroupedList(const TicketList& tickets, std::optional<QString> selectedId, TicketTap onTap,
                                     int spacing, QWidget* parent)
    : QScrollArea(parent) {
  setObjectName(QStringLiteral("ticketGroupedList"));
  // The body takes the viewport's width, which lets titles and descriptions wrap to fit; with the
  // horizontal bar off, the list scrolls only vertically.
  setWidgetResizable(true);
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* body = new QWidget;
  body->setAutoFillBackground(false);
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(spacing, spacing, spacing, spacing);
  column->setSpacing(12);
  // Panels appear in the order groupTickets returns, so ordering and grouping are changed there
  // and not here.
  for (const tickets::TicketGroup& group : tickets::groupTickets(tickets)) {
    column->addWidget(groupSection(group, selectedId, onTap));
  }
  // The stretch takes up spare height below the last panel; without it a short list would spread
  // its panels over the whole viewport.
  column->addStretch(1);
  setWidget(body);
  viewport()->setAutoFillBackground(false);
}

}  // namespace kestrova
