#pragma once

#include <QString>
#include <QWidget>

#include "brenk_common/providers/provider_container.h"
#include "kestrova/screens/screen_navigation_support.h"

namespace kestrova {

// An in-app share link ("/s/<ref>"): a neutral waiting view that, right after it is shown,
// moves on once and replaces itself. A record reference opens the record ("/records/<id>")
// with the record when the user's records hold it (by its address or its file id); a report
// reference opens the report editor; a public reference goes home with "This link opens in the
// web viewer"; anything else goes home with "You don't have access to this item". The log names
// references only shortened.
class ShareResolverScreen : public QWidget {
  Q_OBJECT
 public:
  ShareResolverScreen(brenk::ProviderContainer& container, ShellRouting routing, QString ref, QWidget* parent = nullptr);

 private:
  void resolve();
  void openRecord(const QString& id);
  void refuse(const QString& reason);

  brenk::ProviderContainer& container_;
  ShellRouting routing_;
  QString ref_;
  bool resolved_ = false;
};

// The shared-link page.
class ScreenRegistry;
void registerShareScreens(ScreenRegistry& registry);

}  // namespace kestrova
