#pragma once

#include <QWidget>
#include <functional>
#include <memory>

#include "brenk_common/models/s3_object.h"

namespace kestrova {

// The user's avatar in the app bar and the drawer: the initials on a tinted square; the avatar
// image in its place when the user has one and an image view is installed.
class InitialsAvatar : public QWidget {
  Q_OBJECT
 public:
  // `fillAlpha`: on-primary at this alpha; `border`: on-primary at alpha 0.3 when true.
  InitialsAvatar(QString initials, int size, double radius, int fontPx, double fillAlpha, bool border,
                 QWidget* parent = nullptr);
  const QString& initials() const { return initials_; }

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  QString initials_;
  double radius_;
  int fontPx_;
  double fillAlpha_;
  bool border_;
};

// Makes the view of an avatar image (keyed by `viewKey`, clipped to `radius`), showing
// `fallback` while it loads and when it fails; it takes ownership of the fallback. Until one is
// installed (installAvatarImageViews) the fallback itself is the avatar.
using AvatarImageFactory = std::function<QWidget*(std::shared_ptr<brenk::S3Object> avatar, const QString& viewKey,
                                                  QWidget* fallback, double radius)>;
void setAvatarImageFactory(AvatarImageFactory factory);
QWidget* makeAvatarView(std::shared_ptr<brenk::S3Object> avatar, const QString& viewKey, QWidget* fallback,
                        double radius);

}  // namespace kestrova
