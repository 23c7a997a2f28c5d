#pragma once

#include <QList>
#include <QString>
#include <QToolButton>
#include <QWidget>
#include <optional>

#include "brenk_common/navigation/screen_navigation.h"

class QLabel;
class QHBoxLayout;

namespace vorta {

// The small app bar of the module's screens: the drawer leading element (when the shell shows
// one), the title and icon actions with tool-tips at the end.
class VortaAppBar : public QWidget {
  Q_OBJECT
 public:
  VortaAppBar(const QString& title, const brenk::ScreenNavigation& navigation, const QString& menuKey,
              QWidget* parent = nullptr);
  QToolButton* addAction(char16_t glyph, const QString& toolTip, const QString& key);
  // Any other action (a labelled button) at the end of the row.
  void addActionWidget(QWidget* widget);
  void setTitle(const QString& title);
  QString title() const;

 protected:
  void paintEvent(QPaintEvent*) override;
  void showEvent(QShowEvent* event) override;

 private:
  // The leading element as the bar's window and module scope give it now (a bar made before it
  // was placed in its window is placed again when shown).
  void placeLeading();

  QLabel* title_ = nullptr;
  QHBoxLayout* row_ = nullptr;
  brenk::ScreenNavigation navigation_;
  QString menuKey_;
  QWidget* leading_ = nullptr;
  std::optional<bool> narrow_;
};

}  // namespace vorta
