#include "kestrova/widgets/system_notifications/system_notification_menu_button.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>

#include "brenk_common/widgets/popup_placement.h"
#include "brenk_common/widgets/decoration_painter.h"
#include "brenk_common/widgets/icon_font.h"
#include "brenk_common/widgets/see_through_window.h"
#include "brenk_common/widgets/theme_manager.h"
#include "kestrova/services/system_notifications/system_notification_controllers.h"
#include "kestrova/widgets/navigation/drawer_entry.h"
#include "kestrova/widgets/system_notifications/system_notification_item_banner.h"

namespace kestrova {

namespace {
constexpr char16_t kBellOutlined = 0xE7F5;
// The popover's card and the room round it that its shadow falls into.
constexpr qreal kCardRadius = 12;
const QMarginsF kShadowRoom(8, 4, 8, 12);

bool listed(const brenk::SystemNotification& n) {
  return n.type == brenk::SystemNotificationType::announcement || n.type == brenk::SystemNotificationType::maintenance;
}
}  // namespace

// ---- CountPill

CountPill::CountPill(int count, bool compact, QWidget* parent) : QWidget(parent), count_(count), compact_(compact) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setObjectName(QStringLiteral("countPill"));
  resize(sizeHint());
}

void CountPill::setCount(int count) {
  count_ = count;
  resize(sizeHint());
  updateGeometry();
  update();
}

QString CountPill::text() const { return count_ < 100 ? QString::number(count_) : QStringLiteral("99+"); }

QFont CountPill::pillFont() const {
  QFont f = font();
  if (compact_) {
    f.setPixelSize(9);
  } else {
    f = brenk::currentTheme().textTheme.labelSmall.toFont(font());
  }
  f.setWeight(QFont::Bold);
  return f;
}

QSize CountPill::sizeHint() const {
  const QFontMetrics metrics(pillFont());
  const int side = compact_ ? 4 : 6;
  const int minW = compact_ ? 16 : 22;
  const int minH = compact_ ? 16 : 20;
  return {std::max(minW, metrics.horizontalAdvance(text()) + 2 * side), std::max(minH, metrics.height())};
}

void CountPill::paintEvent(QPaintEvent*) {
  const auto& scheme = brenk::currentTheme().colorScheme;
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(scheme.error);
  const QRectF r = rect();
  p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
  p.setPen(scheme.onError);
  p.setFont(pillFont());
  p.drawText(r, Qt::AlignCenter, text());
}

// ---- SystemNotificationsContent

namespace {

// A scrolling column as tall as its items: the popover and the dialog shrink to the list and
// scroll only what their height cannot hold.
class ContentSizedScrollArea : public QScrollArea {
 public:
  using QScrollArea::QScrollArea;
  QSize sizeHint() const override {
    const QSize content = widget() ? widget()->sizeHint() : QSize();
    const int frame = 2 * frameWidth();
    return {content.width() + frame, content.height() + frame};
  }
  QSize minimumSizeHint() const override { return {0, 0}; }
};

}  // namespace

SystemNotificationsContent::SystemNotificationsContent(brenk::ProviderContainer& container, NotificationTitleStyle style,
                                                       ExternalLinkLauncher launcher, QWidget* parent)
    : QWidget(parent), container_(container), launcher_(std::move(launcher)) {
  const auto& theme = brenk::currentTheme();
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  auto* heading = new QLabel(QStringLiteral("Notifications"), this);
  heading->setObjectName(QStringLiteral("heading"));
  QFont headingFont = (style == NotificationTitleStyle::desktop ? theme.textTheme.titleSmall : theme.textTheme.titleMedium)
                          .toFont(font());
  headingFont.setWeight(QFont::DemiBold);
  heading->setFont(headingFont);
  column->addWidget(heading);
  column->addSpacing(style == NotificationTitleStyle::desktop ? 12 : 16);

  empty_ = new QLabel(QStringLiteral("No active notifications."), this);
  empty_->setObjectName(QStringLiteral("empty"));
  empty_->setFont(theme.textTheme.bodyMedium.toFont(font()));
  QColor muted = theme.colorScheme.onSurface;
  muted.setAlphaF(0.65);
  QPalette pal = empty_->palette();
  pal.setColor(QPalette::WindowText, muted);
  empty_->setPalette(pal);
  column->addWidget(empty_);

  auto* scroll = new ContentSizedScrollArea(this);
  scroll->setObjectName(QStringLiteral("list"));
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* body = new QWidget(scroll);
  body->setAutoFillBackground(false);
  list_ = new QVBoxLayout(body);
  list_->setContentsMargins(0, 0, 0, 0);
  list_->setSpacing(8);
  scroll->setWidget(body);
  scroll->viewport()->setAutoFillBackground(false);
  column->addWidget(scroll, 1);
  scroll_ = scroll;

  subscription_ = container_.listen(systemNotificationControllerProvider, this,
                                    [this](const SystemNotificationState&) { rebuild(); });
  rebuild();
}

