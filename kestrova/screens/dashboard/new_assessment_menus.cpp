/*
 * Starts the creation flow for a standalone assessment and offers it in two places: a push button
 * with a drop-down menu, and a floating round button whose entries unfold above it. Both go
 * through startNewAssessmentFlow, which spawns a coroutine and wraps the callbacks so that they do
 * nothing once the starting widget is gone. The push button holds a busy flag from the start of
 * the flow until one of the callbacks arrives. The floating menu is driven by a single progress
 * number from 0 to 1: item geometry, opacity, input mask and the painted plus are all derived from
 * it.
 */
#include "kestrova/screens/dashboard/new_assessment_menus.h"

#include <QEasingCurve>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

#include "brenk_common/widgets/popup_placement.h"
#include "brenk_common/error/centralized_error_handler.h"
#include "brenk_common/error/errors.h"
#include "brenk_common/utils/spawn.h"
#include "brenk_common/widgets/progress_ring.h"
#include "brenk_common/widgets/icon_font.h"
#include "brenk_common/widgets/theme_manager.h"
#include "kestrova/services/handlers/assessment_creation_handler.h"
#include "kestrova/services/shared/assessment_creation_context.h"
#include "kestrova/widgets/page_parts.h"
#include "kestrova/widgets/shared/assessment_creation_button.h"

