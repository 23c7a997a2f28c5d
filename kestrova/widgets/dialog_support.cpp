/*
 * Small helpers shared by the dialogs: a reference size to lay out against, and icon, close button
 * and colour builders that draw on the icon font and theme.
 */
#include "kestrova/widgets/dialog_support.h"

#include <QGuiApplication>
#include <QScreen>

#include "brenk_common/widgets/icon_font.h"
#include "brenk_common/widgets/theme_manager.h"

namespace kestrova {

QSize dialogHostSize(const QWidget* parent) {
  // A window not yet shown may not have its real size, so the screen is used until it is visible.
  if (parent && parent->window() && parent->window()->isVisible()) return parent->window()->size();
  const QScreen* screen = parent && parent->screen() ? parent->screen() : QGuiApplication::primaryScreen();
  return screen ? screen->availableSize() : QSize(1280, 800);
}

QLabel* iconLabel(char16_t glyph, const QColor& color, int size, QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setPixmap(brenk::iconFontIcon(glyph, color, size).pixmap(size, size));
  label->setFixedSize(size, size);
  return label;
}

// The caller connects clicked; the button closes nothing by itself.
QToolButton* closeButton(QWidget* parent) {
  auto* button = new QToolButton(parent);
  button->setObjectName(QStringLiteral("closeButton"));
  button->setIcon(brenk::iconFontIcon(brenk::IconGlyph::close, brenk::currentTheme().colorScheme.onSurfaceVariant, 20));
  button->setIconSize(QSize(20, 20));
  button->setToolTip(QStringLiteral("Close"));
  button->setAutoRaise(true);
  return button;
}

QColor faded(QColor color, double alpha) {
  // Multiplies the existing alpha: 0.5 faded by 0.6 becomes 0.3.
  color.setAlphaF(static_cast<float>(color.alphaF() * alpha));
  return color;
}

}  // namespace kestrova
