#include "kestrova/widgets/layouts/shell_layout.h"

#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <algorithm>

#include "brenk_common/utils/spawn.h"
#include "brenk_common/widgets/after_paint.h"
#include "brenk_common/widgets/theme_manager.h"
#include "kestrova/core/router/app_router.h"
#include "kestrova/services/providers/page_actions_provider.h"
#include "kestrova/services/providers/update_notice_provider.h"
#include "kestrova/services/system_notifications/system_notification_controllers.h"
#include "kestrova/services/utils/app_utils.h"
#include "kestrova/widgets/app_bar/unified_app_bar.h"
#include "kestrova/widgets/layouts/global_chat_panel_slot.h"
#include "kestrova/widgets/navigation/mobile_navigation_menu.h"
#include "kestrova/widgets/system_notifications/system_notification_banner.h"
#include "kestrova/widgets/toast.h"
#include "kestrova/widgets/update_notice/update_notice_widget.h"

namespace kestrova {

namespace {
ShellExtensions& extensions() {
  static ShellExtensions value;
  return value;
}
std::array<BranchFrame, kShellBranchCount>& branchFrames() {
  static std::array<BranchFrame, kShellBranchCount> frames;
  return frames;
}
constexpr int kEdgeWidth = 10;
constexpr std::chrono::seconds kNotificationRefreshInterval(600);
}  // namespace

void setShellExtensions(ShellExtensions value) { extensions() = std::move(value); }

void setBranchFrame(int branch, BranchFrame frame) {
  if (branch >= 0 && branch < kShellBranchCount) branchFrames()[branch] = std::move(frame);
}

ShellLayout::ShellLayout(brenk::ProviderContainer& container, AppRouter& router, QWidget* parent)
    : QWidget(parent),
      container_(container),
      router_(router),
      refreshTicker_(kNotificationRefreshInterval,
                     [this] { brenk::spawn(container_.notifier(systemNotificationControllerProvider).refresh()); }) {
  setObjectName(QStringLiteral("shellLayout"));
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);
  appBar_ = new UnifiedAppBar(container_, router_, this);
  outer->addWidget(appBar_);
  connect(appBar_, &UnifiedAppBar::menuRequested, this, &ShellLayout::openDrawer);

  column_ = new QWidget(this);
  auto* column = new QVBoxLayout(column_);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  const ShellExtensions& ext = extensions();
  if (ext.recorderBar) {
    if (QWidget* bar = ext.recorderBar(container_, column_)) column->addWidget(bar);
  }
  // The update notices come with the first update to tell of (refreshUpdateNotice), the one in
  // the column here, above the banner.
  // The banner follows its own list (no space when empty); its host shows on the dashboard only.
  bannerHost_ = new QWidget(column_);
  bannerHost_->setObjectName(QStringLiteral("shellNotificationBanner"));
  auto* bannerColumn = new QVBoxLayout(bannerHost_);
  bannerColumn->setContentsMargins(0, 0, 0, 0);
  bannerColumn->addWidget(new SystemNotificationBanner(container_, bannerHost_));
  column->addWidget(bannerHost_);
  branches_ = new QStackedWidget(column_);
  branches_->setObjectName(QStringLiteral("shellBranches"));
  // A branch's page stack (and its frame, if it has one) is made with its first page
  // (branchStack): a shell shows one branch, and the others are not made and styled for its
  // first frame.
  column->addWidget(branches_, 1);
  outer->addWidget(column_, 1);
  // The assistant of a shell-hosted screen lies over the content column; docked, the column
  // gives it its width at the right.
  chatSlot_ = new GlobalChatPanelSlot(container_, column_, QStringLiteral("shell_chat_panel"), /*shellHosted=*/true,
                                      [column](int reserve) { column->setContentsMargins(0, 0, reserve, 0); });

  streamHold_ = container_.subscribe(systemNotificationStreamControllerProvider);
  stream_ = &container_.notifier(systemNotificationStreamControllerProvider);

  activeRoute_ = container_.listen(activeRouteLocationProvider, this, [this](const auto&) { refreshBanner(); });
  updateStatus_ = container_.listen(updateNoticeControllerProvider, this, [this](const auto&) { refreshUpdateNotice(); });
  refreshBanner();
  refreshUpdateNotice();
  refreshDrawer();
}

