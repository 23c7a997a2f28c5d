/*
 * Builds a fixed-width card for one contractor's quote: name, status, total, a row of actions and,
 * when unfolded, the submitted prices. The constructor lays everything out once from the quote and
 * the current theme. Buttons and header clicks only call the callbacks in actions_, so applying,
 * removing and folding are the work of whoever supplies them. For the prices,
 * buildSubmissionDetail indexes the quote's lines by item id, and addSubmissionRows walks the
 * request's item tree and looks each leaf up in that index.
 */
#include "kestrova/screens/assessments/quotes/contractor_card.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QToolButton>

#include "brenk_common/widgets/app_indicators.h"
#include "brenk_common/widgets/icon_font.h"
#include "brenk_common/widgets/theme_manager.h"
#include "kestrova/widgets/dialog_support.h"
#include "kestrova/widgets/page_parts.h"

namespace kestrova {

namespace {

constexpr int kSubmissionAmountWidth = 80;
constexpr int kSubmissionIndent = 12;

// Colours both the avatar and the status pill, so the two match. `open` leaves the switch and
// shares the neutral colour after it; with no default label, a compiler can warn when a new status
// is not handled here.
QColor contractorStatusColor(brenk::ContractorQuoteStatus status, const brenk::ThemeData& theme) {
  switch (status) {
    case brenk::ContractorQuoteStatus::submitted:
      return theme.colorScheme.primary;
    case brenk::ContractorQuoteStatus::applied:
      return brenk::semanticColors(theme).success;
    case brenk::ContractorQuoteStatus::open:
      break;
  }
  return theme.colorScheme.onSurfaceVariant;
}

// Split by status in the same way as contractorStatusColor; a new status needs a case in both.
QString contractorStatusText(brenk::ContractorQuoteStatus status) {
  switch (status) {
    case brenk::ContractorQuoteStatus::submitted:
      return QStringLiteral("SUBMITTED");
    case brenk::ContractorQuoteStatus::applied:
      return QStringLiteral("APPLIED");
    case brenk::ContractorQuoteStatus::open:
      break;
  }
  return QStringLiteral("OPEN");
}

// Absent and empty text count the same; text of blanks alone still counts as present.
bool present(const std::optional<QString>& text) { return text && !text->isEmpty(); }

QFrame* cardDivider(QWidget* parent) {
  auto* line = new QFrame(parent);
  line->setFixedHeight(1);
  line->setStyleSheet(QStringLiteral("background: %1;").arg(brenk::currentTheme().colorScheme.outlineVariant.name()));
  return line;
}

// A name of at most two lines, cut with an ellipsis.
QLabel* twoLineName(const QString& text, int pixelSize, int weight, const QColor& color, QWidget* parent, int width) {
  // The text is measured with the same pixel size and weight that the label is given below. If the
  // two differed, the cut would no longer match the lines actually drawn.
  QFont font;
  font.setPixelSize(pixelSize);
  font.setWeight(QFont::Weight(weight));
  const QFontMetrics metrics(font);
  QString shown = text;
  // Only the width limits the wrapping; the 10000-pixel height just leaves room for the lines to
  // run down. More than two line spacings means a third line.
  if (metrics.boundingRect(QRect(0, 0, width, 10000), Qt::TextWordWrap, text).height() > 2 * metrics.lineSpacing()) {
    // Keep what fits in two lines and end it with an ellipsis.
    int cut = text.size();
    // The ellipsis is measured along with the text, since it can itself push a word onto a third
    // line.
    while (cut > 0 && metrics.boundingRect(QRect(0, 0, width, 10000), Qt::TextWordWrap,
                                           text.left(cut) + QStringLiteral("…"))
                              .height() > 2 * metrics.lineSpacing()) {
      cut -= 2;
    }
    // Steps of two can pass zero: a length of 3 goes 3, 1, -1. The clamp matters because
    // QString::left takes a negative length as the whole string.
    shown = text.left(qMax(cut, 0)) + QStringLiteral("…");
  }
  auto* label = pageText(shown, pixelSize, weight, color, parent);
  label->setWordWrap(true);
  // A fixed width lets the grid ask the wrapped label for its real height.
  label->setFixedWidth(width);
  // The tooltip keeps the full text, the one place where a cut name can still be read whole.
  label->setToolTip(text);
  return label;
}

}  // namespace

ContractorCard::ContractorCard(const brenk::QuoteRequest& request, std::shared_ptr<brenk::ContractorQuote> quote,
                               bool unfolded, std::optional<QString> applyingQuoteId, ContractorCardActions actions,
                               QWidget* parent)
    : QuoteDecoratedBox(
          [status = quote->status](const brenk::ThemeData& theme) {
            if (status == brenk::ContractorQuoteStatus::applied) {
              return brenk::dec(theme).accentedCard(faded(brenk::semanticColors(theme).success, 0.5));
            }
            return quoteFlatCard(theme);
          },
          parent),
      quote_(std::move(quote)),
      actions_(std::move(actions)) {
  // From here on quote_ has to be used, as the `quote` parameter was moved from.
  setObjectName(QStringLiteral("contractorCard_") + quote_->id);
  setFixedWidth(kWidth);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
  QVBoxLayout* column = contentLayout();
  column->setContentsMargins(14, 12, 14, 12);
  column->setSpacing(8);
  const bool submission = quotes::hasSubmission(*quote_);
  // Being unfolded has no effect without a submission: the header then gets no chevron and the
  // detail panel is left out.
  const bool showDetail = submission && unfolded;
  column->addWidget(buildHeader(showDetail));

  const brenk::ThemeData& theme = brenk::currentTheme();
  const QColor statusColor = contractorStatusColor(quote_->status, theme);
  auto* statusRow = new QHBoxLayout();
  statusRow->setSpacing(8);
  auto* pill = quotePill(contractorStatusText(quote_->status), statusColor, 0.12, this);
  pill->setObjectName(QStringLiteral("contractorStatus"));
  statusRow->addWidget(pill);
  statusRow->addStretch(1);
  // Depends on the total alone, not on the fold, so a folded card still shows its amount. The
  // unfolded panel repeats it under the rows.
  if (quote_->totalAmount) {
    auto* total = pageText(quotes::formatDollars(*quote_->totalAmount), 15, 700, theme.colorScheme.onSurface, this);
    total->setObjectName(QStringLiteral("contractorTotal"));
    statusRow->addWidget(total);
  }
  column->addLayout(statusRow);
  column->addWidget(cardDivider(this));
  column->addWidget(buildActions(applyingQuoteId));
  if (showDetail) {
    column->addWidget(cardDivider(this));
    column->addWidget(buildSubmissionDetail(request));
  }
}

// `unfolded` only chooses the direction of the chevron. Whether there is a chevron, a hand cursor
// and a click handler at all depends on the quote having a submission.
QWidget* ContractorCard::buildHeader(bool unfolded) {
  const brenk::ThemeData& theme = brenk::currentTheme();
  const QColor statusColor = contractorStatusColor(quote_->status, theme);
  auto* header = new QWidget(this);
  header->setObjectName(QStringLiteral("contractorHeader"));
  auto* row = new QHBoxLayout(header);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(10);
  auto* avatar = new QLabel(header);
  avatar->setFixedSize(32, 32);
  avatar->setAlignment(Qt::AlignCenter);
  avatar->setPixmap(brenk::iconFontIcon(QuoteGlyph::person, statusColor, 18).pixmap(18, 18));
  avatar->setStyleSheet(QStringLiteral("background: %1; border-radius: 10px;").arg(cssColor(faded(statusColor, 0.12))));
  row->addWidget(avatar, 0, Qt::AlignTop);
  auto* names = new QVBoxLayout();
  names->setSpacing(1);
  auto* name = new QuoteElidedLabel(quote_->contractorName, 14, 700, theme.colorScheme.onSurface, header);
  name->setObjectName(QStringLiteral("contractorName"));
  names->addWidget(name);
  if (present(quote_->contractorEmail)) {
    auto* email = new QuoteElidedLabel(*quote_->contractorEmail, 12, 400, theme.colorScheme.onSurfaceVariant, header);
    email->setObjectName(QStringLiteral("contractorEmail"));
    names->addWidget(email);
  }
  row->addLayout(names, 1);
  if (quotes::hasSubmission(*quote_)) {
    auto* chevron = new QLabel(header);
    chevron->setObjectName(unfolded ? QStringLiteral("chevronUp") : QStringLiteral("chevronDown"));
    chevron->setPixmap(brenk::iconFontIcon(unfolded ? QuoteGlyph::expandLess : QuoteGlyph::expandMore,
                                           theme.colorScheme.onSurfaceVariant, 20)
                           .pixmap(20, 20));
    row->addWidget(chevron, 0, Qt::AlignTop);
    header->setCursor(Qt::PointingHandCursor);
    // A plain QWidget has no clicked signal, so the card watches the header's mouse events in
    // eventFilter.
    header->installEventFilter(this);
  }
  // Kept for eventFilter, which tells the header's events from others by this pointer.
  header_ = header;
  return header;
}

// Treats a left release inside the header as a click; a press that is dragged off the header
// before release does nothing. A handled click is consumed by returning true, and everything else,
// including a click with no callback set, goes on to the base class.
bool ContractorCard::eventFilter(QObject* watched, QEvent* event) {
  if (watched == header_ && event->type() == QEvent::MouseButtonRelease) {
    auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() == Qt::LeftButton && header_->rect().contains(mouse->position().toPoint()) &&
        actions_.onToggleSubmission) {
      actions_.onToggleSubmission();
      return true;
    }
  }
  return QuoteDecoratedBox::eventFilter(watched, event);
}

