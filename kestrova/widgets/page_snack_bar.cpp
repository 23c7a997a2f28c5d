#include "kestrova/widgets/page_snack_bar.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include "brenk_common/widgets/theme_manager.h"
#include "brenk_common/widgets/theme_style_sheet.h"

namespace kestrova {

PageSnackBar* PageSnackBar::of(QWidget* context) {
  QWidget* window = context ? context->window() : nullptr;
  if (!window) return nullptr;
  if (auto* bar = window->findChild<PageSnackBar*>(QString(), Qt::FindDirectChildrenOnly)) return bar;
  return new PageSnackBar(window);
}

PageSnackBar::PageSnackBar(QWidget* window) : QWidget(window) {
  setObjectName(QStringLiteral("pageSnackBar"));
  setAttribute(Qt::WA_StyledBackground);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(16, 10, 8, 10);
  text_ = new QLabel(this);
  text_->setTextFormat(Qt::PlainText);
  text_->setWordWrap(true);
  row->addWidget(text_, 1);
  dismiss_ = new QPushButton(QString::fromLatin1(kDismissLabel), this);
  dismiss_->setFlat(true);
  dismiss_->setCursor(Qt::PointingHandCursor);
  connect(dismiss_, &QPushButton::clicked, this, &PageSnackBar::dismiss);
  row->addWidget(dismiss_);
  window->installEventFilter(this);
  hide();
}

void PageSnackBar::showErrorMessage(const QString& text) {
  const auto& cs = brenk::currentTheme().colorScheme;
  setStyleSheet(QStringLiteral("#pageSnackBar { background: %1; border-radius: 8px; } QLabel { color: %2; }"
                               " QPushButton { color: %2; font-weight: 600; border: none; padding: 4px 10px; }")
                    .arg(brenk::cssColor(cs.error), brenk::cssColor(cs.onError)));
  text_->setText(text);
  place();
  show();
  raise();
}

void PageSnackBar::dismiss() {
  text_->clear();
  hide();
}

QString PageSnackBar::message() const { return isVisible() || isVisibleTo(parentWidget()) ? text_->text() : QString(); }

bool PageSnackBar::eventFilter(QObject* watched, QEvent* event) {
  if (watched == parentWidget() && event->type() == QEvent::Resize && !isHidden()) place();
  if (watched == parentWidget() && event->type() == QEvent::ChildAdded && !isHidden()) raise();
  return QWidget::eventFilter(watched, event);
}

void PageSnackBar::place() {
  QWidget* window = parentWidget();
  if (!window) return;
  const int width = std::min(window->width() - 24, 640);
  const int height = heightForWidth(width) > 0 ? heightForWidth(width) : sizeHint().height();
  setGeometry((window->width() - width) / 2, window->height() - height - 16, width, height);
}

}  // namespace kestrova