namespace kestrova {

namespace {

// The handler is owned by the flow itself, so the flow may outlive the view that started it.
QCoro::Task<> runNewAssessmentFlow(std::shared_ptr<AssessmentCreationHandler> handler, QPointer<QWidget> view,
                                   std::function<void(const QString&)> onError, std::function<void()> onSuccess) {
  std::exception_ptr failure;
  try {
    // The callbacks are passed on without being moved, because onError is needed again below when
    // the flow throws.
    QCoro::Task<> flow = handler->handleAssessmentCreation(AssessmentCreationContext::standalone(), onError, onSuccess);
    co_await std::move(flow);
  } catch (...) {
    failure = std::current_exception();
  }
  // An exception gets the prefix here, while messages the flow reports itself reach onError
  // unchanged.
  if (failure && view && onError) onError(QStringLiteral("Failed to create assessment: ") + brenk::errorText(failure));
}

constexpr int kFabSize = 56;
constexpr int kFabItemGap = 12;
// Distance in pixels between the round button and the lowest entry; kFabItemGap is the distance
// between entries.
constexpr int kFabItemsAboveButton = 16;

}  // namespace

void startNewAssessmentFlow(QWidget* view, brenk::ProviderContainer& container, brenk::ScreenNavigation navigation,
                            std::function<void(const QString&)> onError, std::function<void()> onSuccess) {
  // The QPointer turns null when the view is destroyed, so a callback that arrives late is dropped
  // instead of reaching an owner that went away with the view.
  QPointer<QWidget> guard(view);
  auto guardedError = [guard, onError = std::move(onError)](const QString& message) {
    if (guard && onError) onError(message);
  };
  auto guardedSuccess = [guard, onSuccess = std::move(onSuccess)] {
    if (guard && onSuccess) onSuccess();
  };
  brenk::spawn(runNewAssessmentFlow(createAssessmentCreationHandler(view, container, std::move(navigation)), guard,
                                    std::move(guardedError), std::move(guardedSuccess)));
}

NewMenuButton::NewMenuButton(brenk::ProviderContainer& container, brenk::ScreenNavigation navigation,
                             std::function<void()> onCreated, std::function<void(const QString&)> onError, QWidget* parent)
    : QPushButton(parent),
      container_(container),
      navigation_(std::move(navigation)),
      onCreated_(std::move(onCreated)),
      onError_(std::move(onError)) {
  setObjectName(QStringLiteral("newMenuButton"));
  setProperty("buttonKind", QStringLiteral("filled"));
  setText(QStringLiteral("New  ") + QChar(0x25BE));
  setMinimumHeight(34);
  menu_ = new QMenu(this);
  menu_->setObjectName(QStringLiteral("newMenu"));
  newAssessment_ = menu_->addAction(QStringLiteral("New Assessment"));
  newAssessment_->setObjectName(QStringLiteral("newAssessmentEntry"));
  voiceRecording_ = menu_->addAction(QStringLiteral("Voice Recording"));
  voiceRecording_->setObjectName(QStringLiteral("voiceRecordingEntry"));
  // Gives both actions their icons and the idle text. It has to come after the actions are
  // created, since setBusy uses them unchecked.
  setBusy(false);
  connect(this, &QPushButton::clicked, this, [this] {
    if (menu_->isVisible()) {
      menu_->close();
      return;
    }
    // The menu is shown by hand rather than through QPushButton::setMenu, so the click handler
    // decides between opening and closing, and popupPositionFor chooses the place from the menu's
    // size.
    menu_->popup(brenk::popupPositionFor(this, menu_->sizeHint()));
  });
  connect(newAssessment_, &QAction::triggered, this, [this] {
    menu_->close();
    // Backs up the disabled action, so a second flow cannot start from here while one is running.
    if (!busy_) startCreation();
  });
  connect(voiceRecording_, &QAction::triggered, this, [this] {
    menu_->close();
    if (navigation_.go) navigation_.go(QStringLiteral("/voice-recording"));
  });
  // The icons are drawn in the theme's colours: a switch draws them again.
  connect(&brenk::ThemeManager::instance(), &brenk::ThemeManager::themeChanged, this, [this] { setBusy(busy_); });
}

// Brings icons, text and ring in line with the flag. Calling it again with the same value is fine,
// and the theme switch relies on that to redraw the icons. The ring is created on the first busy
// call, found again by its object name and afterwards just shown or hidden.
void NewMenuButton::setBusy(bool busy) {
  busy_ = busy;
  newAssessment_->setEnabled(!busy);
  const auto& scheme = brenk::currentTheme().colorScheme;
  const QIcon plus = brenk::iconFontIcon(PageGlyph::add, scheme.onPrimary, 18);
  // The plus disappears while busy because the ring takes its place at the left edge.
  setIcon(busy ? QIcon() : plus);
  newAssessment_->setIcon(busy ? QIcon() : brenk::iconFontIcon(PageGlyph::add, scheme.onSurface, 18));
  newAssessment_->setText(busy ? QStringLiteral("New Assessment…") : QStringLiteral("New Assessment"));
  voiceRecording_->setIcon(brenk::iconFontIcon(PageGlyph::mic, scheme.onSurface, 18));
  auto* ring = findChild<brenk::ProgressRing*>(QStringLiteral("newMenuBusy"));
  if (busy && !ring) {
    ring = new brenk::ProgressRing(16, 2, scheme.onPrimary, this);
    ring->setObjectName(QStringLiteral("newMenuBusy"));
    // Centres the 16 pixel ring vertically. The minimum height stands in while the button has not
    // been laid out to at least that size: at 34 pixels the ring's top is (34 - 16) / 2 = 9.
    ring->move(10, (std::max(height(), minimumHeight()) - 16) / 2);
  }
  if (ring) ring->setVisible(busy);
}

void NewMenuButton::startCreation() {
  // Set before the flow starts, so that a callback arriving early still has the last word. The
  // flow must end in one of the two callbacks, as nothing else here clears the flag.
  setBusy(true);
  QPointer<NewMenuButton> self(this);
  startNewAssessmentFlow(
      this, container_, navigation_,
      [self](const QString& message) {
        if (!self) return;
        // The button is idle again before the owner's handler runs, so that handler may already
        // start a new attempt.
        self->setBusy(false);
        if (self->onError_) self->onError_(message);
      },
      [self] {
        if (!self) return;
        self->setBusy(false);
        if (self->onCreated_) self->onCreated_();
      });
}

FabMenuItem::FabMenuItem(const QString& label, char16_t glyph, std::function<QColor(const brenk::ColorScheme&)> background,
                         std::function<void()> action, QWidget* parent)
    : QWidget(parent), glyph_(glyph), background_(std::move(background)) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(12);
  chip_ = new QPushButton(label, this);
  chip_->setObjectName(QStringLiteral("fabItemLabel"));
  chip_->setCursor(Qt::PointingHandCursor);
  button_ = new QToolButton(this);
  button_->setObjectName(QStringLiteral("fabItemButton"));
  button_->setFixedSize(40, 40);
  button_->setIconSize(QSize(20, 20));
  button_->setCursor(Qt::PointingHandCursor);
  restyle();
  connect(&brenk::ThemeManager::instance(), &brenk::ThemeManager::themeChanged, this, &FabMenuItem::restyle);
  // The stretch takes the spare width, which keeps the chip and the round button at the right
  // edge.
  row->addStretch(1);
  row->addWidget(chip_);
  row->addWidget(button_);
  connect(chip_, &QPushButton::clicked, this, [action] { if (action) action(); });
  connect(button_, &QToolButton::clicked, this, [action] { if (action) action(); });
}

