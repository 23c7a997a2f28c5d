#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>

#include "brenk_common/providers/provider_container.h"
#include "kestrova/services/providers/update_notice_provider.h"

class QPushButton;
class QBoxLayout;

namespace kestrova {

// Opens the state's destination, then its second choice; reports through `errorToast` when
// neither opens ("Update destination is unavailable." without a destination, "Unable to open the
// update link." otherwise). `stillShown` says whether the view asking is still on screen.
void launchUpdateNoticeDestination(const UpdateNoticeState& state, const UpdateNoticeLauncher& launcher,
                                   const std::function<bool()>& stillShown,
                                   const std::function<void(const QString&)>& errorToast);

// The update notice: the optional banner ("Update" and "Later") or, for a required update, a
// barrier over everything with a card whose only action is "Update"; nothing (no space) in any
// other state. Below 600 px of width both use their compact layout.
class UpdateNoticeWidget : public QWidget {
  Q_OBJECT

 public:
  explicit UpdateNoticeWidget(brenk::ProviderContainer& container, QWidget* parent = nullptr);
  void setLauncher(UpdateNoticeLauncher launcher) { launcher_ = std::move(launcher); }
  bool isCompact() const { return compact_; }
  UpdateNoticeStatus shownStatus() const { return shown_; }
  // The "Update" and "Later" buttons while they exist.
  QPushButton* updateButton() const;
  QPushButton* laterButton() const;
  QString titleText() const;

 signals:
  // An error toast for the shell's toast overlay.
  void errorToast(const QString& text);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  void rebuild();
  void launch();

  brenk::ProviderContainer& container_;
  brenk::ProviderSubscription subscription_;
  UpdateNoticeLauncher launcher_ = defaultUpdateNoticeLauncher;
  UpdateNoticeState state_;
  UpdateNoticeStatus shown_ = UpdateNoticeStatus::none;
  bool compact_ = false;
  QWidget* body_ = nullptr;
};

}  // namespace kestrova
