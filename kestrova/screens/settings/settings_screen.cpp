/*
 * Shows a tab switcher above the view of the selected tab and rebuilds each part only when it has
 * to change. The company, preferences and route providers all lead to rebuild, which works out the
 * tabs, brings the selection into line and then compares with what is on screen. In wide windows
 * the switcher is a row of buttons with an animated highlight; in narrow ones it is a single card
 * that opens a bottom sheet. Both ways of choosing end in selectTab, which updates the selection
 * before the switcher and the view read it.
 */
#include "kestrova/screens/settings/settings_screen.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "brenk_common/utils/spawn.h"
#include "brenk_common/widgets/app_card.h"
#include "brenk_common/widgets/overlay_dialog.h"
#include "brenk_common/widgets/theme_manager.h"
#include "kestrova/services/providers/company_providers.h"
#include "kestrova/services/providers/page_actions_provider.h"
#include "kestrova/services/providers/ui_preferences_provider.h"
#include "kestrova/services/utils/app_utils.h"
#include "kestrova/widgets/layouts/content_layout.h"
#include "kestrova/widgets/page_parts.h"

namespace kestrova {

namespace {

constexpr int kTabHighlightMs = 200;
const QString kSettingsRoute = QStringLiteral("/settings");

// Mixes each channel, alpha included, in a straight line: t = 0 gives a, t = 1 gives b. t has to
// stay within 0 to 1 to keep the channels in range.
QColor blendSettingsColor(const QColor& a, const QColor& b, double t) {
  return QColor::fromRgbF(a.redF() + (b.redF() - a.redF()) * t, a.greenF() + (b.greenF() - a.greenF()) * t,
                          a.blueF() + (b.blueF() - a.blueF()) * t, a.alphaF() + (b.alphaF() - a.alphaF()) * t);
}

QColor withSettingsAlpha(QColor color, double alpha) {
  color.setAlphaF(alpha);
  return color;
}

// The "Select Tab" sheet: rounded top corners on the surface colour.
class SettingsTabSheet : public QWidget {
 public:
  explicit SettingsTabSheet(QWidget* parent = nullptr) : QWidget(parent) { setObjectName(QStringLiteral("settingsTabSheet")); }

 protected:
  // Traces the outline by hand because only the top corners are round. The path runs one unit
  // beyond the bottom edge, so antialiasing leaves no soft line where the sheet meets it.
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    const QRectF r = rect();
    const double radius = 16;
    path.moveTo(r.left(), r.bottom() + 1);
    path.lineTo(r.left(), r.top() + radius);
    path.quadTo(r.left(), r.top(), r.left() + radius, r.top());
    path.lineTo(r.right() - radius, r.top());
    path.quadTo(r.right(), r.top(), r.right(), r.top() + radius);
    path.lineTo(r.right(), r.bottom() + 1);
    path.closeSubpath();
    p.fillPath(path, brenk::currentTheme().colorScheme.surface);
  }
  void mousePressEvent(QMouseEvent*) override {}  // a press on the sheet is not one on the barrier
};

}  // namespace

