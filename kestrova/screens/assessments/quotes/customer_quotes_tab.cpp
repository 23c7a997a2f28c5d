/*
 * Shows the customer quotes of one assessment as a list in a tab. The constructor listens to the
 * provider for the assessment's id, and each value that arrives goes to showState, which drops the
 * old body and builds a new one, so rows are replaced and not updated in place. makeRow turns one
 * summary into a clickable row, and a click runs through openQuote to the push function. rows_
 * mirrors the current body and has to be emptied together with it.
 */
#include "kestrova/screens/assessments/quotes/customer_quotes_tab.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>

#include "brenk_common/navigation/route_match.h"
#include "brenk_common/widgets/icon_font.h"
#include "brenk_common/widgets/theme_manager.h"
#include "kestrova/services/providers/customer_quote_providers.h"
#include "kestrova/widgets/dialog_support.h"
#include "kestrova/widgets/page_parts.h"
#include "kestrova/widgets/shared/customer_quote_presentation.h"

namespace kestrova {

namespace {

constexpr char16_t kCustomerQuoteDeclinedGlyph = 0xE14B;  // block

// One coloured piece of a row's third line. The pieces are separate labels so that the amount can
// be bold while the text around it is not.
QLabel* customerQuoteLine(const QString& text, const QFont& font, const QColor& color, const char* name,
                          QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(QString::fromLatin1(name));
  label->setFont(font);
  label->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(color)));
  return label;
}

// Cuts a one-line label's text to its width with an ellipsis.
class ElidedQuoteLabel : public QLabel {
 public:
  ElidedQuoteLabel(QString text, QWidget* parent) : QLabel(parent), full_(std::move(text)) {
    setMinimumWidth(40);
    // Ignored makes the layout disregard the text's own width, so a long title is cut and does not
    // widen the row; the 40 pixel minimum still holds.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    setText(full_);
    setToolTip(full_);
  }
  const QString& fullText() const { return full_; }

 protected:
  void resizeEvent(QResizeEvent* event) override {
    QLabel::resizeEvent(event);
    // Cuts from full_ and not from the text on show, so a label that grows wider gets its lost
    // characters back.
    setText(fontMetrics().elidedText(full_, Qt::ElideRight, width()));
  }

 private:
  QString full_;
};

}  // namespace

// The layout is made before listening starts, because showState puts its body into it.
CustomerQuotesTab::CustomerQuotesTab(brenk::ProviderContainer& container, brenk::Assessment assessment,
                                     QWidget* parent)
    : QWidget(parent), container_(container), assessment_(std::move(assessment)), push_(routerPush(container)) {
  setObjectName(QStringLiteral("customerQuotesTab"));
  layout_ = new QVBoxLayout(this);
  layout_->setContentsMargins(0, 0, 0, 0);
  layout_->setSpacing(0);
  subscription_ = container_.listen(
      customerQuotesProvider(assessment_.id), this,
      [this](const brenk::AsyncValue<QList<brenk::CustomerQuoteSummary>>& value) { showState(value); }, true);
}

// rows_ holds bare pointers into the body, so both go together. The body is deleted later and not
// at once, since a rebuild can start from a button inside it that is still handling its click.
void CustomerQuotesTab::clearBody() {
  rows_.clear();
  if (body_) {
    layout_->removeWidget(body_);
    body_->deleteLater();
    body_ = nullptr;
  }
}

void CustomerQuotesTab::showState(const brenk::AsyncValue<QList<brenk::CustomerQuoteSummary>>& value) {
  clearBody();
  static const QuoteListTabTexts texts{
      QStringLiteral("customerQuotes"),
      QStringLiteral("Failed to load customer quotes"),
      QStringLiteral("customer quote"),
      QStringLiteral("Use the Line Items tab · select items · Send to Customer"),
      QStringLiteral("No customer quotes yet"),
      QStringLiteral("Go to Line Items, select the items you want to quote, and tap \"Send to Customer\" in the "
                     "selection bar.")};
  const QList<brenk::CustomerQuoteSummary> quotes = value.hasValue() ? value.value() : QList<brenk::CustomerQuoteSummary>();
  // An error counts only while no new load is running. hasValue is passed beside the size, so that
  // "nothing there yet" and "loaded, but empty" stay distinct. The row builder holds quotes by
  // reference and must not be kept beyond this call.
  body_ = quoteListTabBody(
      texts, value.hasError() && !value.isLoading(), value.hasValue(), value.errorText(), quotes.size(),
      [this, &quotes](qsizetype i, QWidget* list) {
        QWidget* row = makeRow(quotes[i], list);
        rows_ << row;
        return row;
      },
      [this] { container_.invalidate(customerQuotesProvider(assessment_.id)); }, this);
  layout_->addWidget(body_, 1);
}

