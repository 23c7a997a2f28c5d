#pragma once

#include <QPushButton>
#include <QVariantAnimation>
#include <QWidget>
#include <functional>

#include "brenk_common/navigation/screen_navigation.h"
#include "brenk_common/providers/provider_container.h"
#include "brenk_common/theme/color_scheme.h"

class QMenu;
class QAction;
class QToolButton;
class QGraphicsOpacityEffect;

namespace kestrova {

// Runs the shared creation flow for a new standalone assessment ("New Assessment", category
// "General") on behalf of `view`. `onError` gets the flow's message (also for a cancelled dialog),
// or "Failed to create assessment: <error>" when the flow itself throws; each callback runs only
// while `view` exists.
void startNewAssessmentFlow(QWidget* view, brenk::ProviderContainer& container, brenk::ScreenNavigation navigation,
                            std::function<void(const QString&)> onError, std::function<void()> onSuccess);

// The app bar's "New" button: a menu with "New Assessment" (disabled while its flow runs) and
// "Voice Recording".
class NewMenuButton : public QPushButton {
  Q_OBJECT

 public:
  NewMenuButton(brenk::ProviderContainer& container, brenk::ScreenNavigation navigation, std::function<void()> onCreated,
                std::function<void(const QString&)> onError, QWidget* parent = nullptr);
  bool isBusy() const { return busy_; }
  QMenu* menu() const { return menu_; }
  QAction* newAssessmentAction() const { return newAssessment_; }
  QAction* voiceRecordingAction() const { return voiceRecording_; }

 private:
  void setBusy(bool busy);
  void startCreation();

  brenk::ProviderContainer& container_;
  brenk::ScreenNavigation navigation_;
  std::function<void()> onCreated_;
  std::function<void(const QString&)> onError_;
  QMenu* menu_ = nullptr;
  QAction* newAssessment_ = nullptr;
  QAction* voiceRecording_ = nullptr;
  bool busy_ = false;
};

// One entry of the floating menu: a label chip beside a small round button, both running the
// same action.
class FabMenuItem : public QWidget {
  Q_OBJECT

 public:
  // `background` picks the round button's colour from the theme in force (asked again on a switch).
  FabMenuItem(const QString& label, char16_t glyph, std::function<QColor(const brenk::ColorScheme&)> background,
              std::function<void()> action, QWidget* parent = nullptr);
  QPushButton* chip() const { return chip_; }
  QToolButton* button() const { return button_; }

 private:
  void restyle();

  QPushButton* chip_;
  QToolButton* button_;
  char16_t glyph_;
  std::function<QColor(const brenk::ColorScheme&)> background_;
};

// The floating "+" at the bottom right of narrow dashboards: opening it (200 ms, ease-out) turns
// the plus by 45° and fades and scales in "New Assessment" and "Voice Recording" above it.
class DashboardFabMenu : public QWidget {
  Q_OBJECT

 public:
  DashboardFabMenu(brenk::ProviderContainer& container, brenk::ScreenNavigation navigation,
                   std::function<void()> onVoiceRecording, std::function<void()> onCreated, QWidget* parent = nullptr);
  bool isOpen() const { return open_; }
  void toggle();
  void close();
  // The animation's progress, 0 closed … 1 open.
  double progress() const { return progress_; }
  QToolButton* fab() const { return fab_; }
  const QList<FabMenuItem*>& items() const { return items_; }
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void applyProgress(double t);

  brenk::ProviderContainer& container_;
  brenk::ScreenNavigation navigation_;
  std::function<void()> onVoiceRecording_;
  std::function<void()> onCreated_;
  QToolButton* fab_ = nullptr;
  QList<FabMenuItem*> items_;
  QVariantAnimation animation_;
  bool open_ = false;
  double progress_ = 0;
};

}  // namespace kestrova
