/*
 * Supplies the frame that quote screens share: an app bar with back, title and refresh, and a
 * stack that switches between loading, scrolled content and error. A screen calls
 * addQuoteScreenFrame, puts its own widgets into the returned column and reacts to the bar's
 * signals. QuoteScreenPages keeps one loading page and one scroll area for its lifetime, while
 * content and error pages are replaced. Replaced widgets go through deleteLater, so a replacement
 * may be triggered from a control inside the widget being replaced.
 */
#include "kestrova/screens/assessments/quotes/quote_screen_support.h"

#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include "brenk_common/widgets/progress_ring.h"
#include "brenk_common/widgets/icon_font.h"
#include "brenk_common/widgets/theme_manager.h"
#include "kestrova/screens/assessments/quotes/quote_view_parts.h"
#include "kestrova/screens/files/file_viewer_item.h"
#include "kestrova/widgets/page_parts.h"

namespace kestrova {

// The item is copied into the std::any, so the caller's object need not outlive the call. Without
// a push function nothing happens.
void QuoteScreenNavigation::openFilePreview(const FileViewerItem& item) const {
  if (push) push(QStringLiteral("/file-preview"), std::any(item));
}

QuoteAppBar::QuoteAppBar(const QString& refreshTooltip, QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("quoteAppBar"));
  const brenk::ColorScheme& cs = brenk::currentTheme().colorScheme;
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(8, 8, 12, 8);
  row->setSpacing(8);
  back_ = pageIconButton(QuoteGlyph::back, QStringLiteral("Back"), cs.onSurface, 22, this);
  back_->setObjectName(QStringLiteral("quoteBack"));
  row->addWidget(back_);
  title_ = new QuoteElidedLabel(QString(), 18, 600, cs.onSurface, this);
  title_->setObjectName(QStringLiteral("quoteTitle"));
  row->addWidget(title_, 1);
  refresh_ = pageIconButton(QuoteGlyph::refresh, refreshTooltip, cs.onSurfaceVariant, 22, this);
  refresh_->setObjectName(QStringLiteral("quoteRefresh"));
  // The spinner is a child of the refresh button and centred on it, so it takes the icon's place
  // without changing the row.
  spinner_ = new brenk::ProgressRing(16, 2, cs.primary, refresh_);
  spinner_->setObjectName(QStringLiteral("quoteRefreshSpinner"));
  auto* inner = new QHBoxLayout(refresh_);
  inner->setContentsMargins(0, 0, 0, 0);
  inner->addWidget(spinner_, 0, Qt::AlignCenter);
  spinner_->hide();
  row->addWidget(refresh_);
  // Starts empty, to the right of refresh, for the controls a screen adds itself.
  actions_ = new QHBoxLayout();
  actions_->setSpacing(8);
  row->addLayout(actions_);
  connect(back_, &QToolButton::clicked, this, &QuoteAppBar::backPressed);
  connect(refresh_, &QToolButton::clicked, this, &QuoteAppBar::refreshPressed);
}

// Returns the whole title, not the shortened text on display. The cast relies on title_ holding a
// QuoteElidedLabel, which the constructor and setTitle both ensure.
QString QuoteAppBar::title() const { return static_cast<QuoteElidedLabel*>(title_)->fullText(); }

void QuoteAppBar::setTitle(const QString& title) {
  auto* label = static_cast<QuoteElidedLabel*>(title_);
  // An unchanged title keeps its label, so repeated calls with the same text cost no rebuild.
  if (label->fullText() == title) return;
  auto* replacement = new QuoteElidedLabel(title, 18, 600, brenk::currentTheme().colorScheme.onSurface, this);
  replacement->setObjectName(QStringLiteral("quoteTitle"));
  // The new label takes over the old one's slot and stretch between the two buttons. Pointers to
  // the previous label must not be kept across this call.
  layout()->replaceWidget(title_, replacement);
  title_->deleteLater();
  title_ = replacement;
}

// While loading, the button is disabled, so clicks emit no refreshPressed, and its icon is cleared
// because the spinner sits on the same spot.
void QuoteAppBar::setLoading(bool loading) {
  refresh_->setEnabled(!loading);
  refresh_->setIcon(loading ? QIcon()
                            : brenk::iconFontIcon(QuoteGlyph::refresh, brenk::currentTheme().colorScheme.onSurfaceVariant,
                                                  22));
  spinner_->setVisible(loading);
}