// Expanding in width and fixed in height, so the buttons divide the row between them through their
// equal stretch.
SettingsTabButton::SettingsTabButton(const QString& label, QWidget* parent) : QAbstractButton(parent) {
  setText(label);
  setObjectName(QStringLiteral("settingsTabButton"));
  setCursor(Qt::PointingHandCursor);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// Takes a strength from 0 (not selected) to 1 (selected). Values between occur while the highlight
// moves from one tab to another.
void SettingsTabButton::setHighlight(double highlight) {
  highlight_ = highlight;
  update();
}

QFont SettingsTabButton::labelFont() const {
  QFont f = font();
  f.setPixelSize(13);
  // A weight cannot fade as the colours do, so it switches halfway through the animation.
  f.setWeight(highlight_ >= 0.5 ? QFont::DemiBold : QFont::Medium);
  return f;
}

// Measures with the heavier weight whatever the current highlight, so the hint stays the same when
// the weight switches during an animation. A label 60 pixels wide gives 76 by 40.
QSize SettingsTabButton::sizeHint() const {
  QFont f = labelFont();
  f.setWeight(QFont::DemiBold);
  return {QFontMetrics(f).horizontalAdvance(text()) + 16, 40};
}

// Shortens the label to the width that painting leaves for it: the 8 pixels are the 4 pixel inset
// on each side of the text in paintEvent.
QString SettingsTabButton::shownText() const {
  return QFontMetrics(labelFont()).elidedText(text(), Qt::ElideRight, width() - 8);
}

void SettingsTabButton::paintEvent(QPaintEvent*) {
  const auto& theme = brenk::currentTheme();
  const auto& scheme = theme.colorScheme;
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // The inset by one pixel keeps the border's stroke inside the widget, where it is not clipped.
  const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
  // The highlight scales border and fill together: at 0.5 their alphas are 0.15 and 0.05. The
  // hover fill is drawn only at highlight 0, so the two never overlap.
  if (highlight_ > 0) {
    p.setPen(QPen(withSettingsAlpha(scheme.primary, 0.3 * highlight_), 1));
    p.setBrush(withSettingsAlpha(scheme.primary, 0.1 * highlight_));
    p.drawRoundedRect(box, 8, 8);
  } else if (underMouse()) {
    p.setPen(Qt::NoPen);
    p.setBrush(withSettingsAlpha(scheme.onSurface, 0.04));
    p.drawRoundedRect(box, 8, 8);
  }
  p.setFont(labelFont());
  p.setPen(blendSettingsColor(scheme.onSurfaceVariant, scheme.primary, highlight_));
  p.drawText(rect().adjusted(4, 0, -4, 0), Qt::AlignCenter, shownText());
}

SettingsScreen::SettingsScreen(brenk::ProviderContainer& container, ShellRouting routing, QWidget* parent)
    : QWidget(parent), container_(container), routing_(std::move(routing)) {
  auto* body = new QWidget;
  column_ = new QVBoxLayout(body);
  column_->setContentsMargins(0, 0, 0, 0);
  column_->setSpacing(16);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(new ContentLayout(body));

  // One run from 0 to 1 drives both buttons: the old one gets 1 - t and the new one t. After 50 of
  // the 200 ms, t is 0.25 and the old tab still has 0.75.
  highlightAnimation_.setDuration(kTabHighlightMs);
  highlightAnimation_.setStartValue(0.0);
  highlightAnimation_.setEndValue(1.0);
  connect(&highlightAnimation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
    const double t = value.toDouble();
    if (fadingOut_) fadingOut_->setHighlight(1 - t);
    if (fadingIn_) fadingIn_->setHighlight(t);
  });

  // A new theme makes only the switcher anew (its card's fill is a colour of the theme). The view
  // stays as it is and follows the theme itself, so what the user typed, ticked or opened in it
  // and has not saved is still there after the switch.
  connect(&brenk::ThemeManager::instance(), &brenk::ThemeManager::themeChanged, this, [this] { rebuildSwitcher(); });
  // All three listeners call the same rebuild, which compares before replacing anything, so
  // frequent notifications do not disturb the view.
  company_ = container_.listen(companyProvider, this, [this](const auto&) { rebuild(); });
  preferences_ = container_.listen(uIPreferencesControllerProvider, this, [this](const auto&) { rebuild(); });
  route_ = container_.listen(activeRouteLocationProvider, this, [this](const QString&) { rebuild(); });
  rebuild();
}

QStringList SettingsScreen::tabLabels() const {
  QStringList labels;
  for (const auto& tab : tabs_) labels << tab.label;
  return labels;
}

// Preferences without a value count as no wish for reduced motion.
bool SettingsScreen::reduceMotion() const {
  const auto preferences = container_.read(uIPreferencesControllerProvider);
  return preferences.valueOrNull() && preferences.valueOrNull()->reduceMotion();
}

void SettingsScreen::rebuild() {
  const auto company = container_.read(companyProvider);
  // True only for a loaded, existing record of type company. While the provider loads or has
  // failed, the tabs are those of a user without a company, and a later notification corrects
  // them.
  const bool companyKnown = !company.isLoading() && !company.hasError() && company.valueOrNull() &&
                            *company.valueOrNull() && (*company.valueOrNull())->userType == brenk::UserType::company;
  tabs_ = availableSettingsTabs(companyKnown);
  // The selection is brought into line with the new list before the switcher and the view are
  // checked, because both read it.
  selection_ = syncSettingsTabSelection(tabLabels(), selection_);
  // Measures the window rather than this page, which may be narrower than the window; the page's
  // own width is only a fallback.
  const bool narrow = ResponsiveBreakpoints::isMobile(window() ? window()->width() : width());
  // Skipping an unneeded rebuild also lets a running highlight animation finish.
  if (!switcherBuilt_ || narrow != narrow_ || tabLabels() != switcherLabels_) {
    narrow_ = narrow;
    rebuildSwitcher();
  }
  // The view is replaced only when the selected label differs from the one shown, or no view
  // exists. A notification that leaves the selection alone therefore keeps what the user has
  // entered.
  if (selection_.label.value_or(QString()) != viewLabel_ || !view_) showSelectedView();

  // The page shows no actions of the page before it.
  if (container_.read(activeRouteLocationProvider) == kSettingsRoute) {
    QPointer<SettingsScreen> self(this);
    // Clearing waits for the next turn of the event loop instead of changing another provider in
    // the middle of a notification. The route is read again there, since the user may have moved
    // on and the actions may then belong to another page.
    QTimer::singleShot(0, this, [self] {
      if (self && self->container_.read(activeRouteLocationProvider) == kSettingsRoute) {
        self->container_.notifier(pageActionsProvider).clearActions();
      }
    });
  }
}