int SystemNotificationsContent::itemCount() const { return list_->count() > 0 ? list_->count() - 1 : 0; }

void SystemNotificationsContent::rebuild() {
  while (QLayoutItem* item = list_->takeAt(0)) {
    if (QWidget* w = item->widget()) w->deleteLater();
    delete item;
  }
  int shown = 0;
  for (const auto& n : container_.read(systemNotificationControllerProvider).activeNotifications) {
    if (!listed(n)) continue;
    auto* banner = new SystemNotificationItemBanner(n, list_->parentWidget());
    banner->setLauncher(launcher_);
    list_->addWidget(banner);
    ++shown;
  }
  if (shown > 0) list_->addStretch(1);
  empty_->setVisible(shown == 0);
  scroll_->setVisible(shown > 0);
  scroll_->updateGeometry();
}

// ---- Popover

SystemNotificationsPopover::SystemNotificationsPopover(brenk::ProviderContainer& container, ExternalLinkLauncher launcher,
                                                       QWidget* parent)
    : QFrame(parent, Qt::Popup | Qt::FramelessWindowHint) {
  setObjectName(QStringLiteral("systemNotificationsPopover"));
  // The card sits inside room for its shadow; without a compositing manager the window is the
  // card alone.
  brenk::setUpSeeThroughWindow(this, brenk::roundedWindowShape(kCardRadius, kShadowRoom));
  setAttribute(Qt::WA_DeleteOnClose);
  auto* layout = new QVBoxLayout(this);
  // Room for the shadow around the 16 px inner spacing.
  layout->setContentsMargins(24, 20, 24, 28);
  layout->addWidget(new SystemNotificationsContent(container, NotificationTitleStyle::desktop, std::move(launcher), this));
  const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
  const int maxHeight = screen ? static_cast<int>(screen->availableGeometry().height() * 0.7) : 600;
  setFixedWidth(360 + 16);
  setMaximumHeight(maxHeight);
}

void SystemNotificationsPopover::placeBelow(QWidget* anchor) {
  // Not adjustSize(): it stops a window at two thirds of the screen, short of the 70 % allowed.
  // The items' fonts decide their heights: polished, and their layouts brought up to date.
  ensurePolished();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
  resize(width(), std::min(sizeHint().height(), maximumHeight()));
  // The card's right edge (inside the shadow room) lines up with the button's, inside the screen.
  // (The popup's edges lie 8 px outside the card's right edge and 4 px above its top.)
  const QPoint placed = brenk::popupPositionFor(anchor, size() - QSize(8, 0), -4, brenk::PopupAlign::end);
  move(placed.x(), placed.y());
}

void SystemNotificationsPopover::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  auto decoration = brenk::dec(brenk::currentTheme()).card();
  decoration.borderRadius = brenk::BorderRadius::circular(kCardRadius);
  if (decoration.boxShadow.empty()) {
    decoration.boxShadow.push_back({QColor(0, 0, 0, 60), QPointF(0, 4), 16});
  }
  // Without translucency the shadow room is cut away: no shadow to draw into it.
  if (!testAttribute(Qt::WA_TranslucentBackground)) decoration.boxShadow.clear();
  brenk::paintDecoration(p, QRectF(rect()).marginsRemoved(kShadowRoom), decoration);
}

// ---- Dialog