// The screen must not have a layout yet, since this installs one.
QuoteScreenFrame addQuoteScreenFrame(QWidget* screen, const QString& refreshTooltip,
                                     const QuoteScreenNavigation& navigation) {
  auto* column = new QVBoxLayout(screen);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  auto* appBar = new QuoteAppBar(refreshTooltip, screen);
  column->addWidget(appBar);
  // The handler stores a pointer to navigation, not a copy, so navigation must live as long as the
  // screen. Its functions are looked up at each press, and back does nothing unless both are set
  // and canGoBack() answers true.
  QObject::connect(appBar, &QuoteAppBar::backPressed, screen, [nav = &navigation] {
    if (nav->canGoBack && nav->canGoBack() && nav->goBack) nav->goBack();
  });
  return {column, appBar};
}

QuoteScreenPages::QuoteScreenPages(const QString& scrollName, QWidget* parent) : QStackedWidget(parent) {
  loading_ = quoteLoadingView(this);
  // The first widget added to a QStackedWidget becomes current, so the stack starts out on
  // loading.
  addWidget(loading_);
  scroll_ = new QScrollArea(this);
  scroll_->setObjectName(scrollName);
  scroll_->setWidgetResizable(true);
  scroll_->setFrameShape(QFrame::NoFrame);
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  addWidget(scroll_);
}

int QuoteScreenPages::scrollPosition() const { return scroll_->verticalScrollBar()->value(); }

void QuoteScreenPages::replaceContent(QWidget* content, int scrolled) {
  // takeWidget gives up ownership of the old content; setWidget would otherwise delete it on the
  // spot. It is null on the first call.
  QWidget* old = scroll_->takeWidget();
  scroll_->setWidget(content);
  if (old) old->deleteLater();
  // The scroll bar clamps the value to its current range: 900 against a maximum of 400 ends at
  // 400.
  scroll_->verticalScrollBar()->setValue(scrolled);
}

void QuoteScreenPages::showContent() { setCurrentWidget(scroll_); }

void QuoteScreenPages::showLoading() { setCurrentWidget(loading_); }

void QuoteScreenPages::showError(const QString& heading, const QString& error, std::function<void()> onRetry) {
  // Only the latest error page is kept, so repeated failures do not pile up. The old one may be
  // the page whose Retry click led here. showContent and showLoading merely hide it.
  if (error_) error_->deleteLater();
  error_ = quoteErrorView(heading, error, std::move(onRetry), this);
  addWidget(error_);
  setCurrentWidget(error_);
}

// An empty onRetry is allowed; the button is still shown but does nothing.
QWidget* quoteErrorView(const QString& heading, const QString& error, std::function<void()> onRetry, QWidget* parent) {
  const brenk::ColorScheme& cs = brenk::currentTheme().colorScheme;
  auto* view = new QWidget(parent);
  view->setObjectName(QStringLiteral("quoteErrorView"));
  auto* column = new QVBoxLayout(view);
  column->setAlignment(Qt::AlignCenter);
  column->setSpacing(10);
  column->addWidget(pageIcon(QuoteGlyph::alert, cs.error, 48, view), 0, Qt::AlignHCenter);
  column->addWidget(pageText(heading, 17, 500, cs.onSurface, view), 0, Qt::AlignHCenter);
  auto* text = pageText(error, 12, 400, cs.onSurfaceVariant, view);
  text->setObjectName(QStringLiteral("quoteErrorText"));
  text->setAlignment(Qt::AlignCenter);
  text->setWordWrap(true);
  column->addWidget(text, 0, Qt::AlignHCenter);
  auto* retry = quoteButton(QStringLiteral("Retry"), QuoteGlyph::refresh, QStringLiteral("outlined"), view);
  retry->setObjectName(QStringLiteral("quoteRetry"));
  QObject::connect(retry, &QPushButton::clicked, view, [onRetry = std::move(onRetry)] {
    if (onRetry) onRetry();
  });
  column->addWidget(retry, 0, Qt::AlignHCenter);
  return view;
}

// The ring gets its colour once, when the view is built.
QWidget* quoteLoadingView(QWidget* parent) {
  auto* view = new QWidget(parent);
  view->setObjectName(QStringLiteral("quoteLoadingView"));
  auto* column = new QVBoxLayout(view);
  column->setAlignment(Qt::AlignCenter);
  column->addWidget(new brenk::ProgressRing(32, 3, brenk::currentTheme().colorScheme.primary, view), 0, Qt::AlignCenter);
  return view;
}

}  // namespace kestrova