// Makes the switcher for the current narrow_, tabs_ and selection_, which callers set beforehand.
// The animation stops before the button list is cleared, so it does not go on driving buttons of
// the old card.
void SettingsScreen::rebuildSwitcher() {
  switcherBuilt_ = true;
  switcherLabels_ = tabLabels();
  highlightAnimation_.stop();
  buttons_.clear();
  if (switcher_) {
    column_->removeWidget(switcher_);
    switcher_->hide();
    // Deferred deletion lets a signal handler of the old card return first. Hiding it at once
    // keeps both cards from showing together.
    switcher_->deleteLater();
  }
  const auto& scheme = brenk::currentTheme().colorScheme;
  auto* card = new brenk::AppCard;
  card->setObjectName(narrow_ ? QStringLiteral("settingsTabSelector") : QStringLiteral("settingsTabSwitcher"));
  if (narrow_) {
    card->setInteractive(true);
    card->setPadding(QMargins(16, 12, 16, 12));
    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    // An index past the end, as with an empty tab list, gives a card with an empty label instead
    // of reading outside the list.
    const SettingsTabItem* selected = selection_.index < tabs_.size() ? &tabs_[selection_.index] : nullptr;
    row->addWidget(pageIcon(selected ? selected->glyph : char16_t(0), scheme.primary, 20, card));
    auto* label = pageText(selected ? selected->label : QString(), 14, 600, scheme.primary, card);
    label->setObjectName(QStringLiteral("settingsSelectedTabLabel"));
    row->addWidget(label, 1);
    row->addWidget(pageIcon(0xE5C5, scheme.onSurfaceVariant, 22, card));  // drop-down arrow
    card->contentLayout()->addLayout(row);
    connect(card, &brenk::AppCard::tapped, this, &SettingsScreen::openTabSheet);
  } else {
    card->setFillColor(scheme.surfaceContainerLowest.isValid() ? scheme.surfaceContainerLowest : scheme.surface);
    card->setPadding(QMargins(6, 6, 6, 6));
    auto* row = new QHBoxLayout;
    row->setSpacing(4);
    for (int i = 0; i < tabs_.size(); ++i) {
      auto* button = new SettingsTabButton(tabs_[i].label, card);
      button->setHighlight(i == selection_.index ? 1 : 0);
      // The index is captured by value. It stays valid because a change in the labels makes
      // rebuild create new buttons.
      connect(button, &QAbstractButton::clicked, this, [this, i] { selectTab(i); });
      row->addWidget(button, 1);
      buttons_ << button;
    }
    card->contentLayout()->addLayout(row);
  }
  switcher_ = card;
  // Position 0 keeps the switcher above the view, even when the view is already in the column.
  column_->insertWidget(0, card);
}

// Ignores an index outside the current tabs. The old index is kept before the selection is
// overwritten, because the highlight needs both ends of the move.
void SettingsScreen::selectTab(int index) {
  if (index < 0 || index >= tabs_.size()) return;
  const int previous = selection_.index;
  selection_ = {index, tabs_[index].label};
  if (narrow_) {
    // The narrow card shows only the selected tab's icon and label, so it is made again instead of
    // animated.
    rebuildSwitcher();
  } else {
    moveHighlight(previous, index);
  }
  showSelectedView();
}

// Settles the other buttons at 0 first, which also ends an interrupted fade. Going from 0 to 1 and
// then quickly to 2, button 0 is cleared at once while 1 fades out and 2 fades in.
void SettingsScreen::moveHighlight(int from, int to) {
  highlightAnimation_.stop();
  for (int i = 0; i < buttons_.size(); ++i) {
    if (i != from && i != to) buttons_[i]->setHighlight(0);
  }
  fadingOut_ = from != to && from >= 0 && from < buttons_.size() ? buttons_[from] : nullptr;
  fadingIn_ = to >= 0 && to < buttons_.size() ? buttons_[to] : nullptr;
  // With reduced motion, or when the tab stays the same, the end state is set directly and no
  // animation starts.
  if (reduceMotion() || from == to) {
    if (fadingOut_) fadingOut_->setHighlight(0);
    if (fadingIn_) fadingIn_->setHighlight(1);
    return;
  }
  highlightAnimation_.start();
}