ShellLayout::~ShellLayout() {
  refreshTicker_.stop();
  if (stream_) stream_->disconnect();
}

QWidget* ShellLayout::makeNoticeHost(QWidget* parent, const QString& name) {
  auto* host = new QWidget(parent);
  host->setObjectName(name);
  auto* box = new QVBoxLayout(host);
  box->setContentsMargins(0, 0, 0, 0);
  auto* notice = new UpdateNoticeWidget(container_, host);
  connect(notice, &UpdateNoticeWidget::errorToast, this, [this](const QString& text) { showErrorToast(this, text); });
  box->addWidget(notice);
  return host;
}

void ShellLayout::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (started_) return;
  started_ = true;
  // Once the page's first answers are drawn: the update check, then the notification feed.
  brenk::callAfterAnswersPainted(this, [this] { startAfterFirstFrame(); });
}

void ShellLayout::startAfterFirstFrame() {
  if (!updateCheckStarted_) {
    updateCheckStarted_ = true;
    brenk::spawn(container_.notifier(updateNoticeControllerProvider).checkForUpdate());
  }
  startNotificationUpdates();
}

void ShellLayout::startNotificationUpdates() {
  if (notificationUpdatesStarted_) return;
  notificationUpdatesStarted_ = true;
  // Later changes only; the state of now is the previous one of the first change.
  lastFeed_ = container_.read(systemNotificationControllerProvider);
  feed_ = container_.listen(systemNotificationControllerProvider, this,
                            [this](const SystemNotificationState& next) { onNotificationFeed(next); });
  brenk::spawn(container_.notifier(systemNotificationControllerProvider).refresh());
  if (stream_) brenk::spawn(stream_->connect());
  refreshTicker_.start();
}

void ShellLayout::onNotificationFeed(const SystemNotificationState& next) {
  const std::optional<SystemNotificationState> previous = lastFeed_;
  lastFeed_ = next;
  const QSet<QString> readIds = container_.read(systemNotificationReadControllerProvider);
  const std::optional<NewNotificationToast> toast = watch_.next(previous, next, readIds);
  if (!toast) return;
  switch (toast->severity) {
    case brenk::SystemNotificationSeverity::critical: showErrorToast(this, toast->text); break;
    case brenk::SystemNotificationSeverity::warning: showWarningToast(this, toast->text); break;
    case brenk::SystemNotificationSeverity::info: showInfoToast(this, toast->text); break;
  }
}

void ShellLayout::refreshBanner() {
  // The notification banner shows on the dashboard itself only.
  bannerHost_->setVisible(container_.read(activeRouteLocationProvider) == QStringLiteral("/dashboard"));
}

void ShellLayout::refreshUpdateNotice() {
  const UpdateNoticeStatus status = container_.read(updateNoticeControllerProvider).status;
  const bool required = status == UpdateNoticeStatus::requiredUpdate;
  // Each notice is made when there is first something to tell in its place; it then shows or
  // hides itself by the state, and its host by the kind of update.
  if (!columnNotice_ && status == UpdateNoticeStatus::optionalUpdate) {
    columnNotice_ = makeNoticeHost(column_, QStringLiteral("shellUpdateNotice"));
    auto* column = static_cast<QVBoxLayout*>(column_->layout());
    column->insertWidget(column->indexOf(bannerHost_), columnNotice_);
  }
  // A required update: the notice over the whole shell, app bar included.
  if (!requiredNotice_ && required) requiredNotice_ = makeNoticeHost(this, QStringLiteral("shellRequiredUpdate"));
  if (columnNotice_) columnNotice_->setVisible(!required);
  if (!requiredNotice_) return;
  requiredNotice_->setVisible(required);
  if (required) {
    requiredNotice_->setGeometry(rect());
    requiredNotice_->raise();
  }
}

void ShellLayout::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), brenk::currentTheme().scaffoldBackground);
}

void ShellLayout::setFlags(const ShellFlags& flags) {
  flags_ = flags;
  appBar_->setVisible(flags.showAppBar);
  appBar_->setShowBackButton(flags.showBackButton);
  refreshDrawer();
}

