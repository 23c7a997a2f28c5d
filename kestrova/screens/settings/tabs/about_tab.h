#pragma once

#include <QWidget>

#include "kestrova/services/utils/changelog.h"

class QVBoxLayout;

namespace kestrova {

// The badge text of a change's category: "New", "Improved", "Fixed", "Updated".
QString changeCategoryBadge(ChangeCategory category);
// The versions of a changelog, newest first (FormatError for a header that is not a version).
Changelog newestFirst(Changelog changelog);

// The "About" tab: the program's changelog, version by version, newest first. The changelog
// is read on the turn after the tab is made (a progress ring meanwhile).
class AboutTab : public QWidget {
  Q_OBJECT
 public:
  explicit AboutTab(TextAssetLoader loader = loadBundledTextAsset, QWidget* parent = nullptr);
  // The versions shown, in order (empty while loading or after a failure).
  QStringList shownVersions() const { return versions_; }

 private:
  void load();
  TextAssetLoader loader_;
  QVBoxLayout* column_;
  QWidget* spinner_;
  QStringList versions_;
};

}  // namespace kestrova
