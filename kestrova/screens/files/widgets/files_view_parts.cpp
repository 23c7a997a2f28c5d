#include "kestrova/screens/files/widgets/files_view_parts.h"

#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "brenk_common/widgets/icon_font.h"
#include "brenk_common/widgets/progress_ring.h"
#include "brenk_common/widgets/theme_manager.h"

namespace kestrova {

UploadOverlay::UploadOverlay(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("uploadOverlay"));
  setAttribute(Qt::WA_NoSystemBackground);
  auto* column = new QVBoxLayout(this);
  column->setAlignment(Qt::AlignCenter);
  column->addWidget(new brenk::ProgressRing(36, 3, brenk::currentTheme().colorScheme.primary, this));
  parent->installEventFilter(this);
  hide();
}

void UploadOverlay::setActive(bool active) {
  setGeometry(parentWidget()->rect());
  setVisible(active);
  if (active) raise();
}

bool UploadOverlay::eventFilter(QObject* watched, QEvent* event) {
  if (watched == parentWidget() && event->type() == QEvent::Resize) setGeometry(parentWidget()->rect());
  return false;
}

void UploadOverlay::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), QColor(0, 0, 0, 77));
}

QWidget* makeFilesEmptyState(char16_t glyph, const QString& title, const QString& line, const QString& buttonText,
                             char16_t buttonGlyph, bool filledButton, std::function<void()> onButton,
                             QWidget* parent, QPushButton** button) {
  const auto& scheme = brenk::currentTheme().colorScheme;
  auto* box = new QWidget(parent);
  box->setObjectName(QStringLiteral("filesEmptyState"));
  auto* column = new QVBoxLayout(box);
  column->setContentsMargins(48, 48, 48, 48);
  column->setSpacing(8);
  column->addStretch();
  auto* icon = new QLabel(box);
  icon->setPixmap(brenk::iconFontIcon(glyph, scheme.outline, 56).pixmap(56, 56));
  column->addWidget(icon, 0, Qt::AlignHCenter);
  auto* heading = new QLabel(title, box);
  heading->setObjectName(QStringLiteral("filesEmptyTitle"));
  QFont font = heading->font();
  font.setPixelSize(18);
  font.setWeight(QFont::DemiBold);
  heading->setFont(font);
  column->addWidget(heading, 0, Qt::AlignHCenter);
  auto* text = new QLabel(line, box);
  text->setObjectName(QStringLiteral("filesEmptyLine"));
  text->setWordWrap(true);
  text->setAlignment(Qt::AlignCenter);
  QColor faint = scheme.outline;
  faint.setAlphaF(0.7);
  text->setStyleSheet(QStringLiteral("color: %1;").arg(faint.name(QColor::HexArgb)));
  column->addWidget(text, 0, Qt::AlignHCenter);
  if (!buttonText.isEmpty()) {
    auto* action = new QPushButton(brenk::iconFontIcon(buttonGlyph, filledButton ? scheme.onPrimary : scheme.primary, 18),
                                   buttonText, box);
    action->setObjectName(QStringLiteral("filesEmptyButton"));
    action->setProperty("variant", filledButton ? QStringLiteral("filled") : QStringLiteral("outlined"));
    QObject::connect(action, &QPushButton::clicked, box, [onButton] {
      if (onButton) onButton();
    });
    column->addSpacing(8);
    column->addWidget(action, 0, Qt::AlignHCenter);
    if (button) *button = action;
  }
  column->addStretch();
  return box;
}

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

QWidget* makeFilesSpinner(QWidget* parent) {
  auto* box = new QWidget(parent);
  box->setObjectName(QStringLiteral("filesLoading"));
  auto* column = new QVBoxLayout(box);
  column->setAlignment(Qt::AlignCenter);
  column->addWidget(new brenk::ProgressRing(32, 3, brenk::currentTheme().colorScheme.primary, box));
  return box;
}

}  // namespace kestrova
