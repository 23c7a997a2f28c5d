/*
 * Builds a centred title, a purpose line and a fixed notice inside a card, and returns them as a
 * page without a parent, so the caller has to place or own it.
 */
#include "kestrova/screens/settings/tabs/settings_tab_placeholder.h"

#include <QVBoxLayout>

#include "brenk_common/widgets/theme_manager.h"
#include "kestrova/widgets/page_parts.h"
#include "kestrova/widgets/small_views.h"

namespace kestrova {

QWidget* makeSettingsTabPlaceholder(const QString& label, const QString& purpose) {
  const auto& scheme = brenk::currentTheme().colorScheme;
  auto* inner = new QWidget;
  auto* column = new QVBoxLayout(inner);
  column->setSpacing(8);
  auto* title = pageText(label, 18, 600, scheme.onSurface, inner);
  title->setObjectName(QStringLiteral("settingsTabPlaceholderTitle"));
  title->setAlignment(Qt::AlignCenter);
  column->addWidget(title);
  auto* line = pageText(purpose, 13, 400, scheme.onSurfaceVariant, inner);
  line->setAlignment(Qt::AlignCenter);
  line->setWordWrap(true);
  column->addWidget(line);
  auto* note = pageText(QStringLiteral("This tab is not available in this version yet."), 12, 400,
                        scheme.onSurfaceVariant, inner);
  note->setAlignment(Qt::AlignCenter);
  column->addWidget(note);
  auto* page = new QWidget;
  // Keeps the label on the page itself, which lets the page be identified by tab without searching
  // its children.
  page->setProperty("settingsTabPlaceholder", label);
  auto* outer = new QVBoxLayout(page);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(new ContentCard(inner, QMargins(24, 32, 24, 32)), 0, Qt::AlignTop);
  // The stretch takes the spare height, so the card stays at the top instead of floating in the
  // middle.
  outer->addStretch(1);
  return page;
}

}  // namespace kestrova
