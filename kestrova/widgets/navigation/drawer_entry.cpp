/*
 * Gives a push button the shared look of a drawer row, setting its icon, font and style sheet from
 * the theme current at the call, so a row has to be styled again after a theme switch.
 */
#include "kestrova/widgets/navigation/drawer_entry.h"

#include <QColor>
#include <QFont>
#include <QSize>

#include "brenk_common/widgets/icon_font.h"
#include "brenk_common/widgets/theme_manager.h"

namespace kestrova {

void styleDrawerEntry(QPushButton* row, char16_t glyph, bool selected, bool danger) {
  const brenk::ColorScheme& scheme = brenk::currentTheme().colorScheme;
  row->setProperty("buttonKind", QStringLiteral("text"));
  // Danger wins over selection, so a destructive entry keeps the error colour.
  const QColor iconColor = danger ? scheme.error : selected ? scheme.primary : scheme.onSurfaceVariant;
  row->setIcon(brenk::iconFontIcon(glyph, iconColor, 22));
  row->setIconSize(QSize(22, 22));
  QFont font = row->font();
  font.setPixelSize(14);
  font.setWeight(selected ? QFont::DemiBold : QFont::Normal);
  row->setFont(font);
  // HexArgb below keeps this alpha in the style sheet; plain name() would write an opaque fill.
  QColor selectedFill = scheme.primary;
  selectedFill.setAlphaF(0.12);
  row->setStyleSheet(QStringLiteral("QPushButton { text-align: left; padding: 12px 16px; border: none; border-radius: 24px; "
                                    "color: %1; background: %2; }")
                         .arg((danger ? scheme.error : scheme.onSurface).name(),
                              selected ? selectedFill.name(QColor::HexArgb) : QStringLiteral("transparent")));
}

}  // namespace kestrova
