/*
 * Draws the assessment header in two forms, a wide row with tabs and action buttons and a narrow
 * row with a menu, and swaps them by window width. AssessmentHeaderChrome owns the layout, the
 * fitting of the tabs and the menu popup. AssessmentHeader fills it from its inputs: setInputs()
 * stores them and rebuilds the actions, while clicks and menu choices read the stored inputs when
 * they happen.
 */
#include "kestrova/screens/assessments/widgets/assessment_header.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QResizeEvent>
#include <QStackedLayout>
#include <QTabBar>
#include <QToolButton>

#include "brenk_common/widgets/popup_placement.h"
#include "brenk_common/utils/spawn.h"
#include "brenk_common/widgets/icon_font.h"
#include "brenk_common/widgets/theme_manager.h"
#include "brenk_common/widgets/theme_scope.h"
#include "kestrova/screens/assessments/workspace_neighbours.h"
#include "kestrova/services/utils/app_utils.h"
#include "kestrova/widgets/layouts/header_tab_bar.h"

namespace kestrova {

namespace {

constexpr char16_t kHeaderRunGlyph = 0xE037;
constexpr char16_t kHeaderReportGlyph = 0xE873;
constexpr char16_t kHeaderSnapshotsGlyph = 0xE889;
constexpr char16_t kHeaderRefreshGlyph = 0xE5D5;
constexpr char16_t kHeaderExportGlyph = 0xE6B8;
constexpr char16_t kHeaderClearChatGlyph = 0xE0B9;

// A header button showing one glyph of the icon font in the theme's icon colour, or dimmed while
// its action waits; it draws the glyph again when its palette changes (a theme switch).
class HeaderIconButton : public QToolButton {
 public:
  HeaderIconButton(char16_t glyph, const QString& tooltip, QWidget* parent) : QToolButton(parent), glyph_(glyph) {
    setAutoRaise(true);
    setToolTip(tooltip);
    setIconSize(QSize(22, 22));
    setFixedSize(36, 36);
    applyIcon();
  }
  // Changes the icon's colour only; a caller that also wants the clicks stopped must disable the
  // button.
  void setDimmed(bool dimmed) {
    if (dimmed_ == dimmed) return;
    dimmed_ = dimmed;
    applyIcon();
  }

 protected:
  void changeEvent(QEvent* event) override {
    QToolButton::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) applyIcon();
  }

 private:
  // The colour is baked into the icon, so the icon has to be made again whenever the theme or the
  // dimming changes.
  void applyIcon() {
    const brenk::ColorScheme& scheme = brenk::themeFor(this).colorScheme;
    QColor colour = scheme.onSurfaceVariant;
    if (dimmed_) {
      colour = scheme.onSurface;
      colour.setAlphaF(0.4);
    }
    setIcon(brenk::iconFontIcon(glyph_, colour));
  }

  char16_t glyph_;
  bool dimmed_ = false;
};

QToolButton* headerIconButton(char16_t glyph, const QString& tooltip, QWidget* parent) {
  return new HeaderIconButton(glyph, tooltip, parent);
}

// The Run button: dimmed while photos are processing, with a dot while some are not analysed.
class RunActionButton : public HeaderIconButton {
 public:
  RunActionButton(bool showDot, QWidget* parent)
      : HeaderIconButton(kHeaderRunGlyph, QStringLiteral("Run"), parent), showDot_(showDot) {}
  bool showsDot() const { return showDot_; }

 protected:
  void paintEvent(QPaintEvent* event) override {
    // The base class paints first so that the dot lies over the icon.
    QToolButton::paintEvent(event);
    if (!showDot_ || !isEnabled()) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(brenk::themeFor(this).colorScheme.primary);
    // An 8 px dot, 6 px from the top and right edges: on the 36 px button its left edge is at 36 -
    // 6 - 8 = 22.
    painter.drawEllipse(QRectF(width() - 6 - 8, 6, 8, 8));
  }

 private:
  bool showDot_;
};

}  // namespace

