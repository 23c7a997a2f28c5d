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
  const auto& scheme = brenk::currentTheme().colorScheme;
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  brenk::ProviderContainer* holders = &container;
  auto make = [&](char16_t glyph, const QString& name, const QString& tip, FilesViewMode mode) {
    auto* button = new QToolButton(this);
    button->setObjectName(name);
    button->setToolTip(tip);
    button->setCheckable(true);
    button->setIcon(brenk::iconFontIcon(glyph, scheme.onSurface, 18));
    button->setFixedSize(36, 32);
    button->setStyleSheet(QStringLiteral("QToolButton { border: 1px solid %1; background: transparent; }"
                                         "QToolButton:checked { background: %2; }")
                              .arg(scheme.outline.name(), scheme.secondaryContainer.name()));
    connect(button, &QToolButton::clicked, this, [this, holders, mode] {
      holders->set(filesViewModeProvider, mode);
      show(int(holders->read(filesViewModeProvider)));
    });
    row->addWidget(button);
    return button;
  };
  list_ = make(FilesGlyph::listView, QStringLiteral("viewModeList"), QStringLiteral("List view"), FilesViewMode::list);
  grid_ = make(FilesGlyph::gridView, QStringLiteral("viewModeGrid"), QStringLiteral("Grid view"), FilesViewMode::grid);
  subscription_ = container.listen(
      filesViewModeProvider, this, [this](FilesViewMode mode) { show(int(mode)); }, true);
}

void ViewModeToggle::show(int mode) {
  list_->setChecked(mode == int(FilesViewMode::list));
  grid_->setChecked(mode == int(FilesViewMode::grid));
}

}  // namespace kestrova