// The chip and the round button carry the colours of the theme in force.
void FabMenuItem::restyle() {
  const auto& scheme = brenk::currentTheme().colorScheme;
  chip_->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: 1px solid %3; border-radius: 8px;"
                                      " padding: 6px 12px; font-weight: 500; }")
                           .arg(scheme.surface.name(), scheme.onSurface.name(), scheme.outlineVariant.name()));
  button_->setIcon(brenk::iconFontIcon(glyph_, scheme.onPrimary, 20));
  // A radius of 20 on the 40 by 40 button makes a full circle.
  button_->setStyleSheet(
      QStringLiteral("QToolButton { background: %1; border: none; border-radius: 20px; }").arg(background_(scheme).name()));
}

DashboardFabMenu::DashboardFabMenu(brenk::ProviderContainer& container, brenk::ScreenNavigation navigation,
                                   std::function<void()> onVoiceRecording, std::function<void()> onCreated,
                                   QWidget* parent)
    : QWidget(parent),
      container_(container),
      navigation_(std::move(navigation)),
      onVoiceRecording_(std::move(onVoiceRecording)),
      onCreated_(std::move(onCreated)) {
  setObjectName(QStringLiteral("dashboardFabMenu"));
  setAttribute(Qt::WA_TranslucentBackground);
  const auto primary = [](const brenk::ColorScheme& scheme) { return scheme.primary; };
  const auto secondBackground = [](const brenk::ColorScheme& scheme) {
    // A theme may leave tertiary unset; an invalid colour falls back to secondary.
    return scheme.tertiary.isValid() ? scheme.tertiary : scheme.secondary;
  };
  items_ << new FabMenuItem(QStringLiteral("New Assessment"), PageGlyph::add, primary, [this] {
    close();
    // The menu itself is the view here, so onCreated_ is dropped if the menu is destroyed first.
    // There is no error callback from the owner, so the message is wrapped in an exception for the
    // central handler.
    startNewAssessmentFlow(
        this, container_, navigation_,
        [](const QString& message) {
          brenk::CentralizedErrorHandler::instance().handleException(
              std::make_exception_ptr(brenk::StateError(message)), QStringLiteral("Failed to create assessment"));
        },
        onCreated_);
  }, this);
  items_ << new FabMenuItem(QStringLiteral("Voice Recording"), PageGlyph::mic, secondBackground, [this] {
    close();
    if (onVoiceRecording_) onVoiceRecording_();
  }, this);
  items_[0]->setObjectName(QStringLiteral("fabNewAssessment"));
  items_[1]->setObjectName(QStringLiteral("fabVoiceRecording"));
  for (FabMenuItem* item : items_) {
    // A child widget has no opacity of its own, so the fade needs an effect. The item owns it, and
    // applyProgress finds it through graphicsEffect().
    auto* fade = new QGraphicsOpacityEffect(item);
    item->setGraphicsEffect(fade);
  }
  fab_ = new QToolButton(this);
  fab_->setObjectName(QStringLiteral("dashboardFab"));
  fab_->setFixedSize(kFabSize, kFabSize);
  fab_->setToolTip(QStringLiteral("New"));
  fab_->setCursor(Qt::PointingHandCursor);
  // The tool button shows nothing and just takes the clicks; paintEvent draws the visible shape
  // beneath it.
  fab_->setStyleSheet(QStringLiteral("QToolButton { background: transparent; border: none; }"));
  connect(fab_, &QToolButton::clicked, this, &DashboardFabMenu::toggle);
  // The button itself is painted here from the theme in force.
  connect(&brenk::ThemeManager::instance(), &brenk::ThemeManager::themeChanged, this, qOverload<>(&QWidget::update));
  animation_.setDuration(200);
  animation_.setEasingCurve(QEasingCurve::OutCubic);
  animation_.setStartValue(0.0);
  animation_.setEndValue(1.0);
  connect(&animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) { applyProgress(v.toDouble()); });
  // Puts the entries and the mask into the closed state before the first toggle.
  applyProgress(0);
}

