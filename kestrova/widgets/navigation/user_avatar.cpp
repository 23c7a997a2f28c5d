/*
 * Paints a user's initials on a rounded tint and, through an installable factory, lets an image
 * view take their place. makeAvatarView() consults the factory at each call, so installing one
 * does not change views made earlier.
 */
#include "kestrova/widgets/navigation/user_avatar.h"

#include <QPainter>

#include "brenk_common/widgets/theme_manager.h"
#include "kestrova/widgets/app_bar/unified_app_bar.h"

namespace kestrova {

namespace {
// A function-local static is constructed on first use, so the slot is ready whenever start-up code
// sets it.
AvatarImageFactory& factorySlot() {
  static AvatarImageFactory factory;
  return factory;
}
}  // namespace

InitialsAvatar::InitialsAvatar(QString initials, int size, double radius, int fontPx, double fillAlpha, bool border,
                               QWidget* parent)
    : QWidget(parent), initials_(std::move(initials)), radius_(radius), fontPx_(fontPx), fillAlpha_(fillAlpha),
      border_(border) {
  setObjectName(QStringLiteral("initialsAvatar"));
  setFixedSize(size, size);
  connect(&brenk::ThemeManager::instance(), &brenk::ThemeManager::themeChanged, this, [this] { update(); });
}

void InitialsAvatar::paintEvent(QPaintEvent*) {
  const QColor onPrimary = UnifiedAppBar::inkFor(this);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  QColor fill = onPrimary;
  fill.setAlphaF(fillAlpha_);
  if (border_) {
    QColor line = onPrimary;
    line.setAlphaF(0.3);
    // A 64 px avatar gets a 2 px line, a 32 px one a 1 px line.
    p.setPen(QPen(line, border_ ? (width() >= 48 ? 2 : 1) : 0));
  } else {
    p.setPen(Qt::NoPen);
  }
  p.setBrush(fill);
  // The pen is centred on the outline, so half of a 2 px line falls outside it; the inset keeps
  // that half within the widget.
  const double inset = border_ ? 1 : 0;
  p.drawRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), radius_, radius_);
  QFont font = this->font();
  font.setPixelSize(fontPx_);
  font.setBold(true);
  p.setFont(font);
  p.setPen(onPrimary);
  p.drawText(rect(), Qt::AlignCenter, initials_);
}

void setAvatarImageFactory(AvatarImageFactory factory) { factorySlot() = std::move(factory); }

// With no avatar or no factory the fallback comes back untouched, and giving it a parent is left
// to the caller.
QWidget* makeAvatarView(std::shared_ptr<brenk::S3Object> avatar, const QString& viewKey, QWidget* fallback,
                        double radius) {
  if (avatar && factorySlot()) return factorySlot()(std::move(avatar), viewKey, fallback, radius);
  return fallback;
}

}  // namespace kestrova
