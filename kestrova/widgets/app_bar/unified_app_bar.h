#pragma once

#include <QColor>
#include <QPointer>
#include <QToolButton>
#include <QWidget>
#include <functional>
#include <optional>

#include "brenk_common/providers/provider_container.h"
#include "brenk_common/theme/gradient_config.h"

class QHBoxLayout;

namespace kestrova {

class AppRouter;

// The app bar of every shell page, 64 pixels high over the user's header gradient: the back or
// menu button, the logo, the desktop navigation row, the page's actions and the global buttons
// (appearance, "My Tickets", "Wiki", notifications, the account menu). It follows the theme
// settings, the preferences, the page actions, the user and its own width.
class UnifiedAppBar : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kHeight = 64;
  UnifiedAppBar(brenk::ProviderContainer& container, AppRouter& router, QWidget* parent = nullptr);

  void setShowBackButton(bool show);
  bool showBackButton() const { return showBackButton_; }
  QSize sizeHint() const override { return {640, kHeight}; }

  // Opens the profile from the account menu (a dialog when one is installed, else the profile
  // page); `parent` is the bar.
  using ProfileOpener = std::function<void(QWidget* parent, brenk::ProviderContainer& container)>;
  static void setProfileOpener(ProfileOpener opener);

  // The colour of the texts and icons on the bar of `widget` (white or near-black, whichever
  // reads on the bar's gradient, which keeps its colours in both modes where the theme's
  // on-primary does not); the theme's on-primary off a bar.
  static QColor inkFor(const QWidget* widget);
  QColor ink() const;

  // The account menu's actions.
  void openProfile();
  void openSettings();
  void signOut();

 signals:
  // The menu button asks the shell to open its drawer.
  void menuRequested();

 protected:
  void paintEvent(QPaintEvent*) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  // While hidden, the bar is built once when next shown, at the width it is shown at.
  void scheduleRebuild();
  void rebuild();
  QToolButton* iconButton(char16_t glyph, const QString& tooltip, int size, const QString& name);
  // The page's actions follow the page and its list in the row as it is: after the shell first
  // shows, the page publishes them once its route is the active one, and the row stays.
  void followPageActions();
  void refreshPageActions();
  // Puts the "My Tickets" button beside the appearance picker, or takes it away, as the tickets
  // project is found or not; the rest of the row stays as it is.
  void refreshTicketsButton();

  brenk::ProviderContainer& container_;
  AppRouter& router_;
  bool showBackButton_ = false;
  bool rebuildPending_ = false;
  bool rebuildWhenShown_ = false;
  bool ticketsAsked_ = false;
  int builtForWidthClass_ = -1;
  QWidget* row_ = nullptr;
  // Where the block of the page's actions starts in the row, and its items: none, or the
  // spacing before, their host and the spacing after.
  int pageActionsAt_ = 0;
  int pageActionItems_ = 0;
  QPointer<QWidget> picker_;
  QPointer<QToolButton> ticketsButton_;
  brenk::ProviderSubscription theme_;
  brenk::ProviderSubscription preferences_;
  brenk::ProviderSubscription actions_;
  brenk::ProviderSubscription activeRoute_;
  brenk::ProviderSubscription user_;
  brenk::ProviderSubscription tickets_;
  // The last gradient the ink was found for, and that ink: the bar's items ask for it as they are
  // made and each time they paint, and finding it weighs the contrast along the whole gradient.
  struct KeptInk {
    brenk::LinearGradient gradient;
    QColor ink;
  };
  mutable std::optional<KeptInk> keptInk_;
};

}  // namespace kestrova