// Builds the row for the quote's current state: copying the link and sending an email are offered
// in every state, the other actions under the conditions below.
QWidget* ContractorCard::buildActions(const std::optional<QString>& applyingQuoteId) {
  const brenk::ColorScheme& cs = brenk::currentTheme().colorScheme;
  auto* bar = new QWidget(this);
  auto* row = new QHBoxLayout(bar);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(2);
  const auto iconAction = [&](char16_t glyph, const QString& tip, const QString& name, const QColor& color,
                              const std::function<void()>& action) {
    QToolButton* button = pageIconButton(glyph, tip, color, 20, bar);
    button->setObjectName(name);
    // `action` is captured by value because the connection outlives this function, while the
    // helper's own reference captures are only used during the calls below. An empty callback
    // leaves the button without effect.
    connect(button, &QToolButton::clicked, this, [action] {
      if (action) action();
    });
    row->addWidget(button);
  };
  const bool applied = quote_->status == brenk::ContractorQuoteStatus::applied;
  iconAction(QuoteGlyph::copy, QStringLiteral("Copy link"), QStringLiteral("copyLink"), cs.onSurfaceVariant,
             actions_.onCopyLink);
  // A resend needs an address to go to and is no longer offered once the quote is applied.
  if (present(quote_->contractorEmail) && !applied) {
    iconAction(QuoteGlyph::send, QStringLiteral("Resend invite"), QStringLiteral("resendInvite"), cs.onSurfaceVariant,
               actions_.onResendInvite);
  }
  iconAction(QuoteGlyph::mail, QStringLiteral("Send email"), QStringLiteral("sendEmail"), cs.onSurfaceVariant,
             actions_.onSendEmail);
  row->addStretch(1);
  if (quotes::hasSubmission(*quote_)) {
    // An empty optional never equals an id, so this is false while nothing is being applied.
    const bool applyingThis = applyingQuoteId == quote_->id;
    auto* apply = quoteButton(applied ? QStringLiteral("Reapply") : QStringLiteral("Apply Quote"),
                              applyingThis ? char16_t(0) : QuoteGlyph::check, QStringLiteral("tonal"), bar);
    apply->setObjectName(QStringLiteral("applyQuote"));
    // Any running apply disables the button on every card given that id, while the spinner shows
    // only on its own card. With quote A being applied, A and B are both disabled and only A
    // spins.
    apply->setEnabled(!applyingQuoteId.has_value());
    if (applyingThis) addButtonSpinner(apply);
    connect(apply, &QPushButton::clicked, this, [this] {
      if (actions_.onApply) actions_.onApply();
    });
    row->addWidget(apply);
  }
  // An applied quote cannot be removed from here; its button above reads "Reapply" instead.
  if (!applied) {
    iconAction(QuoteGlyph::bin, QStringLiteral("Remove contractor"), QStringLiteral("removeContractor"), cs.error,
               actions_.onRemove);
  }
  return bar;
}

