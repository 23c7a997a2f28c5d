#pragma once

#include <QWidget>

#include "brenk_common/models/system_notification.h"
#include "brenk_common/widgets/markdown_view.h"
#include "kestrova/services/utils/system_notification_links.h"

class QLabel;

namespace kestrova {

// Sizes of a banner by the notification's bar size.
struct BannerSizeStyle {
  int horizontalPadding;
  int verticalPadding;
  int iconSize;
  int iconOffset;
  int gap;
  int blockSpacing;
  int listIndent;
  static BannerSizeStyle forSize(brenk::SystemNotificationBarSize size);
};

// Accent colour and icon glyph of a notification in the current theme.
QColor systemNotificationAccentColor(const brenk::SystemNotification& notification);
char16_t systemNotificationGlyph(const brenk::SystemNotification& notification);

// One notification as a tinted strip: icon, bold title and the message as Markdown. Links open
// outside the program through the launcher (https and mailto only).
class SystemNotificationItemBanner : public QWidget {
  Q_OBJECT

 public:
  explicit SystemNotificationItemBanner(const brenk::SystemNotification& notification, QWidget* parent = nullptr);
  void setLauncher(ExternalLinkLauncher launcher) { launcher_ = std::move(launcher); }
  const brenk::SystemNotification& notification() const { return notification_; }
  brenk::MarkdownView* textView() const { return text_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  brenk::SystemNotification notification_;
  QColor accent_;
  brenk::MarkdownView* text_;
  ExternalLinkLauncher launcher_;
};

}  // namespace kestrova
