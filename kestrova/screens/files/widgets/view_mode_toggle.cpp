/*
 * Keeps two checkable buttons in step with the mode held by filesViewModeProvider. A click writes
 * the mode to the container, and show() sets both check marks from the stored value; the listener
 * calls show() as well when the mode changes elsewhere. The container is kept by pointer for the
 * clicks, so it must outlive the widget.
 */
#include "kestrova/screens/files/widgets/view_mode_toggle.h"

#include <QHBoxLayout>
#include <QToolButton>

#include "brenk_common/widgets/icon_font.h"
#include "brenk_common/widgets/theme_manager.h"
#include "kestrova/screens/files/widgets/file_tile_presentation.h"
#include "kestrova/services/providers/user_files_providers.h"

namespace kestrova {

ViewModeToggle::ViewModeToggle(brenk::ProviderContainer& container, QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("viewModeToggle"));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  brenk::ProviderContainer* holders = &container;
  auto make = [&](const QString& name, const QString& tip, FilesViewMode mode) {
    auto* button = new QToolButton(this);
    button->setObjectName(name);
    button->setToolTip(tip);
    button->setCheckable(true);
    button->setFixedSize(36, 32);
    connect(button, &QToolButton::clicked, this, [this, holders, mode] {
      holders->set(filesViewModeProvider, mode);
      // The click has already flipped the button's own check mark, so pressing the checked segment
      // would leave it unchecked. Showing the stored mode again puts the mark back, even when the
      // mode did not change.
      show(int(holders->read(filesViewModeProvider)));
    });
    row->addWidget(button);
    return button;
  };
  list_ = make(QStringLiteral("viewModeList"), QStringLiteral("List view"), FilesViewMode::list);
  grid_ = make(QStringLiteral("viewModeGrid"), QStringLiteral("Grid view"), FilesViewMode::grid);
  // Reads the theme on every run, so it serves both the first styling and later theme changes. It
  // needs list_ and grid_ to exist.
  const auto restyle = [this] {
    const auto& colors = brenk::currentTheme().colorScheme;
    const QString sheet = QStringLiteral("QToolButton { border: 1px solid %1; background: transparent; }"
                                         "QToolButton:checked { background: %2; }")
                              .arg(colors.outline.name(), colors.secondaryContainer.name());
    list_->setIcon(brenk::iconFontIcon(FilesGlyph::listView, colors.onSurface, 18));
    grid_->setIcon(brenk::iconFontIcon(FilesGlyph::gridView, colors.onSurface, 18));
    list_->setStyleSheet(sheet);
    grid_->setStyleSheet(sheet);
  };
  restyle();
  connect(&brenk::ThemeManager::instance(), &brenk::ThemeManager::themeChanged, this, restyle);
  subscription_ = container.listen(
      filesViewModeProvider, this, [this](FilesViewMode mode) { show(int(mode)); }, true);
}

void ViewModeToggle::show(int mode) {
  list_->setChecked(mode == int(FilesViewMode::list));
  grid_->setChecked(mode == int(FilesViewMode::grid));
}

}  // namespace kestrova
