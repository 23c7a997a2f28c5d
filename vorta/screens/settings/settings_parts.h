#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

#include "brenk_common/navigation/screen_navigation.h"

namespace vorta {

// The small views the module's settings and profile pages share.

// The trimmed text, none when it is empty.
std::optional<QString> givenText(const QString& text);
// Calls `changed` when `owner` shows and after each resize of its window, while `owner` lives.
void onWindowResize(QWidget* owner, std::function<void()> changed);

// A page's header bar: the leading element of `DrawerMenuButton::leading` (named `menuKey`),
// made again when the window crosses the shell's narrow width, then the title.
class SettingsHeaderBar : public QWidget {
  Q_OBJECT
 public:
  SettingsHeaderBar(const QString& title, brenk::ScreenNavigation navigation, QString menuKey, QWidget* parent);

 private:
  void placeLeading();

  brenk::ScreenNavigation navigation_;
  QString menuKey_;
  QWidget* leading_ = nullptr;
  std::optional<bool> narrow_;
};
// Plain text of the given pixel size and weight in a colour (invalid: the theme's text colour).
QLabel* settingsText(const QString& text, int pixelSize, int weight, const QColor& color, QWidget* parent);
// A page column that scrolls as a whole, holding `content`.
QWidget* settingsScroll(QWidget* content, QWidget* parent);
// A button filled in the error colour with on-error text.
void styleDangerButton(QPushButton* button);
// The "Read Only" badge: an eye and the text on the highest surface container, corners of 4.
QWidget* readOnlyBadge(QWidget* parent);
// A field's label: 12 px, weight 600, followed by " *" in the error colour when required.
QLabel* fieldLabel(const QString& text, bool required, QWidget* parent);
QString fieldLabelHtml(const QString& text, bool required, const QWidget* context);

}  // namespace vorta

class QDialog;

namespace vorta {

// A modal question over the window of `context`: the title, the text, "Cancel" and the
// error-coloured confirm button. `onYes` runs only for the confirm button (dismissing is no).
// Gives the open dialog, which deletes itself when closed.
QDialog* openConfirmation(QWidget* context, const QString& title, const QString& text, const QString& confirmLabel,
                          std::function<void()> onYes);

}  // namespace vorta
