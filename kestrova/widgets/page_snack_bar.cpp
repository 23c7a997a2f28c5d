/*
 * Shows an error message in a bar that floats over the bottom of a window, outside its layouts. A
 * caller gets the bar from of(), and showErrorMessage() then colours, fills, places and raises it.
 * The bar filters its window's events to keep its place and stay on top until dismiss() hides it.
 */
#include "kestrova/widgets/page_snack_bar.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include "brenk_common/widgets/theme_manager.h"
#include "brenk_common/widgets/theme_style_sheet.h"

namespace kestrova {

namespace {
constexpr int kSnackBarMargin = 16;
constexpr int kSnackBarMaxWidth = 640;
}  // namespace

PageSnackBar::PageSnackBar(QWidget* window) : QWidget(window) {
  setObjectName(QStringLiteral("pageSnackBar"));
  setAttribute(Qt::WA_StyledBackground);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(16, 8, 8, 8);
  row->setSpacing(12);
  text_ = new QLabel(this);
  text_->setObjectName(QStringLiteral("snackBarText"));
  text_->setWordWrap(true);
  text_->setTextFormat(Qt::PlainText);
  row->addWidget(text_, 1);
  dismiss_ = new QPushButton(QString::fromLatin1(kDismissLabel), this);
  dismiss_->setObjectName(QStringLiteral("snackBarDismiss"));
  dismiss_->setCursor(Qt::PointingHandCursor);
  dismiss_->setFlat(true);
  row->addWidget(dismiss_, 0, Qt::AlignVCenter);
  connect(dismiss_, &QPushButton::clicked, this, &PageSnackBar::dismiss);
  window->installEventFilter(this);
  hide();
}

PageSnackBar* PageSnackBar::of(QWidget* context) {
  QWidget* window = context ? context->window() : nullptr;
  if (!window) return nullptr;
  // The window itself stores its bar: the object name and the direct-child search make a second
  // call return the same one.
  if (auto* existing = window->findChild<PageSnackBar*>(QStringLiteral("pageSnackBar"), Qt::FindDirectChildrenOnly)) {
    return existing;
  }
  return new PageSnackBar(window);
}

void PageSnackBar::showErrorMessage(const QString& text) {
  const auto& cs = brenk::currentTheme().colorScheme;
  setStyleSheet(QStringLiteral("#pageSnackBar { background: %1; border-radius: 6px; }"
                               "#snackBarText { color: %2; font-size: 14px; background: transparent; }"
                               "#snackBarDismiss { color: %2; font-weight: 600; border: none; padding: 6px 12px;"
                               " background: transparent; }")
                    .arg(brenk::cssColor(cs.error), brenk::cssColor(cs.onError)));
  text_->setText(text);
  // The text goes in first, because the height that place() works out depends on how it wraps.
  place();
  show();
  raise();
}

void PageSnackBar::dismiss() {
  text_->clear();
  hide();
}

// Rests on the bar's own hidden flag, so the message is also reported while the window itself is
// not on screen.
QString PageSnackBar::message() const { return isVisible() || !isHidden() ? text_->text() : QString(); }

bool PageSnackBar::eventFilter(QObject* watched, QEvent* event) {
  if (watched == parentWidget() && (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest)) {
    if (!isHidden()) place();
  }
  // A child added later is stacked above its siblings, so a bar on show lifts itself again.
  if (watched == parentWidget() && event->type() == QEvent::ChildAdded && !isHidden()) raise();
  return QWidget::eventFilter(watched, event);
}

void PageSnackBar::place() {
  QWidget* host = parentWidget();
  if (!host) return;
  // A window 1000 wide gives a bar 640 wide at x = 180; one 400 wide gives 368 at x = 16.
  const int width = std::min(kSnackBarMaxWidth, host->width() - 2 * kSnackBarMargin);
  const int height = heightForWidth(width) > 0 ? heightForWidth(width) : sizeHint().height();
  setGeometry((host->width() - width) / 2, host->height() - height - kSnackBarMargin, width, height);
}

}  // namespace kestrova