QStackedWidget* ShellLayout::branchStack(int branch) {
  if (QStackedWidget* made = branchStacks_.at(branch)) return made;
  auto* stack = new QStackedWidget(branches_);
  stack->setObjectName(QStringLiteral("branch_") + shellBranchLabel(branch));
  branchStacks_[branch] = stack;
  const BranchFrame& frame = branchFrames()[branch];
  QWidget* framed = frame ? frame(stack, container_, router_) : nullptr;
  branchViews_[branch] = framed ? framed : stack;
  // At the branches' size, so that the first pages go in laid out at the size they keep.
  if (!framed) stack->setGeometry(branches_->contentsRect());
  branches_->addWidget(branchViews_[branch]);
  return stack;
}

void ShellLayout::setActiveBranch(int branch) {
  branchStack(branch);
  branches_->setCurrentWidget(branchViews_[branch]);
}

int ShellLayout::activeBranch() const {
  const auto at = std::find(branchViews_.begin(), branchViews_.end(), branches_->currentWidget());
  return at == branchViews_.end() ? 0 : int(at - branchViews_.begin());
}

MobileNavigationMenu* ShellLayout::drawer() const { return drawer_.data(); }

bool ShellLayout::drawerOpen() const { return drawer_ && drawer_->isVisible(); }

void ShellLayout::refreshDrawer() {
  // Until its layout gives the shell a size, its width is a default that says nothing of the
  // window's: the drawer is made (or not) on the first resize.
  if (!testAttribute(Qt::WA_Resized)) return;
  const bool wanted = flags_.showAppBar && !isDesktopWidth(width());
  if (!wanted) {
    if (drawer_) drawer_->deleteLater();
    drawer_ = nullptr;
    if (scrim_) scrim_->hide();
    if (edge_) edge_->hide();
    return;
  }
  if (!edge_) {
    edge_ = new QWidget(this);
    edge_->setObjectName(QStringLiteral("drawerEdge"));
    edge_->installEventFilter(this);
    edge_->setCursor(Qt::OpenHandCursor);
  }
  if (!drawer_) {
    scrim_ = scrim_ ? scrim_ : new QWidget(this);
    scrim_->setObjectName(QStringLiteral("drawerScrim"));
    scrim_->setStyleSheet(QStringLiteral("background: rgba(0, 0, 0, 80);"));
    scrim_->installEventFilter(this);
    scrim_->hide();
    drawer_ = new MobileNavigationMenu(container_, router_, this);
    drawer_->hide();
    connect(drawer_, &MobileNavigationMenu::closeRequested, this, &ShellLayout::closeDrawer);
  }
  edge_->show();
  placeOverlays();
}

void ShellLayout::placeOverlays() {
  if (edge_) {
    edge_->setGeometry(0, 0, kEdgeWidth, height());
    edge_->raise();
  }
  if (scrim_) scrim_->setGeometry(rect());
  if (drawer_) drawer_->setGeometry(0, 0, MobileNavigationMenu::kWidth, height());
  if (drawerOpen()) {
    scrim_->raise();
    drawer_->raise();
  }
}

void ShellLayout::openDrawer() {
  if (!drawer_) return;
  placeOverlays();
  scrim_->show();
  scrim_->raise();
  drawer_->show();
  drawer_->raise();
}

void ShellLayout::closeDrawer() {
  if (drawer_) drawer_->hide();
  if (scrim_) scrim_->hide();
}

void ShellLayout::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  refreshDrawer();
  if (requiredNotice_) requiredNotice_->setGeometry(rect());
}

bool ShellLayout::eventFilter(QObject* watched, QEvent* event) {
  if (watched == scrim_ && event->type() == QEvent::MouseButtonPress) {
    closeDrawer();
    return true;
  }
  if (watched == edge_) {
    if (event->type() == QEvent::MouseButtonPress) {
      edgePressX_ = static_cast<QMouseEvent*>(event)->position().toPoint().x();
      return true;
    }
    if (event->type() == QEvent::MouseMove && edgePressX_ >= 0) {
      if (static_cast<QMouseEvent*>(event)->position().toPoint().x() - edgePressX_ > 12) {
        edgePressX_ = -1;
        openDrawer();
      }
      return true;
    }
    if (event->type() == QEvent::MouseButtonRelease) {
      edgePressX_ = -1;
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace kestrova
