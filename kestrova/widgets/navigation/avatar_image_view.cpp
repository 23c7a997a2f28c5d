/*
 * Shows a user's picture once it is ready and a fallback widget until then. Both lie in one stack,
 * and showCurrent, run at construction and on each shownChanged signal, makes exactly one of them
 * visible. installAvatarImageViews registers a factory that builds these views.
 */
#include "kestrova/widgets/navigation/avatar_image_view.h"

#include <QStackedLayout>

#include "kestrova/widgets/cached_s3_image_widget.h"
#include "kestrova/widgets/navigation/user_avatar.h"

namespace kestrova {

// Both `avatar` and `fallback` must be non-null, as they are dereferenced here. Adding the
// fallback to the stack makes it a child of this view, which then owns it.
AvatarImageView::AvatarImageView(std::shared_ptr<brenk::S3Object> avatar, const QString& viewKey, QWidget* fallback,
                                 double radius, QWidget* parent)
    : QWidget(parent), fallback_(fallback) {
  setObjectName(viewKey);
  auto* stack = new QStackedLayout(this);
  stack->setContentsMargins(0, 0, 0, 0);
  stack->setStackingMode(QStackedLayout::StackAll);
  CachedS3ImageOptions options;
  options.image = *avatar;
  options.fit = ImageFit::cover;
  options.cornerRadius = radius;
  // The fallback stands in for the image's own boxes.
  options.placeholder = [] { return new QWidget(); };
  options.errorView = [] { return new QWidget(); };
  image_ = new CachedS3ImageWidget(std::move(options), this);
  stack->addWidget(image_);
  stack->addWidget(fallback);
  // Equal minimum and maximum mean the fallback has a fixed size; the view adopts it, so swapping
  // in the picture doesn't move the surroundings.
  if (fallback->minimumSize() == fallback->maximumSize()) setFixedSize(fallback->minimumSize());
  connect(image_, &CachedS3ImageWidget::shownChanged, this, &AvatarImageView::showCurrent);
  showCurrent();
}

void AvatarImageView::showCurrent() {
  if (!fallback_) return;
  // The initials stay until the picture has decoded, so the avatar never goes blank in between.
  const bool picture = image_->shown() == CachedS3ImageWidget::Shown::picture && !image_->picture().isNull();
  fallback_->setVisible(!picture);
  image_->setVisible(picture);
}

void installAvatarImageViews() {
  setAvatarImageFactory([](std::shared_ptr<brenk::S3Object> avatar, const QString& viewKey, QWidget* fallback,
                           double radius) -> QWidget* {
    return new AvatarImageView(std::move(avatar), viewKey, fallback, radius);
  });
}

}  // namespace kestrova
