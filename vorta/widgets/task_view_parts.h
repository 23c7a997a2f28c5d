#pragma once

#include <QColor>
#include <QIcon>
#include <QFont>
#include <QLabel>
#include <QString>
#include <QToolButton>
#include <QWidget>

#include "brenk_common/models/enums/line_item_type.h"
#include "brenk_common/navigation/screen_navigation.h"

namespace vorta {

// Small pieces the task lists, cards and forms share.

// The widget's font at a pixel size and weight.
QFont taskFont(const QWidget* widget, double pixels, QFont::Weight weight = QFont::Normal);
// One glyph of the icon font as a fixed-size label.
QLabel* taskGlyphLabel(char16_t glyph, const QColor& color, int size, QWidget* parent);
// A flat icon button with a tool-tip and an object name (the view key).
QToolButton* taskIconButton(char16_t glyph, const QColor& color, int iconSize, const QString& toolTip,
                            const QString& key, QWidget* parent);
// The type's icon in the type's colour.
QIcon taskTypeIcon(brenk::LineItemType type, int size);
// A plain transient message bar at the bottom of the window (batch outcomes, drops).
void showTaskMessage(QWidget* context, const QString& text);
// A transient message bar on the error-container colour (the error colour when it has none).
void showTaskError(QWidget* context, const QString& text);
// Opens an issue of the project on top of the present page ("/projects/<p>/issues/<i>").
void openIssuePage(const QWidget* context, const brenk::ScreenNavigation& navigation, const QString& projectId,
                   const QString& issueId);

}  // namespace vorta
