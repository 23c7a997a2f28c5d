#include "kestrova/widgets/system_notifications/system_notification_item_banner.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "brenk_common/widgets/decoration_painter.h"
#include "brenk_common/widgets/icon_font.h"
#include "brenk_common/widgets/theme_manager.h"

namespace kestrova {

using brenk::SystemNotificationBarSize;
using brenk::SystemNotificationIcon;
using brenk::SystemNotificationSeverity;
using brenk::SystemNotificationType;

namespace glyph {
constexpr char16_t campaign = 0xEF49;
constexpr char16_t engineering = 0xEA3D;
constexpr char16_t description = 0xE873;
constexpr char16_t info = 0xE88E;
constexpr char16_t warning = 0xE002;
constexpr char16_t error = 0xE000;
constexpr char16_t dashboard = 0xE871;
}  // namespace glyph

BannerSizeStyle BannerSizeStyle::forSize(SystemNotificationBarSize size) {
  switch (size) {
    case SystemNotificationBarSize::small: return {12, 10, 15, 1, 10, 2, 16};
    case SystemNotificationBarSize::medium: return {16, 12, 18, 2, 12, 4, 20};
    case SystemNotificationBarSize::large: return {24, 16, 22, 2, 12, 6, 24};
  }
  return {12, 10, 15, 1, 10, 2, 16};
}

QColor systemNotificationAccentColor(const brenk::SystemNotification& n) {
  const auto& theme = brenk::currentTheme();
  switch (n.severity) {
    case SystemNotificationSeverity::critical: return theme.colorScheme.error;
    case SystemNotificationSeverity::warning: return brenk::semanticColors(theme).warning;
    case SystemNotificationSeverity::info:
      return n.type == SystemNotificationType::maintenance ? brenk::semanticColors(theme).info
                                                           : theme.colorScheme.primary;
  }
  return theme.colorScheme.primary;
}

char16_t systemNotificationGlyph(const brenk::SystemNotification& n) {
  if (n.icon) {
    switch (*n.icon) {
      case SystemNotificationIcon::announcement: return glyph::campaign;
      case SystemNotificationIcon::maintenance: return glyph::engineering;
      case SystemNotificationIcon::document: return glyph::description;
      case SystemNotificationIcon::info: return glyph::info;
      case SystemNotificationIcon::warning: return glyph::warning;
      case SystemNotificationIcon::critical: return glyph::error;
    }
  }
  switch (n.type) {
    case SystemNotificationType::announcement: return glyph::campaign;
    case SystemNotificationType::maintenance: return glyph::engineering;
    case SystemNotificationType::dashboard: return glyph::dashboard;
  }
  return glyph::info;
}

namespace {

struct SizeFonts {
  brenk::TextStyle title;
  brenk::TextStyle message;
};

SizeFonts fontsFor(SystemNotificationBarSize size) {
  const auto& t = brenk::currentTheme().textTheme;
  switch (size) {
    case SystemNotificationBarSize::small: return {t.bodySmall, t.bodySmall};
    case SystemNotificationBarSize::medium: return {t.titleSmall, t.bodyMedium};
    case SystemNotificationBarSize::large: return {t.titleMedium, t.bodyMedium};
  }
  return {t.bodySmall, t.bodySmall};
}

}  // namespace

SystemNotificationItemBanner::SystemNotificationItemBanner(const brenk::SystemNotification& notification, QWidget* parent)
    : QWidget(parent), notification_(notification), accent_(systemNotificationAccentColor(notification)) {
  setObjectName(QStringLiteral("system_notification_banner_") + notification.id);
  setAttribute(Qt::WA_StyledBackground, false);
  const auto style = BannerSizeStyle::forSize(notification.barSize);
  const auto fonts = fontsFor(notification.barSize);
  const auto& scheme = brenk::currentTheme().colorScheme;

  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(style.horizontalPadding, style.verticalPadding, style.horizontalPadding,
                          style.verticalPadding);
  row->setSpacing(style.gap);
  auto* iconColumn = new QVBoxLayout();
  iconColumn->setContentsMargins(0, style.iconOffset, 0, 0);
  auto* icon = new QLabel(this);
  icon->setObjectName(QStringLiteral("icon"));
  icon->setPixmap(brenk::iconFontIcon(systemNotificationGlyph(notification), accent_, style.iconSize)
                      .pixmap(style.iconSize, style.iconSize));
  icon->setFixedSize(style.iconSize, style.iconSize);
  iconColumn->addWidget(icon);
  iconColumn->addStretch(1);
  row->addLayout(iconColumn);

  text_ = new brenk::MarkdownView(this);
  QColor muted = scheme.onSurface;
  muted.setAlphaF(0.65);
  brenk::MarkdownStyles styles;
  styles.body = fonts.message.toFont(font());
  styles.bodyColor = muted;
  QFont strong = fonts.title.toFont(font());
  strong.setWeight(QFont::DemiBold);
  styles.strong = strong;
  styles.strongColor = accent_;
  styles.emphasisColor = muted;
  styles.linkColor = accent_;
  styles.linkWeight = QFont::DemiBold;
  styles.codeColor = accent_;
  styles.blockSpacing = style.blockSpacing;
  styles.listIndent = style.listIndent;
  text_->setStyles(styles);
  text_->setMarkdown(systemNotificationMarkdown(notification));
  // Not selectable; links still react.
  text_->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
  connect(text_, &brenk::MarkdownView::linkActivated, this,
          [this](const QString& target) { openSystemNotificationLink(target, launcher_); });
  row->addWidget(text_, 1);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
}

void SystemNotificationItemBanner::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const auto decoration = brenk::dec(brenk::currentTheme()).tintedSurface(accent_, std::nullopt, 0.08);
  brenk::paintDecoration(painter, rect(), decoration);
}

}  // namespace kestrova