// Leaves room for the open menu even while it is closed. Two entries 40 pixels high give 56 + 16 +
// 2 * (40 + 12) = 176.
QSize DashboardFabMenu::sizeHint() const {
  int width = kFabSize;
  int height = kFabSize + kFabItemsAboveButton;
  for (FabMenuItem* item : items_) {
    width = std::max(width, item->sizeHint().width());
    height += item->sizeHint().height() + kFabItemGap;
  }
  return {width, height};
}

void DashboardFabMenu::toggle() {
  open_ = !open_;
  // A stopped animation starts from 0 when it runs forward and from its end when it runs backward,
  // so the direction is set between stop() and start().
  animation_.stop();
  animation_.setDirection(open_ ? QAbstractAnimation::Forward : QAbstractAnimation::Backward);
  animation_.start();
  // The unfolded entries have to lie above sibling widgets.
  if (open_) raise();
}

void DashboardFabMenu::close() {
  // Without the check, closing a closed menu would open it.
  if (open_) toggle();
}

void DashboardFabMenu::applyProgress(double t) {
  progress_ = t;
  // Items grow out of the bottom right corner: placed by their scaled size, faded by t.
  int bottom = height() - kFabSize - kFabItemsAboveButton;
  // Works upwards from the button, so the last entry sits lowest and the first one on top.
  for (int i = int(items_.size()) - 1; i >= 0; --i) {
    FabMenuItem* item = items_[i];
    const QSize full = item->sizeHint();
    const double scale = 0.6 + 0.4 * t;
    // At t = 0.5 the scale is 0.8, and an entry of 150 by 40 is shown as 120 by 32. The lower
    // limit of 1 keeps the size from becoming empty.
    const QSize shown(std::max(1, int(full.width() * scale)), std::max(1, int(full.height() * scale)));
    item->setGeometry(width() - shown.width(), bottom - shown.height(), shown.width(), shown.height());
    // Steps by the full height, not the scaled one, so the bottom edges stay put while the entries
    // grow.
    bottom -= full.height() + kFabItemGap;
    if (auto* fade = qobject_cast<QGraphicsOpacityEffect*>(item->graphicsEffect())) fade->setOpacity(t);
    // A fully faded entry would still take clicks and focus, so it is hidden as well.
    item->setVisible(t > 0.001);
  }
  // Moved before the mask is set, because the closed mask is read from the button's geometry.
  fab_->move(width() - kFabSize, height() - kFabSize);
  // The menu takes mouse input only where it draws: closed, only the button.
  setMask(t > 0.001 ? QRegion(rect()) : QRegion(fab_->geometry()));
  update();
}

void DashboardFabMenu::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // No layout manages the children, so a new size means placing them again at the current
  // progress.
  applyProgress(progress_);
}

void DashboardFabMenu::paintEvent(QPaintEvent*) {
  const auto& scheme = brenk::currentTheme().colorScheme;
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // The inset of 2 pixels leaves room for the shadow, which is drawn 2 pixels lower and would
  // otherwise be cut off by the closed mask.
  const QRectF button = QRectF(fab_->geometry()).adjusted(2, 2, -2, -2);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(0, 0, 0, 40));
  painter.drawRoundedRect(button.translated(0, 2), 16, 16);
  painter.setBrush(scheme.primaryContainer);
  painter.drawRoundedRect(button, 16, 16);
  // The plus turns by an eighth of a turn as the menu opens.
  painter.translate(button.center());
  // The origin now lies in the button's centre, so the plus turns in place; at progress 1 it has
  // become a cross.
  painter.rotate(45.0 * progress_);
  painter.setPen(QPen(scheme.onPrimaryContainer, 2.5, Qt::SolidLine, Qt::RoundCap));
  painter.drawLine(QPointF(-10, 0), QPointF(10, 0));
  painter.drawLine(QPointF(0, -10), QPointF(0, 10));
}

}  // namespace kestrova