// Stacks the price rows, the contractor's notes and the total, each of the last two only when
// given. The rows follow the request's items rather than the quote's lines, so an item the
// contractor left unpriced still appears, with dashes.
QWidget* ContractorCard::buildSubmissionDetail(const brenk::QuoteRequest& request) {
  const brenk::ThemeData& theme = brenk::currentTheme();
  const brenk::ColorScheme& cs = theme.colorScheme;
  auto* panel = new QFrame(this);
  panel->setObjectName(QStringLiteral("submissionDetail"));
  // The rule is tied to the object name set above, so the background and rounded corners stay on
  // the panel and do not spread to the labels and dividers inside it. Renaming the object means
  // changing both.
  panel->setStyleSheet(QStringLiteral("QFrame#submissionDetail { background: %1; border-bottom-left-radius: 10px; "
                                      "border-bottom-right-radius: 10px; }")
                           .arg(cs.surfaceContainer.name()));
  auto* column = new QVBoxLayout(panel);
  column->setContentsMargins(10, 8, 10, 8);
  column->setSpacing(6);
  column->addWidget(pageText(QStringLiteral("Submission"), 11, 700, cs.onSurfaceVariant, panel));
  const quotes::QuoteLineIndex index = quotes::indexQuoteLines(*quote_);
  // A submission can come without line prices; the notes and total below are still shown then.
  if (quote_->quoteLines.isEmpty()) {
    auto* none = pageText(QStringLiteral("No line prices submitted."), 12, 400, cs.onSurfaceVariant, panel);
    none->setObjectName(QStringLiteral("noLinePrices"));
    column->addWidget(none);
  } else {
    auto* rows = new QWidget(panel);
    rows->setObjectName(QStringLiteral("submissionRows"));
    auto* grid = new QGridLayout(rows);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(4);
    // Column 0 holds the name and takes the spare width, column 1 the unit price and quantity,
    // column 2 the amount at a steady width so the figures line up.
    grid->setColumnStretch(0, 1);
    grid->setColumnMinimumWidth(2, kSubmissionAmountWidth);
    int row = 0;
    addSubmissionRows(grid, row, request.lineItems, index, 0);
    column->addWidget(rows);
  }
  if (present(quote_->notes)) {
    column->addWidget(cardDivider(panel));
    column->addWidget(pageText(QStringLiteral("Contractor notes"), 11, 700, cs.onSurfaceVariant, panel));
    auto* notes = pageText(*quote_->notes, 12, 400, cs.onSurface, panel);
    notes->setObjectName(QStringLiteral("contractorNotes"));
    notes->setWordWrap(true);
    column->addWidget(notes);
  }
  if (quote_->totalAmount) {
    column->addWidget(cardDivider(panel));
    auto* total = pageText(QStringLiteral("Total: ") + quotes::formatDollars(*quote_->totalAmount), 13, 700,
                           cs.onSurface, panel);
    total->setObjectName(QStringLiteral("submissionTotal"));
    column->addWidget(total, 0, Qt::AlignRight);
  }
  return panel;
}

