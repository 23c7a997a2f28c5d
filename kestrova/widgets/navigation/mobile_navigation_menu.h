#pragma once

#include <QFrame>
#include <QPushButton>

#include "brenk_common/providers/provider_container.h"

class QVBoxLayout;

namespace kestrova {

class AppRouter;

// The drawer of narrow windows: the user's header over the active gradient, the five areas,
// "My Tickets" (when the account has a ticket project), "Wiki", the account entries,
// "Appearance" and "Sign Out".
class MobileNavigationMenu : public QFrame {
  Q_OBJECT
 public:
  static constexpr int kWidth = 304;
  MobileNavigationMenu(brenk::ProviderContainer& container, AppRouter& router, QWidget* parent = nullptr);

  // The entry with this label (for tests), or null.
  QPushButton* entry(const QString& label) const;

 signals:
  void closeRequested();

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  void rebuild();
  void addEntry(QVBoxLayout* list, const QString& label, char16_t glyph, bool selected, std::function<void()> action,
                bool danger = false);
  void showAppearanceDialog();
  void handleSignOut();

  brenk::ProviderContainer& container_;
  AppRouter& router_;
  QWidget* body_ = nullptr;
  QWidget* header_ = nullptr;
  brenk::ProviderSubscription user_;
  brenk::ProviderSubscription preferences_;
  brenk::ProviderSubscription tickets_;
};

}  // namespace kestrova
