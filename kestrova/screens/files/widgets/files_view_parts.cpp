#include "kestrova/screens/files/widgets/files_view_parts.h"

#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "brenk_common/widgets/icon_font.h"
#include "brenk_common/widgets/progress_ring.h"
#include "brenk_common/widgets/theme_manager.h"
#include "kestrova/widgets/page_parts.h"

namespace kestrova {

UploadOverlay::UploadOverlay(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("uploadOverlay"));
  // Without a background of its own the layer's translucent fill blends with what the parent has
  // painted.
  setAttribute(Qt::WA_NoSystemBackground);
  auto* column = new QVBoxLayout(this);
  column->setAlignment(Qt::AlignCenter);
  column->addWidget(new brenk::ProgressRing(36, 3, brenk::currentTheme().colorScheme.primary, this));
  // The parent is used here and in setActive, so it must not be null.
  parent->installEventFilter(this);
  hide();
}

// Raising on each activation puts the layer above siblings added since it was created.
void UploadOverlay::setActive(bool active) {
  setGeometry(parentWidget()->rect());
  setVisible(active);
  if (active) raise();
}

bool UploadOverlay::eventFilter(QObject* watched, QEvent* event) {
  // Returning false afterwards lets the parent handle its own resize as usual.
  if (watched == parentWidget() && event->type() == QEvent::Resize) setGeometry(parentWidget()->rect());
  return false;
}

void UploadOverlay::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), QColor(0, 0, 0, 77));
}

// With an empty buttonText no button is made, and a caller that passed button receives null.
QWidget* makeFilesEmptyState(char16_t glyph, const QString& title, const QString& line, const QString& buttonText,
                             char16_t buttonGlyph, bool filledButton, std::function<void()> onButton,
                             QWidget* parent, QPushButton** button) {
  QPushButton* action = nullptr;
  if (!buttonText.isEmpty()) {
    action = pageButton(buttonText, filledButton ? "filled" : "outlined", buttonGlyph);
    action->setObjectName(QStringLiteral("filesEmptyButton"));
    QObject::connect(action, &QPushButton::clicked, action, [onButton] {
      if (onButton) onButton();
    });
  }
  QWidget* box = pageMessage(glyph, brenk::currentTheme().colorScheme.outline, title, line, action, parent);
  box->setObjectName(QStringLiteral("filesEmptyState"));
  // This relies on pageMessage returning a widget that already has a layout.
  box->layout()->setContentsMargins(48, 48, 48, 48);
  if (button) *button = action;
  return box;
}

// An empty onRetry leaves the button out; the two stretches keep the content in the vertical
// middle.
QWidget* makeFilesMessage(const QString& text, std::function<void()> onRetry, QWidget* parent) {
  auto* box = new QWidget(parent);
  auto* column = new QVBoxLayout(box);
  column->addStretch();
  auto* label = new QLabel(text, box);
  label->setObjectName(QStringLiteral("filesMessage"));
  label->setWordWrap(true);
  label->setAlignment(Qt::AlignCenter);
  column->addWidget(label);
  if (onRetry) {
    auto* retry = new QPushButton(QStringLiteral("Retry"), box);
    retry->setObjectName(QStringLiteral("filesRetry"));
    QObject::connect(retry, &QPushButton::clicked, box, [onRetry] { onRetry(); });
    column->addWidget(retry, 0, Qt::AlignHCenter);
  }
  column->addStretch();
  return box;
}

QWidget* makeFilesSpinner(QWidget* parent) { return pageSpinner(parent, 32); }

}  // namespace kestrova
