#pragma once

#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QString>
#include <QWidget>
#include <functional>

namespace kestrova {

// Pieces the settings tabs and pages share.

// A scrolling page holding `content` at its natural height (the whole tab scrolls).
QScrollArea* settingsScrollPage(QWidget* content, QWidget* parent = nullptr);
// The outermost scrolling page a tab's `view` shows (none for a view that does not scroll).
QScrollArea* settingsViewPage(QWidget* view);
// The "Read Only" badge with an eye icon.
QWidget* readOnlyBadge(QWidget* parent = nullptr);
// A tab's heading: the title and the line under it (the line's label is named "settingsHeaderLine").
QWidget* settingsHeader(const QString& title, const QString& line, QLabel** lineLabel = nullptr, QWidget* parent = nullptr);
// A small caption above a field (12 px, weight 600), with a red " *" when required.
QLabel* fieldCaption(const QString& text, bool required = false, QWidget* parent = nullptr);
// A field the user may edit keeps the theme's field look; one only read is filled with the
// highest surface container, so the two look different.
void setFieldEditable(QLineEdit* field, bool editable);
void setFieldEditable(QPlainTextEdit* field, bool editable);
// The error row of a list card: an error icon, the text in the error colour and "Retry" (its
// object name `retryName`), which calls `retry`.
QWidget* settingsListErrorRow(const QString& text, const QString& retryName, std::function<void()> retry,
                              QWidget* parent = nullptr);
// The one-line empty text of a list card, centred and faded.
QLabel* settingsListEmptyText(const QString& text, QWidget* parent = nullptr);
// The monospace font of keys, commands and addresses, in a pixel size.
QFont settingsMonospaceFont(int pixelSize);
// The semantic colours the member lists use.
QColor settingsGreen();
QColor settingsAmber();

}  // namespace kestrova