// Builds both forms up front, wide at index 0 and narrow at index 1, the order applyWidth() relies
// on. The tabs and the actions get nested layouts of their own so that each can be replaced
// without disturbing the rest of the row.
AssessmentHeaderChrome::AssessmentHeaderChrome(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("assessmentHeader"));
  // paintEvent() fills the background itself, so the style sheet's background is not wanted.
  setAttribute(Qt::WA_StyledBackground, false);
  forms_ = new QStackedLayout(this);

  auto* wide = new QWidget(this);
  wide->setFixedHeight(48);
  auto* wideRow = new QHBoxLayout(wide);
  wideRow_ = wideRow;
  wideRow->setContentsMargins(16, 0, 16, 0);
  wideRow->setSpacing(8);
  wideBack_ = headerIconButton(brenk::IconGlyph::arrowBack, QStringLiteral("Back to Assessments"), wide);
  wideRow->addWidget(wideBack_);
  tabSlot_ = new QHBoxLayout;
  tabSlot_->setContentsMargins(0, 0, 0, 0);
  wideRow->addLayout(tabSlot_);
  wideRow->addStretch(1);
  actionsRow_ = new QHBoxLayout;
  actionsRow_->setSpacing(4);
  wideRow->addLayout(actionsRow_);

  auto* narrow = new QWidget(this);
  narrow->setFixedHeight(44);
  auto* narrowRow = new QHBoxLayout(narrow);
  narrowRow->setContentsMargins(8, 0, 8, 0);
  narrowBack_ = headerIconButton(brenk::IconGlyph::arrowBack, QStringLiteral("Back to Assessments"), narrow);
  narrowRow->addWidget(narrowBack_);
  narrowRow->addStretch(1);
  menuButton_ = headerIconButton(brenk::IconGlyph::moreVert, QStringLiteral("More"), narrow);
  menuButton_->setObjectName(QStringLiteral("headerMenuButton"));
  narrowRow->addWidget(menuButton_);

  forms_->addWidget(wide);
  forms_->addWidget(narrow);
  for (QToolButton* back : {wideBack_, narrowBack_}) {
    // onBack_ is looked up at the click, so a later setOnBack() needs no new connection.
    connect(back, &QToolButton::clicked, this, [this] {
      if (onBack_) onBack_();
    });
  }
  connect(menuButton_, &QToolButton::clicked, this, [this] {
    // A new menu is built for each click, so it shows the entries as they stand then, and it
    // deletes itself on closing.
    QMenu* menu = buildMenu();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(brenk::popupPositionFor(menuButton_, menu->sizeHint()));
  });
}

void AssessmentHeaderChrome::setTabBar(QTabBar* tabBar) {
  if (tabBar_ == tabBar) return;
  // The old bar is hidden only if it still sits in this header; one that has since been given
  // another parent is left alone. The bar is never deleted here.
  if (tabBar_ && tabBar_->parentWidget() == tabSlot_->parentWidget()) {
    tabSlot_->removeWidget(tabBar_);
    tabBar_->hide();
  }
  tabBar_ = tabBar;
  if (tabBar_) {
    tabSlot_->addWidget(tabBar_, 0, Qt::AlignLeft | Qt::AlignBottom);
    tabBar_->show();
  }
  fitTabs();
}

// Takes over the given buttons: those missing from the next list are hidden and deleted, while
// those passed again survive. deleteLater() matters when a button's own click led here, as the
// button must outlive its handler.
void AssessmentHeaderChrome::setActions(const QList<QWidget*>& actions) {
  for (const QPointer<QWidget>& old : actions_) {
    if (old && !actions.contains(old.data())) {
      old->hide();
      old->deleteLater();
    }
  }
  // Deleting the layout items does not delete their widgets, so kept buttons are simply added
  // again in the new order.
  actions_.clear();
  while (QLayoutItem* item = actionsRow_->takeAt(0)) delete item;
  for (QWidget* action : actions) {
    actionsRow_->addWidget(action);
    action->show();
    actions_.append(action);
  }
  fitTabs();
}