void SettingsScreen::showSelectedView() {
  if (view_) {
    column_->removeWidget(view_);
    view_->hide();
    view_->deleteLater();
  }
  // Remembers the label rather than the index, so rebuild can tell whether the same tab is still
  // selected after the list has shifted.
  viewLabel_ = selection_.label.value_or(QString());
  if (selection_.index >= tabs_.size() || !tabs_[selection_.index].view) return;
  view_ = tabs_[selection_.index].view(SettingsTabContext{container_, routing_});
  view_->setProperty("settingsTab", viewLabel_);
  // The stretch gives the view the height left below the switcher.
  column_->addWidget(view_, 1);
}

// Acts only when the width crosses the breakpoint, so dragging the window edge does not rebuild
// the switcher at each step. The view is left alone.
void SettingsScreen::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  const bool narrow = ResponsiveBreakpoints::isMobile(window() ? window()->width() : width());
  if (narrow != narrow_) {
    narrow_ = narrow;
    rebuildSwitcher();
  }
}

void SettingsScreen::openTabSheet() {
  QPointer<SettingsScreen> self(this);
  const QList<SettingsTabItem> tabs = tabs_;
  const int selected = selection_.index;
  // The coroutine takes its data as parameters because those are copied into its frame. Captures
  // would live in the lambda object, which is gone once this method returns, while the sheet is
  // still open.
  auto run = [](QPointer<SettingsScreen> self, QList<SettingsTabItem> tabs, int selected) -> QCoro::Task<> {
    std::function<QWidget*(QWidget*, brenk::OverlayComplete<int>)> builder =
        [tabs, selected](QWidget* host, brenk::OverlayComplete<int> complete) -> QWidget* {
          static_cast<brenk::OverlayDialogHost*>(host)->setPlacement(brenk::OverlayDialogHost::Placement::bottomSheet);
          const auto& scheme = brenk::currentTheme().colorScheme;
          auto* sheet = new SettingsTabSheet;
          auto* column = new QVBoxLayout(sheet);
          column->setContentsMargins(0, 8, 0, 16);
          column->setSpacing(0);
          auto* head = new QHBoxLayout;
          head->setContentsMargins(20, 4, 8, 4);
          head->addWidget(pageText(QStringLiteral("Select Tab"), 16, 600, scheme.onSurface, sheet), 1);
          auto* close = pageIconButton(0xE5CD, QStringLiteral("Close"), scheme.onSurfaceVariant, 20, sheet);
          close->setObjectName(QStringLiteral("settingsTabSheetClose"));
          // Completing without a value closes the sheet with no choice, and the selection stays as
          // it was.
          QObject::connect(close, &QToolButton::clicked, sheet, [complete] { complete(std::nullopt); });
          head->addWidget(close);
          column->addLayout(head);
          column->addWidget(pageDivider(Qt::Horizontal, sheet));
          for (int i = 0; i < tabs.size(); ++i) {
            const bool isSelected = i == selected;
            auto* row = new QPushButton(sheet);
            row->setObjectName(QStringLiteral("settingsSheetTab"));
            row->setProperty("tabLabel", tabs[i].label);
            row->setProperty("selectedTab", isSelected);
            row->setFlat(true);
            row->setCursor(Qt::PointingHandCursor);
            row->setMinimumHeight(48);
            row->setStyleSheet(QStringLiteral("QPushButton { border: none; border-radius: 0; text-align: left; background: %1; }")
                                   .arg(isSelected ? withSettingsAlpha(scheme.primary, 0.1).name(QColor::HexArgb)
                                                   : QStringLiteral("transparent")));
            auto* line = new QHBoxLayout(row);
            line->setContentsMargins(20, 0, 20, 0);
            line->setSpacing(16);
            const QColor ink = isSelected ? scheme.primary : scheme.onSurface;
            line->addWidget(pageIcon(tabs[i].glyph, isSelected ? scheme.primary : scheme.onSurfaceVariant, 22, row));
            line->addWidget(pageText(tabs[i].label, 14, isSelected ? 600 : 400, ink, row), 1);
            if (isSelected) {
              auto* check = pageIcon(0xE5CA, scheme.primary, 20, row);
              check->setObjectName(QStringLiteral("settingsSheetCheck"));
              line->addWidget(check);
            }
            // Icons and labels let mouse events through, so a press anywhere on the row reaches
            // the button beneath them.
            for (auto* child : row->findChildren<QWidget*>()) child->setAttribute(Qt::WA_TransparentForMouseEvents);
            QObject::connect(row, &QPushButton::clicked, sheet, [complete, i] { complete(i); });
            column->addWidget(row);
          }
          return sheet;
        };
    QCoro::Task<std::optional<int>> sheet = brenk::showOverlayDialog<int>(self, std::move(builder));
    const std::optional<int> chosen = co_await std::move(sheet);
    // The page may have been destroyed while the sheet was open, hence the guarded pointer. An
    // empty result means that no tab was chosen.
    if (self && chosen) self->selectTab(*chosen);
  };
  brenk::spawn(run(self, tabs, selected));
}

}  // namespace kestrova
