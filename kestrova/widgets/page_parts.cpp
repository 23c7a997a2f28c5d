/*
 * Small factories for the text, icons, buttons and blocks that pages are put together from; the
 * larger ones, such as pageMessage() and countPill(), build on the simpler ones. Text and icon
 * colours are compared with the current scheme: a match is stored as a reference into the theme so
 * that it follows a switch, while other colours, and those written into style sheets, keep the
 * value they had at the call. The widgets belong to the parent passed in, or to the caller when it
 * is null.
 */
#include "kestrova/widgets/page_parts.h"

#include <QFrame>
#include <QVBoxLayout>

#include "brenk_common/theme/theme_color_roles.h"
#include "brenk_common/widgets/elided_label.h"
#include "brenk_common/widgets/progress_ring.h"
#include "brenk_common/widgets/icon_font.h"
#include "brenk_common/widgets/themed_glyph.h"
#include "brenk_common/widgets/wrapped_label.h"
#include "brenk_common/widgets/theme_manager.h"
#include "kestrova/widgets/dialog_support.h"

namespace kestrova {

// Returns the label it was given, so the helpers below can wrap a constructor call in it. The role
// is looked up by colour value in the scheme of the moment, so callers should read the colour from
// the current theme, not from a copy kept from before a switch.
QLabel* stylePageText(QLabel* label, int pixelSize, int weight, const QColor& color) {
  label->setTextFormat(Qt::PlainText);
  QFont font = label->font();
  font.setPixelSize(pixelSize);
  font.setWeight(static_cast<QFont::Weight>(weight));
  label->setFont(font);
  // A colour of the theme is asked for by name, so the label follows a theme switch without a
  // style sheet of its own; any other colour is set as given.
  if (const auto role = brenk::themeColorRoleOf(brenk::currentTheme().colorScheme, color)) {
    label->setProperty(brenk::kThemeColorProperty, *role);
  } else if (color.isValid()) {
    label->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(cssColor(color)));
  }
  return label;
}

QLabel* pageText(const QString& text, int pixelSize, int weight, const QColor& color, QWidget* parent) {
  return stylePageText(new QLabel(text, parent), pixelSize, weight, color);
}

QLabel* pageWrappedText(const QString& text, int pixelSize, int weight, const QColor& color, QWidget* parent) {
  return stylePageText(new brenk::WrappedLabel(text, parent), pixelSize, weight, color);
}

QLabel* pageElidedText(const QString& text, int pixelSize, int weight, const QColor& color, QWidget* parent) {
  auto* label = stylePageText(new brenk::ElidedLabel(text, parent), pixelSize, weight, color);
  label->setToolTip(text);
  return label;
}

QLabel* pageIcon(char16_t glyph, const QColor& color, int size, QWidget* parent) {
  // A colour of the theme, or one dimmed, is kept through a theme switch; any other is drawn as given.
  const auto& scheme = brenk::currentTheme().colorScheme;
  const auto themed = brenk::schemeColorOf(scheme, color);
  // Looked up only when there is no exact match, so at most one of the two holds a value and the
  // exact match wins.
  const auto dimmed = themed ? std::nullopt : brenk::schemeColorPickOf(scheme, color);
  if (!themed && !dimmed) return iconLabel(glyph, color, size, parent);
  auto* label = new QLabel(parent);
  if (themed) {
    brenk::setThemedGlyph(label, glyph, *themed, size);
  } else {
    brenk::setThemedGlyph(label, glyph, *dimmed, size);
  }
  // The fixed square keeps layouts from stretching or squeezing the glyph's place.
  label->setFixedSize(size, size);
  return label;
}

QToolButton* pageIconButton(char16_t glyph, const QString& tooltip, const QColor& color, int size, QWidget* parent) {
  auto* button = new QToolButton(parent);
  // A colour of the theme is kept through a theme switch; any other is drawn as given.
  if (const auto themed = brenk::schemeColorOf(brenk::currentTheme().colorScheme, color)) {
    brenk::setThemedGlyph(button, glyph, *themed, size);
  } else {
    button->setIcon(brenk::iconFontIcon(glyph, color, size));
  }
  // Needed in both branches: Qt does not draw an icon larger than iconSize, whose default comes
  // from the style.
  button->setIconSize(QSize(size, size));
  button->setToolTip(tooltip);
  button->setAutoRaise(true);
  button->setCursor(Qt::PointingHandCursor);
  return button;
}

