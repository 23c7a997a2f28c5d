#pragma once

#include <QLabel>
#include <QString>
#include <QWidget>
#include <functional>

#include "brenk_common/navigation/screen_navigation.h"

namespace vorta {

// The app bar of an issue's own page: the module's leading element (named `leadingKey`), the
// title, and an optional "Refresh" action (named `refreshKey`).
class IssueAppBar : public QWidget {
  Q_OBJECT
 public:
  IssueAppBar(const brenk::ScreenNavigation& navigation, const QString& title, const QString& leadingKey,
              QWidget* parent, std::function<void()> onRefresh = {}, const QString& refreshKey = QString());
  void setTitle(const QString& title);
  QString title() const;

 private:
  QLabel* title_ = nullptr;
};

}  // namespace vorta