// Adds one grid row per item, depth first. `row` is a reference shared by all levels, so numbering
// runs on after a group: a group at row 0 with two leaves fills rows 1 and 2, and its next sibling
// gets row 3.
void ContractorCard::addSubmissionRows(QGridLayout* grid, int& row, const QList<std::shared_ptr<brenk::LineItem>>& items,
                                       const quotes::QuoteLineIndex& index, int depth) {
  const brenk::ColorScheme& cs = brenk::currentTheme().colorScheme;
  // The grid must already be installed on a widget, or there would be no parent for the new
  // labels.
  QWidget* owner = grid->parentWidget();
  const int indent = kSubmissionIndent * depth;
  // 28 is the card's side margins (14 + 14) and 20 the panel's (10 + 10); 90 is kept for the unit
  // column. At depth 2 the indent is 24, so 28 + 20 + 80 + 90 + 24 = 242 pixels go off kWidth.
  const int nameWidth = kWidth - 28 - 20 - kSubmissionAmountWidth - 90 - indent;
  for (const auto& item : items) {
    if (!item) continue;
    const QString rowName = QStringLiteral("submissionRow_") + item->id;
    // An item with children is a heading: it shows the sum over its leaves, and a quote line under
    // its own id is not looked up for display. Its name spans the unit column too, hence the 90
    // added back to the width.
    if (!item->childLineItems.isEmpty()) {
      auto* name = twoLineName(present(item->name) ? *item->name : QStringLiteral("Unnamed group"), 12, 600,
                               cs.onSurface, owner, qMax(nameWidth + 90, 60));
      name->setObjectName(rowName + QStringLiteral("_name"));
      name->setContentsMargins(indent, 0, 0, 0);
      grid->addWidget(name, row, 0, 1, 2);
      auto* sum = pageText(quotes::formatDollars(quotes::sumLeafTotalsForContractor(*item, index)), 12, 600,
                           cs.onSurface, owner);
      sum->setObjectName(rowName + QStringLiteral("_amount"));
      sum->setAlignment(Qt::AlignRight | Qt::AlignTop);
      sum->setFixedWidth(kSubmissionAmountWidth);
      grid->addWidget(sum, row, 2);
      ++row;
      addSubmissionRows(grid, row, item->childLineItems, index, depth + 1);
      continue;
    }
    const auto found = index.constFind(item->id);
    // Null when the contractor gave no line for this item, so each later use has to allow for
    // that. The pointer is borrowed from the index and not kept after the row is built.
    const brenk::QuoteLine* line = found == index.constEnd() ? nullptr : found.value().get();
    auto* description = new QWidget(owner);
    auto* descriptionColumn = new QVBoxLayout(description);
    descriptionColumn->setContentsMargins(indent, 0, 0, 0);
    descriptionColumn->setSpacing(1);
    // The indent sits on the surrounding widget, so name and notes shift together; the floor of 60
    // keeps deeply nested names from shrinking to nothing.
    auto* name = twoLineName(present(item->name) ? *item->name : QStringLiteral("Unnamed item"), 12, 400,
                             cs.onSurface, description, qMax(nameWidth, 60));
    name->setObjectName(rowName + QStringLiteral("_name"));
    descriptionColumn->addWidget(name);
    if (line && present(line->notes)) {
      auto* notes = pageText(*line->notes, 11, 400, cs.onSurfaceVariant, description);
      notes->setObjectName(rowName + QStringLiteral("_notes"));
      QFont italic = notes->font();
      italic.setItalic(true);
      notes->setFont(italic);
      notes->setWordWrap(true);
      descriptionColumn->addWidget(notes);
    }
    grid->addWidget(description, row, 0);
    // The dash stays when there is no line or no unit price; a quantity alone is not shown.
    QString unitText = QStringLiteral("—");
    if (line && line->unitPrice) {
      unitText = quotes::formatDollars(*line->unitPrice);
      // The contractor's own quantity wins over the requested one. If the line gives none and the
      // item asks for 4, the price is followed by 4; with neither, the price stands alone.
      const std::optional<double> quantity = line->quantity ? line->quantity : item->quantity;
      if (quantity) unitText += QStringLiteral(" × ") + quotes::formatQuoteQuantity(*quantity);
    }
    auto* unit = pageText(unitText, 11, 400, cs.onSurfaceVariant, owner);
    unit->setObjectName(rowName + QStringLiteral("_unit"));
    unit->setAlignment(Qt::AlignRight | Qt::AlignTop);
    grid->addWidget(unit, row, 1);
    const std::optional<double> total = quotes::quoteLineTotal(line);
    auto* amount = pageText(total ? quotes::formatDollars(*total) : QStringLiteral("—"), 12, 500, cs.onSurface, owner);
    amount->setObjectName(rowName + QStringLiteral("_amount"));
    amount->setAlignment(Qt::AlignRight | Qt::AlignTop);
    amount->setFixedWidth(kSubmissionAmountWidth);
    grid->addWidget(amount, row, 2);
    ++row;
  }
}

}  // namespace kestrova
