#pragma once

#include <QPointer>
#include <QWidget>
#include <memory>

#include "brenk_common/models/s3_object.h"

namespace kestrova {

class CachedS3ImageWidget;

// A user's avatar picture (cover fit, clipped to `radius`) over its fallback: the fallback shows
// while the picture loads and when it fails. Its object name is the view key.
class AvatarImageView : public QWidget {
  Q_OBJECT

 public:
  AvatarImageView(std::shared_ptr<brenk::S3Object> avatar, const QString& viewKey, QWidget* fallback, double radius,
                  QWidget* parent = nullptr);
  CachedS3ImageWidget* image() const { return image_; }
  QWidget* fallback() const { return fallback_; }

 private:
  void showCurrent();

  CachedS3ImageWidget* image_;
  QPointer<QWidget> fallback_;
};

// Makes the app bar, the drawer and the profile dialog show avatar pictures (start-up calls it).
void installAvatarImageViews();

}  // namespace kestrova