void AssessmentHeaderChrome::setMenu(std::function<QList<HeaderMenuEntry>()> entries,
                                     std::function<void(QString)> onSelected) {
  entries_ = std::move(entries);
  onSelected_ = std::move(onSelected);
}

QMenu* AssessmentHeaderChrome::buildMenu() {
  auto* menu = new QMenu(this);
  const QColor colour = brenk::currentTheme().colorScheme.onSurface;
  for (const HeaderMenuEntry& entry : menuEntries()) {
    QAction* action = menu->addAction(brenk::iconFontIcon(entry.glyph, colour), entry.label);
    action->setData(entry.value);
    action->setEnabled(entry.enabled);
    // The value is copied into the handler because the list of entries is gone by the time the
    // user chooses.
    connect(action, &QAction::triggered, this, [this, value = entry.value] {
      if (onSelected_) onSelected_(value);
    });
    if (entry.dividerAfter) menu->addSeparator();
  }
  return menu;
}

void AssessmentHeaderChrome::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  applyWidth(event->size().width());
}

// Once called, this setting decides the form for good and later resizes no longer do.
void AssessmentHeaderChrome::setNarrow(bool narrow) {
  fixedNarrow_ = narrow;
  applyWidth(width());
}

void AssessmentHeaderChrome::applyWidth(int width) {
  // The window's width counts, not the header's: a 500 px header in a 1,400 px window is judged by
  // 1,400.
  narrow_ = fixedNarrow_ ? *fixedNarrow_ : isMobileWidth(window() ? window()->width() : width);
  forms_->setCurrentIndex(narrow_ ? 1 : 0);
  // These must match the fixed heights given to the two forms in the constructor.
  setFixedHeight(narrow_ ? 44 : 48);
  fitTabs();
}

// Runs after a change of tabs, actions or width, since each alters the room or what must fit in
// it. A tab bar that is not a HeaderTabBar keeps its own size, and the narrow form shows no tabs.
void AssessmentHeaderChrome::fitTabs() {
  auto* tabs = qobject_cast<HeaderTabBar*>(tabBar_.data());
  if (!tabs || narrow_) return;
  const QMargins margins = wideRow_->contentsMargins();
  const int spacing = wideRow_->spacing();
  // For a header of 1,000 px with an actions hint of 156: 1000 - 16 - 16 - 36 - 2 * 8 - 156 leaves
  // 760 for the tabs.
  const int room = width() - margins.left() - margins.right() - wideBack_->width() - 2 * spacing -
                   actionsRow_->sizeHint().width();
  tabs->fitTo(room);
}

void AssessmentHeaderChrome::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), brenk::currentTheme().colorScheme.surfaceContainerLowest);
  // A one-pixel line along the bottom edge in nearly transparent black, alpha 15 of 255.
  QColor shadow(0, 0, 0, 15);
  painter.fillRect(QRect(0, height() - 1, width(), 1), shadow);
}

AssessmentHeader::AssessmentHeader(brenk::ProviderContainer& container, QWidget* parent)
    : AssessmentHeaderChrome(parent), container_(container) {
  setMenu([this] { return menuEntriesNow(); }, [this](const QString& value) { selectMenuEntry(value); });
}

