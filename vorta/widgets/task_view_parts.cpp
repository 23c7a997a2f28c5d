/*
 * Makes the fonts, glyph labels, icon buttons and message bars that task views share, and opens
 * issue pages. The helpers draw on the widget they are given for its font, theme, message host or
 * configuration, so it should already sit in its final widget tree. Labels and buttons are owned
 * by the parent passed in.
 */
#include "vorta/widgets/task_view_parts.h"

#include "brenk_common/theme/theme_data.h"
#include "brenk_common/widgets/icon_font.h"
#include "brenk_common/widgets/theme_scope.h"
#include "brenk_common/widgets/themed_glyph.h"
#include "vorta/src/vorta_config.h"
#include "vorta/widgets/issue_badges.h"
#include "vorta/widgets/snack_bar_host.h"

namespace vorta {

QFont taskFont(const QWidget* widget, double pixels, QFont::Weight weight) {
  QFont font = widget ? widget->font() : QFont();
  // Qt does not accept a pixel size of zero or less, so 0.3, which rounds to 0, becomes 1.
  font.setPixelSize(qMax(1, qRound(pixels)));
  font.setWeight(weight);
  return font;
}

QLabel* taskGlyphLabel(char16_t glyph, const QColor& color, int size, QWidget* parent) {
  auto* label = new QLabel(parent);
  // A (dimmed) colour of the theme is drawn again at a theme switch; any other is drawn as given.
  if (auto themed = brenk::schemeColorPickOf(brenk::themeFor(parent).colorScheme, color)) {
    brenk::setThemedGlyph(label, glyph, std::move(*themed), size);
  } else {
    label->setPixmap(brenk::iconFontIcon(glyph, color, size).pixmap(size, size));
  }
  label->setFixedSize(size, size);
  // Presses on the glyph reach the widget beneath it, so a label on a tappable card does not block
  // the tap.
  label->setAttribute(Qt::WA_TransparentForMouseEvents);
  return label;
}

QToolButton* taskIconButton(char16_t glyph, const QColor& color, int iconSize, const QString& toolTip,
                            const QString& key, QWidget* parent) {
  auto* button = new QToolButton(parent);
  button->setAutoRaise(true);
  if (auto themed = brenk::schemeColorPickOf(brenk::themeFor(parent).colorScheme, color)) {
    brenk::setThemedGlyph(button, glyph, std::move(*themed), iconSize);
  } else {
    button->setIcon(brenk::iconFontIcon(glyph, color, iconSize));
  }
  button->setIconSize(QSize(iconSize, iconSize));
  button->setToolTip(toolTip);
  // The button has no text, so screen readers are given the tool-tip.
  button->setAccessibleName(toolTip);
  button->setObjectName(key);
  button->setCursor(Qt::PointingHandCursor);
  return button;
}

QIcon taskTypeIcon(brenk::LineItemType type, int size) {
  const QString wire = brenk::toWire(type);
  return brenk::iconFontIcon(IssueTypeStyle::iconFor(wire), IssueTypeStyle::colorFor(wire), size);
}

void showTaskMessage(QWidget* context, const QString& text) {
  // Without a host around the context the message is dropped silently.
  if (SnackBarHost* host = SnackBarHost::of(context)) host->show(text, brenk::themeFor(context).colorScheme.inverseSurface);
}

void showTaskError(QWidget* context, const QString& text) {
  SnackBarHost* host = SnackBarHost::of(context);
  if (!host) return;
  const brenk::ColorScheme& scheme = brenk::themeFor(context).colorScheme;
  host->show(text, scheme.errorContainer.isValid() ? scheme.errorContainer : scheme.error);
}

void openIssuePage(const QWidget* context, const brenk::ScreenNavigation& navigation, const QString& projectId,
                   const QString& issueId) {
  // Project p1 and issue i7 give "/projects/p1/issues/i7", which the configuration then resolves.
  // The ids are inserted as they are, without escaping.
  const QString path =
      VortaConfig::of(context).resolve(QStringLiteral("/projects/") + projectId + QStringLiteral("/issues/") + issueId);
  // Pushing is preferred because it keeps the present page beneath; go is used only when there is
  // no push, and with neither nothing happens.
  if (navigation.push) {
    navigation.push(path, QVariant());
  } else if (navigation.go) {
    navigation.go(path);
  }
}

}  // namespace vorta