SystemNotificationsDialog::SystemNotificationsDialog(brenk::ProviderContainer& container, ExternalLinkLauncher launcher,
                                                     QWidget* parent)
    : QDialog(parent) {
  setObjectName(QStringLiteral("systemNotificationsDialog"));
  setWindowTitle(QStringLiteral("Notifications"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(20, 20, 20, 20);
  content_ = new SystemNotificationsContent(container, NotificationTitleStyle::mobile, std::move(launcher), this);
  layout->addWidget(content_);
  // As tall as the list, at most 80 % of the screen (the list scrolls beyond that).
  const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
  const int maxHeight = screen ? static_cast<int>(screen->availableGeometry().height() * 0.8) : 600;
  // The items' fonts decide their heights: polished, and their layouts brought up to date.
  ensurePolished();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
  resize(420, std::min(sizeHint().height(), maxHeight));
}

void markActiveNotificationsRead(brenk::ProviderContainer& container) {
  const auto ids = activeSystemNotificationIds(container.read(systemNotificationControllerProvider));
  if (ids.isEmpty()) return;
  container.notifier(systemNotificationReadControllerProvider).markRead(ids);
}

void showSystemNotificationsDialog(brenk::ProviderContainer& container, QWidget* parent, ExternalLinkLauncher launcher) {
  SystemNotificationsDialog dialog(container, std::move(launcher), parent);
  dialog.exec();
}

// ---- Bell button

SystemNotificationMenuButton::SystemNotificationMenuButton(brenk::ProviderContainer& container, QColor foreground,
                                                           bool useDialog, QWidget* parent)
    : QToolButton(parent), container_(container), useDialog_(useDialog) {
  setObjectName(QStringLiteral("systemNotificationMenuButton"));
  setToolTip(QStringLiteral("Notifications"));
  setAutoRaise(true);
  setIcon(brenk::iconFontIcon(kBellOutlined, foreground, 18));
  setIconSize(QSize(18, 18));
  pill_ = new CountPill(0, true, this);
  pill_->hide();
  subscription_ = container_.listen(unreadSystemNotificationCountProvider, this, [this](int count) {
    count_ = count;
    pill_->setCount(count);
    pill_->setVisible(count > 0);
    placePill();
  }, true);
  connect(this, &QToolButton::clicked, this, &SystemNotificationMenuButton::open);
}

void SystemNotificationMenuButton::resizeEvent(QResizeEvent* event) {
  QToolButton::resizeEvent(event);
  placePill();
}

void SystemNotificationMenuButton::placePill() {
  // On the bell's top right corner, overhanging it by 8 px up and right.
  const QRect bell(QPoint((width() - 18) / 2, (height() - 18) / 2), QSize(18, 18));
  pill_->move(bell.right() + 1 + 8 - pill_->width(), bell.top() - 8);
  pill_->raise();
}

void SystemNotificationMenuButton::open() {
  markActiveNotificationsRead(container_);
  if (useDialog_) {
    showSystemNotificationsDialog(container_, window(), launcher_);
    return;
  }
  if (popover_) popover_->close();
  popover_ = new SystemNotificationsPopover(container_, launcher_, this);
  popover_->placeBelow(this);
  popover_->show();
}

// ---- Drawer entry

SystemNotificationDrawerTile::SystemNotificationDrawerTile(brenk::ProviderContainer& container, QWidget* parent)
    : QPushButton(QStringLiteral("Notifications"), parent), container_(container) {
  setObjectName(QStringLiteral("systemNotificationDrawerTile"));
  setCursor(Qt::PointingHandCursor);
  styleDrawerEntry(this, kBellOutlined);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 16, 0);
  row->addStretch(1);
  pill_ = new CountPill(0, false, this);
  row->addWidget(pill_, 0, Qt::AlignVCenter);
  connect(this, &QPushButton::clicked, this, &SystemNotificationDrawerTile::open);
  subscription_ = container_.listen(unreadSystemNotificationCountProvider, this, [this](int count) {
    pill_->setCount(count);
    pill_->setVisible(count >= 1);
  }, true);
}

void SystemNotificationDrawerTile::open() {
  markActiveNotificationsRead(container_);
  emit closeDrawerRequested();
  showSystemNotificationsDialog(container_, window(), launcher_);
}

}  // namespace kestrova