// Makes new buttons on every call, apart from the export button, and passes them to setActions(),
// which removes the previous ones. The order of appending is the order on screen.
void AssessmentHeader::setInputs(AssessmentHeaderInputs inputs) {
  inputs_ = std::move(inputs);
  setTabBar(inputs_.tabBar);
  setOnBack(inputs_.onBack);
  QList<QWidget*> actions;
  if (inputs_.onRun && !inputs_.hasLineItems) {
    // While images are processing the button is dimmed, disabled and without a dot, even if some
    // are not analysed.
    auto* run = new RunActionButton(inputs_.hasUnanalysedImages && !inputs_.isProcessing, this);
    run->setDimmed(inputs_.isProcessing);
    run->setEnabled(!inputs_.isProcessing);
    connect(run, &QToolButton::clicked, this, [this] {
      if (inputs_.onRun) inputs_.onRun();
    });
    actions << run;
  }
  // Takes a pointer to the member rather than the callback, so a click runs whatever inputs_ holds
  // at that moment, or nothing if it has been emptied.
  const auto simple = [this, &actions](char16_t glyph, const QString& tooltip, std::function<void()> AssessmentHeaderInputs::*member) {
    auto* button = headerIconButton(glyph, tooltip, this);
    connect(button, &QToolButton::clicked, this, [this, member] {
      if (inputs_.*member) (inputs_.*member)();
    });
    actions << button;
  };
  if (inputs_.onGenerateReport) simple(kHeaderReportGlyph, QStringLiteral("Generate Report"), &AssessmentHeaderInputs::onGenerateReport);
  if (inputs_.onSnapshots) simple(kHeaderSnapshotsGlyph, QStringLiteral("Snapshots"), &AssessmentHeaderInputs::onSnapshots);
  // Added without a check, unlike the two above: the button is there even when onRefresh is empty
  // and then does nothing.
  simple(kHeaderRefreshGlyph, QStringLiteral("Refresh"), &AssessmentHeaderInputs::onRefresh);
  if (inputs_.assessmentId) {
    // The export button is kept while the assessment id stays the same. For another id a new one
    // is made, and setActions() deletes the old one because it is no longer in the list.
    if (!exportButton_ || exportFor_ != *inputs_.assessmentId) {
      exportButton_ = workspaceNeighbours().exportButton(container_, *inputs_.assessmentId, this);
      exportFor_ = *inputs_.assessmentId;
    }
    actions << exportButton_;
  } else {
    exportButton_ = nullptr;
    exportFor_.clear();
  }
  setActions(actions);
}

// The visibility test skips replaced buttons that are hidden but not yet deleted, and picks the
// right one of the two back buttons, which share a tooltip. Buttons of the form not on show are
// not found.
QToolButton* AssessmentHeader::actionButton(const QString& tooltip) const {
  for (QToolButton* button : findChildren<QToolButton*>()) {
    if (button->toolTip() == tooltip && button->isVisibleTo(this)) return button;
  }
  return nullptr;
}

// False in the narrow form too, because the Run button is not visible there.
bool AssessmentHeader::runShowsDot() const {
  auto* run = dynamic_cast<RunActionButton*>(actionButton(QStringLiteral("Run")));
  return run && run->showsDot() && run->isEnabled();
}

// Values here must match those tested in selectMenuEntry(). "Clear chat" is listed whenever it has
// a callback but is greyed out unless canClearChat is set; the other entries are left out when
// they do not apply.
QList<HeaderMenuEntry> AssessmentHeader::menuEntriesNow() const {
  QList<HeaderMenuEntry> entries;
  entries.append({QStringLiteral("refresh"), QStringLiteral("Refresh"), kHeaderRefreshGlyph, true});
  if (inputs_.onSnapshots) entries.append({QStringLiteral("snapshots"), QStringLiteral("Snapshots"), kHeaderSnapshotsGlyph, true});
  if (inputs_.assessmentId) entries.append({QStringLiteral("export"), QStringLiteral("Export"), kHeaderExportGlyph, true});
  if (inputs_.onClearChat) {
    entries.append({QStringLiteral("clear_chat"), QStringLiteral("Clear chat"), kHeaderClearChatGlyph, inputs_.canClearChat});
  }
  return entries;
}

// Each input is checked again because it may have changed while the menu was open. An unknown
// value does nothing.
void AssessmentHeader::selectMenuEntry(const QString& value) {
  if (value == QStringLiteral("refresh")) {
    if (inputs_.onRefresh) inputs_.onRefresh();
  } else if (value == QStringLiteral("snapshots")) {
    if (inputs_.onSnapshots) inputs_.onSnapshots();
  } else if (value == QStringLiteral("export")) {
    if (inputs_.assessmentId) brenk::spawn(workspaceNeighbours().showExportDialog(this, container_, *inputs_.assessmentId));
  } else if (value == QStringLiteral("clear_chat")) {
    if (inputs_.onClearChat) inputs_.onClearChat();
  }
}

}  // namespace kestrova
