/*
 * Shows one short message bar inside a window and feeds it from the module's toasts.
 * showVortaToast() cleans and logs the message, finds the window's host with of(), picks a fill by
 * severity and calls show(). Plain and busy bars both go through showBar(), which sets the
 * content, places the bar, raises it and starts the timer that ends in dismiss(). The text colour
 * is derived from fill_, so the fill must be stored before anything is coloured.
 */
#include "vorta/widgets/snack_bar_host.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>

#include "brenk_common/error/shown_error_text.h"
#include "brenk_common/theme/color_utils.h"
#include "brenk_common/theme/theme_data.h"
#include "brenk_common/widgets/popup_placement.h"
#include "brenk_common/widgets/progress_ring.h"
#include "brenk_common/widgets/theme_scope.h"
#include "brenk_common/widgets/theme_style_sheet.h"

namespace vorta {

namespace {
constexpr int kSnackBarMargin = 16;
constexpr int kSnackBarMaxWidth = 560;
constexpr int kSpinnerSize = 16;
constexpr int kSpinnerGap = 12;
}  // namespace

SnackBarHost::SnackBarHost(QWidget* window) : QWidget(window) {
  setObjectName(QStringLiteral("snack_bar_host"));
  setAttribute(Qt::WA_TranslucentBackground);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(16, 12, 16, 12);
  row->setSpacing(kSpinnerGap);
  spinner_ = new brenk::ProgressRing(kSpinnerSize, 2, QColor(), this);
  spinner_->setObjectName(QStringLiteral("snack_bar_spinner"));
  spinner_->setFixedSize(kSpinnerSize, kSpinnerSize);
  spinner_->hide();
  row->addWidget(spinner_, 0, Qt::AlignVCenter);
  label_ = new QLabel(this);
  label_->setObjectName(QStringLiteral("snack_bar_text"));
  label_->setTextFormat(Qt::PlainText);
  label_->setWordWrap(true);
  row->addWidget(label_);
  timer_ = new QTimer(this);
  timer_->setSingleShot(true);
  connect(timer_, &QTimer::timeout, this, &SnackBarHost::dismiss);
  // The window's layout doesn't manage the bar, so the host listens for the window's resizes and
  // places itself again.
  window->installEventFilter(this);
  // An explicit hide keeps the empty bar from appearing together with a window that is first shown
  // later.
  QWidget::hide();
}

SnackBarHost* SnackBarHost::of(QWidget* context) {
  QWidget* window = context ? context->window() : nullptr;
  if (!window) return nullptr;
  // Only direct children count, so the host of a dialog parented to this window is not taken for
  // the window's own.
  if (auto* host = window->findChild<SnackBarHost*>(QString(), Qt::FindDirectChildrenOnly)) return host;
  return new SnackBarHost(window);
}

void SnackBarHost::show(const QString& text, const QColor& fill, std::chrono::milliseconds duration) {
  showBar(text, fill, duration, false);
}

void SnackBarHost::showBusy(const QString& text, const QColor& fill, std::chrono::milliseconds duration) {
  showBar(text, fill, duration, true);
}

// isVisibleTo() asks whether the spinner itself is switched on, whatever the state of the host.
brenk::ProgressRing* SnackBarHost::spinner() const { return spinner_->isVisibleTo(this) ? spinner_ : nullptr; }

void SnackBarHost::showBar(const QString& text, const QColor& fill, std::chrono::milliseconds duration, bool busy) {
  fill_ = fill;
  spinner_->setColor(textColor());
  spinner_->setVisible(busy);
  label_->setText(text);
  QPalette palette = label_->palette();
  palette.setColor(QPalette::WindowText, textColor());
  label_->setPalette(palette);
  // The window's theme style sheet colours every label; the bar's own colour must win over it.
  label_->setStyleSheet(QStringLiteral("color: ") + brenk::cssColor(textColor()) + QLatin1Char(';'));
  // Text and spinner are already set here because both decide the label's width and the bar's
  // height.
  place();
  QWidget::show();
  raise();
  update();
  // Starting a running timer restarts it: a 4 s bar replaced after 3 s gives the new one its full
  // time.
  timer_->start(duration);
}

QString SnackBarHost::text() const { return isVisible() ? label_->text() : QString(); }

QColor SnackBarHost::textColor() const { return brenk::theme::readableTextOn(fill_); }

void SnackBarHost::dismiss() {
  timer_->stop();
  label_->clear();
  spinner_->hide();
  QWidget::hide();
}

void SnackBarHost::place() {
  QWidget* window = parentWidget();
  if (!window) return;
  const int width = std::min(kSnackBarMaxWidth, window->width() - 2 * kSnackBarMargin);
  const int lead = spinner_->isVisibleTo(this) ? kSpinnerSize + kSpinnerGap : 0;
  // The 32 is the left and right margin of 16 each. In an 800 wide window the bar is 560 and the
  // label 528, or 500 with the spinner's 16 + 12.
  label_->setFixedWidth(std::max(0, width - 32 - lead));
  const int height = label_->heightForWidth(label_->width()) + 24;
  // At the bottom, but above a button there (the "Save" just pressed) rather than over it.
  const QRect bottom((window->width() - width) / 2, window->height() - height - kSnackBarMargin, width, height);
  setGeometry(brenk::clearOfButtons(window, this, bottom, true));
}

bool SnackBarHost::eventFilter(QObject* watched, QEvent* event) {
  // A hidden bar needs no move, since showBar() places it before showing it.
  if (watched == parentWidget() && event->type() == QEvent::Resize && isVisible()) place();
  return QWidget::eventFilter(watched, event);
}

void SnackBarHost::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  QPainterPath path;
  path.addRoundedRect(QRectF(rect()), 8, 8);
  p.fillPath(path, fill_);
}

void showVortaToast(QWidget* context, brenk::UserNotificationSeverity severity, const QString& shownText) {
  // A failure's text may close the message; its state kind is a developer's word.
  const QString message = brenk::withoutStateErrorKind(shownText);
  // Logged before the host is looked up, so a message without a window still reaches the log.
  brenk::UserNotificationLogger::log(message, severity, QStringLiteral("vorta.toast"));
  SnackBarHost* host = SnackBarHost::of(context);
  if (!host) return;
  const brenk::ThemeData& theme = brenk::themeFor(context);
  const QList<QColor> semantic = brenk::semanticColors(theme).all();
  QColor fill;
  switch (severity) {
    case brenk::UserNotificationSeverity::error: fill = theme.colorScheme.error; break;
    // Indexes count from zero, so the list must hold at least 14 colours.
    case brenk::UserNotificationSeverity::success: fill = semantic.at(3); break;
    case brenk::UserNotificationSeverity::warning: fill = semantic.at(12); break;
    default: fill = semantic.at(13); break;
  }
  host->show(message, fill);
}

bool isMobile(const QWidget* widget) {
  // Without a widget the answer is false.
  const QWidget* window = widget ? widget->window() : nullptr;
  return window && window->width() < 768;
}

}  // namespace vorta
