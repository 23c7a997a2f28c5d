#pragma once

#include <QObject>
#include <QPalette>
#include <QPointer>
#include <memory>

#include "brenk_common/theme/theme_data.h"
#include "brenk_common/utils/run_folder.h"

class QWidget;

namespace brenk {

class AppProxyStyle;

// Applies a ThemeData to the running program: the application palette, font, the proxy style
// and the style sheet, which every window without a parent carries (its widgets and child
// windows inherit it). Custom-painted widgets read theme() and repaint on themeChanged().
class ThemeManager : public QObject {
  Q_OBJECT

 public:
  static ThemeManager& instance();

  // Applies the theme. With `animate`, visible windows cross-fade from the old look to the new
  // one over `transitionMs`.
  void apply(const ThemeData& theme, bool animate = false, int transitionMs = 200);
  const ThemeData& theme() const { return theme_; }
  bool hasTheme() const { return applied_; }

  // The palette of a theme (also used by tests and by widgets outside the application style).
  static QPalette paletteFor(const ThemeData& theme);
  // The style sheet of a theme with its generated images, for a part of the window drawn in
  // another theme than the program's (ThemeScope).
  QString styleSheetFor(const ThemeData& theme);

  // The folder of this run's generated images (empty before the first theme); it is removed when
  // the application object goes, and folders of earlier runs that were killed are swept when it
  // is made.
  QString assetFolder() const { return assets_ ? assets_->path() : QString(); }
  static QString assetFolderPrefix() { return QStringLiteral("theme-assets-"); }

 signals:
  void themeChanged();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  ThemeManager();
  QString writeAsset(const QString& name, const QString& svg);
  void replaceApplicationSheet(const QString& sheet);
  static void releaseAssets();

  ThemeData theme_;
  bool applied_ = false;
  QPointer<AppProxyStyle> style_;
  std::unique_ptr<RunFolder> assets_;
};

// The current theme of the program (a default theme before any was applied).
const ThemeData& currentTheme();

}  // namespace brenk