QPushButton* pageButton(const QString& text, const char* kind, char16_t glyph, QWidget* parent) {
  auto* button = new QPushButton(text, parent);
  button->setProperty("buttonKind", QString::fromLatin1(kind));
  button->setCursor(Qt::PointingHandCursor);
  if (glyph) {
    // The kind is compared as a QByteArray, by content; comparing the char pointers would compare
    // addresses. Pointers to scheme members are passed instead of colours, so that the glyph is
    // tied to a role and not to one theme's value.
    brenk::setThemedGlyph(button, glyph,
                          QByteArray(kind) == "filled" ? &brenk::ColorScheme::onPrimary : &brenk::ColorScheme::primary, 18);
    button->setIconSize(QSize(18, 18));
  }
  return button;
}

QWidget* pageDivider(Qt::Orientation orientation, QWidget* parent) {
  auto* line = new QFrame(parent);
  line->setObjectName(QStringLiteral("pageDivider"));
  // Only the thickness is fixed; the length is left to the layout.
  if (orientation == Qt::Horizontal) {
    line->setFixedHeight(1);
  } else {
    line->setFixedWidth(1);
  }
  line->setStyleSheet(QStringLiteral("background: %1;").arg(cssColor(brenk::currentTheme().dividerColor)));
  return line;
}

// Stacks the parts in one centred column. An empty line or a null button is left out altogether,
// so it takes up no space. A button that is given moves into the box, whatever parent it had
// before, and is deleted with it.
QWidget* pageMessage(char16_t glyph, const QColor& iconColor, const QString& title, const QString& line,
                     QPushButton* button, QWidget* parent) {
  const auto& scheme = brenk::currentTheme().colorScheme;
  auto* box = new QWidget(parent);
  auto* column = new QVBoxLayout(box);
  column->setAlignment(Qt::AlignCenter);
  column->setSpacing(8);
  column->addWidget(pageIcon(glyph, iconColor, 56, box), 0, Qt::AlignHCenter);
  auto* heading = pageText(title, 18, 600, scheme.onSurface, box);
  heading->setObjectName(QStringLiteral("pageMessageTitle"));
  heading->setAlignment(Qt::AlignCenter);
  // Without wrapping, a long title would make the box ask for the full width of its text.
  heading->setWordWrap(true);
  column->addWidget(heading);
  if (!line.isEmpty()) {
    auto* text = pageText(line, 14, 400, scheme.onSurfaceVariant, box);
    text->setObjectName(QStringLiteral("pageMessageLine"));
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    column->addWidget(text);
  }
  if (button) {
    button->setParent(box);
    column->addSpacing(8);
    column->addWidget(button, 0, Qt::AlignHCenter);
  }
  return box;
}

QWidget* pageSpinner(QWidget* parent, int size) {
  auto* box = new QWidget(parent);
  box->setObjectName(QStringLiteral("pageSpinner"));
  auto* column = new QVBoxLayout(box);
  column->setAlignment(Qt::AlignCenter);
  // The alignment centres the ring in the box instead of stretching it over the whole place.
  column->addWidget(new brenk::ProgressRing(size, 3.5, brenk::currentTheme().colorScheme.primary, box), 0,
                    Qt::AlignCenter);
  return box;
}

QLabel* countPill(int count, QWidget* parent) {
  const auto& scheme = brenk::currentTheme().colorScheme;
  auto* pill = pageText(QString::number(count), 11, 700, scheme.onPrimaryContainer, parent);
  pill->setObjectName(QStringLiteral("countPill"));
  pill->setAlignment(Qt::AlignCenter);
  // This sheet replaces any that stylePageText() has set on the label, so the text colour is
  // repeated here next to the fill.
  pill->setStyleSheet(QStringLiteral("color: %1; background: %2; border-radius: 9px; padding: 1px 8px;")
                          .arg(cssColor(scheme.onPrimaryContainer), cssColor(scheme.primaryContainer)));
  return pill;
}

}  // namespace kestrova
