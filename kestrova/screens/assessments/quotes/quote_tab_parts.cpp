/*
 * Builds the body of a quote list tab from the values passed in; a change of the list's state is
 * shown by building a new body, since nothing here updates an old one. quoteListTabBody picks one
 * state in the order failed, not loaded, empty, rows, and puts the counted header above the last
 * two. QuoteTabRow gives a row its hover tint and its click signal, and routerPush gives the
 * function that can open a page from it.
 */
#include "kestrova/screens/assessments/quotes/quote_tab_parts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "brenk_common/widgets/theme_manager.h"
#include "kestrova/core/router/app_router.h"
#include "kestrova/widgets/dialog_support.h"
#include "kestrova/widgets/page_parts.h"

namespace kestrova {

QString countedQuoteNoun(qsizetype count, const QString& noun) {
  // The plural is a bare "s" at the end, so the noun passed in must form its plural that way.
  return QString::number(count) + QLatin1Char(' ') + noun + (count == 1 ? QString() : QStringLiteral("s"));
}

QWidget* quoteTabHeader(const QString& count, const QString& hint, QWidget* parent) {
  // Fonts and colours are taken from the theme once, here; a header already built keeps them until
  // it is built again.
  const brenk::ThemeData& t = brenk::currentTheme();
  auto* row = new QWidget(parent);
  row->setObjectName(QStringLiteral("quoteTabHeader"));
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(16, 12, 16, 12);
  auto* countLabel = new QLabel(count, row);
  countLabel->setObjectName(QStringLiteral("quoteTabCount"));
  countLabel->setFont(t.textTheme.bodyMedium.toFont(row->font()));
  countLabel->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(t.colorScheme.onSurfaceVariant)));
  layout->addWidget(countLabel);
  layout->addStretch(1);
  auto* hintLabel = new QLabel(hint, row);
  hintLabel->setObjectName(QStringLiteral("quoteTabHint"));
  QFont f = t.textTheme.bodySmall.toFont(row->font());
  f.setItalic(true);
  hintLabel->setFont(f);
  hintLabel->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(t.colorScheme.onSurfaceVariant)));
  layout->addWidget(hintLabel);
  return row;
}

namespace {

constexpr char16_t kQuoteListEmptyGlyph = 0xE8B0;  // request_quote
constexpr char16_t kQuoteListErrorGlyph = 0xE000;  // error
constexpr char16_t kQuoteListRetryGlyph = 0xE5D5;  // refresh

}  // namespace

QWidget* quoteListTabBody(const QuoteListTabTexts& texts, bool failed, bool loaded, const QString& errorText,
                          qsizetype count, const std::function<QWidget*(qsizetype, QWidget*)>& makeRow,
                          const std::function<void()>& retry, QWidget* parent) {
  const brenk::ColorScheme& cs = brenk::currentTheme().colorScheme;
  // Failure is tested first, so a list that is both loaded and failed shows the error and not its
  // rows.
  if (failed) {
    QPushButton* retryButton = pageButton(QStringLiteral("Retry"), "outlined", kQuoteListRetryGlyph);
    retryButton->setObjectName(texts.name + QStringLiteral("Retry"));
    // `retry` is captured by value, since the click comes long after the reference passed in has
    // ended.
    QObject::connect(retryButton, &QPushButton::clicked, retryButton, [retry] {
      if (retry) retry();
    });
    return pageMessage(kQuoteListErrorGlyph, cs.error, texts.failed, errorText, retryButton, parent);
  }
  if (!loaded) return pageSpinner(parent);
  auto* body = new QWidget(parent);
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(quoteTabHeader(countedQuoteNoun(count, texts.noun), texts.hint, body));
  column->addWidget(pageDivider(Qt::Horizontal, body));
  // An empty list still has its header, which then counts 0, and the message takes the height left
  // below it.
  if (count == 0) {
    auto* empty = pageMessage(kQuoteListEmptyGlyph, faded(cs.onSurfaceVariant, 0.4), texts.emptyTitle,
                              texts.emptyLine, nullptr, body);
    empty->setObjectName(texts.name + QStringLiteral("Empty"));
    column->addWidget(empty, 1);
    return body;
  }
  auto* scroll = new QScrollArea(body);
  scroll->setFrameShape(QFrame::NoFrame);
  // Lets the list follow the width of the viewport instead of keeping its own size.
  scroll->setWidgetResizable(true);
  auto* list = new QWidget(scroll);
  auto* rows = new QVBoxLayout(list);
  rows->setContentsMargins(0, 0, 0, 0);
  rows->setSpacing(0);
  for (qsizetype i = 0; i < count; ++i) {
    // A line goes before each row but the first, so three rows get two lines.
    if (i > 0) rows->addWidget(pageDivider(Qt::Horizontal, list));
    // Called at once for each index from 0 to count - 1, so `makeRow` must hold a function
    // whenever the count is above zero.
    rows->addWidget(makeRow(i, list));
  }
  // Takes up the spare height, so a few rows stay at the top instead of spreading out.
  rows->addStretch(1);
  scroll->setWidget(list);
  column->addWidget(scroll, 1);
  return body;
}

QuoteTabPush routerPush(brenk::ProviderContainer& container) {
  // The container is held by reference and must outlive the returned function. The router is read
  // at each call, not kept, and a push without a router does nothing.
  return [&container](const QString& location, std::any extra) {
    if (const std::shared_ptr<AppRouter> router = container.read(authRouterProvider)) {
      router->push(location, std::move(extra));
    }
  };
}

QuoteTabRow::QuoteTabRow(QWidget* parent) : QFrame(parent) {
  setCursor(Qt::PointingHandCursor);
  setAttribute(Qt::WA_Hover);
}

void QuoteTabRow::mouseReleaseEvent(QMouseEvent* event) {
  QFrame::mouseReleaseEvent(event);
  // Qt sends the release to the widget that was pressed even when the pointer has left it, so the
  // test of the position lets the user cancel by dragging off the row.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) emit activated();
}

void QuoteTabRow::enterEvent(QEnterEvent* event) {
  hovered_ = true;
  update();
  QFrame::enterEvent(event);
}

void QuoteTabRow::leaveEvent(QEvent* event) {
  hovered_ = false;
  update();
  QFrame::leaveEvent(event);
}

void QuoteTabRow::paintEvent(QPaintEvent* event) {
  if (hovered_) {
    // This painter ends with the block, before QFrame opens its own, because a widget allows one
    // active painter at a time. Painting first also keeps the tint beneath the frame.
    QPainter p(this);
    p.fillRect(rect(), faded(brenk::currentTheme().colorScheme.onSurface, 0.05));
  }
  QFrame::paintEvent(event);
}

}  // namespace kestrova
