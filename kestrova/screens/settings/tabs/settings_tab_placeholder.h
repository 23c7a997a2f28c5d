#pragma once

#include <QString>
#include <QWidget>

namespace kestrova {

// The view of a settings tab whose area has not installed its own yet: the tab's name and
// what it will hold. Each such tab is one entry of the tab table (settings_tabs.cpp); its area
// replaces the entry's view.
QWidget* makeSettingsTabPlaceholder(const QString& label, const QString& purpose);

}  // namespace kestrova
