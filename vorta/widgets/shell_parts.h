#pragma once

#include <QLabel>
#include <QMargins>
#include <QToolButton>
#include <QWidget>
#include <optional>

#include "brenk_common/navigation/screen_navigation.h"

namespace vorta {

// The menu button of a module screen's app bar: opens the drawer of the shell around it.
class DrawerMenuButton : public QToolButton {
  Q_OBJECT
 public:
  explicit DrawerMenuButton(QWidget* parent = nullptr);

  // The leading element of a module screen's app bar: on a narrow window in stand-alone mode
  // the menu button (named `elementKey`), after a back button when the navigation can pop;
  // otherwise none (the app bar keeps its default).
  static QWidget* leading(QWidget* context, const brenk::ScreenNavigation& navigation,
                          const QString& elementKey = QString());
  // 96 when `leading` shows both buttons, otherwise none.
  static std::optional<int> leadingWidth(const QWidget* context, const brenk::ScreenNavigation& navigation);
};

// A label in upper case, 11 pixels, weight 600, letter spacing 0.5, on-surface at alpha 140.
class SectionLabelText : public QLabel {
  Q_OBJECT
 public:
  explicit SectionLabelText(const QString& text, QWidget* parent = nullptr);
};

// A child on the theme's card colour with corners of 8 and one soft shadow, clipped to them.
class ContentCard : public QWidget {
  Q_OBJECT
 public:
  explicit ContentCard(QWidget* child, QMargins margin = QMargins(), QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent*) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  QWidget* child_;
};

}  // namespace vorta