QWidget* CustomerQuotesTab::makeRow(const brenk::CustomerQuoteSummary& quote, QWidget* parent) {
  const brenk::ThemeData& t = brenk::currentTheme();
  const brenk::ColorScheme& cs = t.colorScheme;
  auto* row = new QuoteTabRow(parent);
  row->setObjectName(QStringLiteral("customerQuoteRow_") + quote.id);
  auto* outer = new QHBoxLayout(row);
  outer->setContentsMargins(16, 10, 12, 10);
  auto* lines = new QVBoxLayout;
  lines->setSpacing(2);

  auto* first = new QHBoxLayout;
  QFont titleFont = t.textTheme.bodyMedium.toFont(row->font());
  titleFont.setWeight(QFont::DemiBold);
  auto* title = new ElidedQuoteLabel(quote.title, row);
  title->setObjectName(QStringLiteral("customerQuoteTitle"));
  title->setFont(titleFont);
  // The title takes the spare width, which leaves the pill at its own size on the right.
  first->addWidget(title, 1);
  first->addWidget(new CustomerQuoteStatusPill(quote.status, row));
  lines->addLayout(first);

  const QFont small = t.textTheme.bodySmall.toFont(row->font());
  QString who = quote.customerName;
  if (quote.customerEmail) who += QStringLiteral(" · ") + *quote.customerEmail;
  auto* customer = new ElidedQuoteLabel(who, row);
  customer->setObjectName(QStringLiteral("customerQuoteCustomer"));
  customer->setFont(small);
  customer->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(cs.onSurfaceVariant)));
  lines->addWidget(customer);

  auto* third = new QHBoxLayout;
  third->setSpacing(0);
  third->addWidget(customerQuoteLine(QStringLiteral("Rev %1").arg(quote.revision), small, cs.onSurfaceVariant,
                                     "customerQuoteRevision", row));
  if (quote.totalAmount) {
    third->addWidget(customerQuoteLine(QStringLiteral(" · "), small, cs.onSurfaceVariant, "customerQuoteSeparator", row));
    QFont bold = small;
    bold.setWeight(QFont::DemiBold);
    third->addWidget(customerQuoteLine(customerQuoteAmountText(*quote.totalAmount, quote.currency), bold,
                                       cs.onSurfaceVariant, "customerQuoteAmount", row));
  }
  // The mark needs both the declined status and a reason; the reason itself appears only as the
  // tooltip.
  if (quote.status == brenk::CustomerQuoteStatus::declined && quote.declineReason) {
    third->addSpacing(6);
    QLabel* mark = iconLabel(kCustomerQuoteDeclinedGlyph, cs.error, 14, row);
    mark->setObjectName(QStringLiteral("customerQuoteDeclineMark"));
    mark->setToolTip(*quote.declineReason);
    third->addWidget(mark);
  }
  third->addStretch(1);
  lines->addLayout(third);
  outer->addLayout(lines, 1);
  outer->addWidget(iconLabel(brenk::IconGlyph::chevronRight, cs.onSurfaceVariant, 20, row));
  // The summary is captured by value, because the list it came from is gone by the time of a
  // click.
  connect(row, &QuoteTabRow::activated, this, [this, quote] { openQuote(quote); });
  return row;
}

void CustomerQuotesTab::openQuote(const brenk::CustomerQuoteSummary& quote) {
  if (!push_) return;
  // Both ids go in with a single arg call, so a "%2" inside the first id is not taken for the
  // second placeholder.
  push_(QStringLiteral("/assessments/%1/customer-quotes/%2").arg(assessment_.id, quote.id),
        std::any(brenk::RouteExtraMap{{QStringLiteral("summary"), quote}, {QStringLiteral("assessment"), assessment_}}));
}

}  // namespace kestrova
