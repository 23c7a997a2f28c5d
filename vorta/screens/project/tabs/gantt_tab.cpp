/*
 * Builds the widgets that show a project's issues on a timeline and ties them to one shared
 * GanttTimelineState. GanttTab owns that state and gives it to the TimelineBody its factory
 * builds, so link mode and scroll position outlive a body. Issues come once from a scoped list or
 * from a watch on the project's provider, then pass through the filtered view to the body, which
 * fills the rows model before it builds a chart on it. Bar gestures go back to the state as
 * callbacks, and its linkStateChanged signal refreshes toolbar, banner and chart.
 */
#include "vorta/screens/project/tabs/gantt_tab.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

#include "brenk_common/theme/theme_data.h"
#include "brenk_common/utils/clock.h"
#include "brenk_common/utils/spawn.h"
#include "brenk_common/widgets/icon_font.h"
#include "brenk_common/widgets/theme_scope.h"
#include "brenk_common/widgets/theme_style_sheet.h"
#include "brenk_common/widgets/themed_glyph.h"
#include "vorta/providers/issue_providers.h"
#include "vorta/screens/project/project_tabs.h"
#include "vorta/screens/project/tabs/gantt_timeline_state.h"
#include "vorta/screens/project/tabs/tab_body.h"
#include "vorta/widgets/filtered_issues_view.h"
#include "vorta/widgets/gantt_chart_view.h"
#include "vorta/widgets/gantt_glyphs.h"
#include "vorta/widgets/task_view_parts.h"
#include "vorta/widgets/vorta_colors.h"

namespace vorta {

namespace {

// Changes one role on a copy of the label's own palette, so its other colours stay as they were.
// QLabel draws plain text with WindowText.
void setGanttTextColor(QLabel* label, const QColor& color) {
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, color);
  label->setPalette(palette);
}

}  // namespace

// ---- GanttToolbar

GanttToolbar::GanttToolbar(GanttTimelineState* state, QWidget* parent) : QWidget(parent), state_(state) {
  setObjectName(QStringLiteral("gantt_toolbar"));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(12, 8, 12, 9);
  row->setSpacing(12);
  button_ = new QPushButton(this);
  button_->setObjectName(QStringLiteral("gantt_link_toggle"));
  button_->setProperty("buttonKind", QStringLiteral("filled"));
  button_->setCursor(Qt::PointingHandCursor);
  // The click changes nothing here. The state flips link mode and its signal brings the toolbar
  // back to refresh(), so the button also follows changes made elsewhere, such as the banner's
  // "Cancel".
  connect(button_, &QPushButton::clicked, state_, &GanttTimelineState::toggleLinkMode);
  row->addWidget(button_);
  hint_ = new QLabel(this);
  hint_->setObjectName(QStringLiteral("gantt_hint"));
  hint_->setFont(taskFont(this, 12));
  row->addWidget(hint_, 1);
  connect(state_, &GanttTimelineState::linkStateChanged, this, &GanttToolbar::refresh);
  // The signal is sent only on a change, so the first look has to be set by hand.
  refresh();
}

// Derives the whole look from linkMode() and keeps no flag of its own. It can therefore run at any
// time and as often as needed.
void GanttToolbar::refresh() {
  const brenk::ColorScheme& scheme = brenk::themeFor(this).colorScheme;
  const bool on = state_->linkMode();
  const QColor fill = on ? scheme.primary : scheme.surfaceContainerHigh;
  const QColor ink = on ? scheme.onPrimary : scheme.onSurface;
  button_->setText(on ? QStringLiteral("Exit link mode") : QStringLiteral("Link tasks"));
  button_->setToolTip(on ? QStringLiteral("Exit link mode") : QStringLiteral("Link tasks as dependencies"));
  // Drawn again in the theme's colour on a theme switch.
  brenk::setThemedGlyph(button_, on ? ganttglyphs::linkOff : ganttglyphs::addLink,
                        on ? &brenk::ColorScheme::onPrimary : &brenk::ColorScheme::onSurface, 18);
  // The fill goes in twice, as background and border, because both places hold %1; the ink takes
  // %2.
  button_->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border-color: %1; }")
                             .arg(brenk::cssColor(fill), brenk::cssColor(ink)));
  hint_->setText(on ? QStringLiteral("Tap a source task, then a target task to create a dependency.")
                    : QStringLiteral("Tip: long-press a bar to open it or unlink specific dependencies."));
  // An alpha of 160 out of 255 leaves the hint at about 63% opacity, fainter than the button's
  // text.
  setGanttTextColor(hint_, withAlpha255(scheme.onSurface, 160));
}

// ---- LinkModeBanner

LinkModeBanner::LinkModeBanner(GanttTimelineState* state, QWidget* parent) : QWidget(parent), state_(state) {
  setObjectName(QStringLiteral("gantt_link_banner"));
  const brenk::ColorScheme& scheme = brenk::themeFor(this).colorScheme;
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(12, 6, 12, 6);
  row->setSpacing(8);
  row->addWidget(taskGlyphLabel(ganttglyphs::link, scheme.primary, 18, this));
  text_ = new QLabel(this);
  text_->setObjectName(QStringLiteral("gantt_link_banner_text"));
  text_->setFont(taskFont(this, 13, QFont::Medium));
  // A scheme may leave onPrimaryContainer unset, which gives an invalid QColor; the text then
  // falls back to onSurface.
  setGanttTextColor(text_, scheme.onPrimaryContainer.isValid() ? scheme.onPrimaryContainer : scheme.onSurface);
  row->addWidget(text_, 1);
  cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
  cancel_->setObjectName(QStringLiteral("gantt_link_cancel"));
  cancel_->setProperty("buttonKind", QStringLiteral("text"));
  connect(cancel_, &QPushButton::clicked, state_, &GanttTimelineState::cancelLinking);
  row->addWidget(cancel_);
  connect(state_, &GanttTimelineState::linkStateChanged, this, &LinkModeBanner::refresh);
  refresh();
}

// Sets the prompt only; TimelineBody decides whether the banner is visible. Leaving link mode also
// clears the source, so the banner already asks for the source task when it next appears.
void LinkModeBanner::refresh() {
  text_->setText(state_->linkSource().isEmpty() ? QStringLiteral("Tap the source task first.")
                                                : QStringLiteral("Now tap the target task."));
}

// The colours are read at each paint, so a repaint after a theme switch picks up the new ones.
// Both fills are translucent and the second lies over the first: with a height of 30, the darker
// line is row 29.
void LinkModeBanner::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const brenk::ColorScheme& scheme = brenk::themeFor(this).colorScheme;
  p.fillRect(rect(), withAlpha255(scheme.primary, 28));
  p.fillRect(QRect(0, height() - 1, width(), 1), withAlpha255(scheme.primary, 60));
}

// ---- TimelineBody

TimelineBody::TimelineBody(GanttTimelineState* state, const IssueRecords& issues, bool rootsOnly, QWidget* parent)
    : QWidget(parent), state_(state) {
  setObjectName(QStringLiteral("gantt_timeline"));
  const brenk::DateTime now = brenk::Clock::global().now();
  GanttRowsModel* model = state_->model();
  // Must come before rows() is read below and before the chart is built on the model. The day and
  // the time come from one reading of the clock, so they can't fall on different sides of
  // midnight.
  model->setIssues(issues, rootsOnly, gantt::localDay(now), now);

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  toolbar_ = new GanttToolbar(state_, this);
  column->addWidget(toolbar_);
  auto* line = new QWidget(this);
  line->setFixedHeight(1);
  // A plain child widget does not paint its palette's Window colour unless auto fill is on;
  // without it the line would not show.
  line->setAutoFillBackground(true);
  QPalette linePalette = line->palette();
  linePalette.setColor(QPalette::Window, withAlpha255(brenk::themeFor(this).colorScheme.outline, 40));
  line->setPalette(linePalette);
  column->addWidget(line);

  // With no rows the constructor ends here: banner_ and chart_ stay null and nothing listens for
  // link changes on their behalf. Code that uses banner() or chart() has to allow for null.
  if (model->rows().isEmpty()) {
    auto* empty = new QLabel(QStringLiteral("No tasks to show on the timeline."), this);
    empty->setObjectName(QStringLiteral("gantt_empty"));
    empty->setAlignment(Qt::AlignCenter);
    empty->setFont(taskFont(this, 14));
    setGanttTextColor(empty, withAlpha255(brenk::themeFor(this).colorScheme.onSurface, 160));
    column->addWidget(empty, 1);
    return;
  }

  banner_ = new LinkModeBanner(state_, this);
  column->addWidget(banner_);
  // The callbacks hold the state, not this body, so the work they start does not depend on a body
  // that may be replaced when a newer list arrives.
  GanttTimelineState* owner = state_;
  GanttChartView::Actions actions;
  actions.onBarTap = [owner](const gantt::Issue& issue) { owner->handleBarTap(issue); };
  actions.onDragEnded = [owner](const gantt::Issue& issue, GanttChartView::Zone zone, double offset) {
    owner->commitDrag(issue, zone, offset);
  };
  actions.onOpen = [owner](const gantt::Issue& issue) { owner->openIssue(issue); };
  actions.onRemoveAll = [owner](const gantt::Issue& issue) { owner->removeAllDependencies(issue); };
  actions.onRemoveOne = [owner](const gantt::Issue& issue, const QString& id) { owner->removeDependency(issue, id); };
  chart_ = new GanttChartView(model, std::move(actions), this);
  if (const auto& kept = state_->scroll()) {
    // The window may start earlier than when the place was kept: the same days stay in view.
    const qint64 shift = model->window().start.daysTo(kept->windowStart) * gantt::kDayWidth;
    chart_->setInitialScroll(kept->at + QPoint(static_cast<int>(shift), 0));
  }
  column->addWidget(chart_, 1);
  // The position is stored together with the window's first day, because a horizontal offset means
  // a date only relative to that day. Both bars share this handler, so each change saves both
  // coordinates.
  auto keepScroll = [this] {
    state_->setScroll({QPoint(chart_->horizontalScrollBar()->value(), chart_->verticalScrollBar()->value()),
                       state_->model()->window().start});
  };
  connect(chart_->horizontalScrollBar(), &QScrollBar::valueChanged, this, keepScroll);
  connect(chart_->verticalScrollBar(), &QScrollBar::valueChanged, this, keepScroll);
  connect(state_, &GanttTimelineState::linkStateChanged, this, &TimelineBody::refreshLinkState);
  // Link mode may still be on from an earlier body, so the new banner and chart take over the
  // current state at once.
  refreshLinkState();
}

// A hidden banner takes no room in the layout, so the chart gets its height back when link mode
// ends.
void TimelineBody::refreshLinkState() {
  if (banner_) banner_->setVisible(state_->linkMode());
  if (chart_) {
    chart_->setLinkMode(state_->linkMode());
    chart_->setLinkSource(state_->linkSource());
  }
}

// ---- GanttTab

GanttTab::GanttTab(brenk::ProviderContainer& container, brenk::ScreenNavigation navigation, QString projectId,
                   QWidget* parent, std::optional<IssueRecords> scoped)
    : QWidget(parent), container_(container), projectId_(std::move(projectId)), body_(*this) {
  setObjectName(QStringLiteral("gantt_tab"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  // Needed before showIssues(), which copies this pointer into the body factory. The project id is
  // read from the member because the parameter has been moved from.
  state_ = new GanttTimelineState(container_, std::move(navigation), projectId_, this);
  if (scoped) {
    // A scoped list may hold subtasks without their parents, so it is not cut down to top-level
    // issues. The flag has to be set before showIssues() copies it.
    rootsOnly_ = false;
    showIssues(*scoped);
    // Returning before listen() leaves watch_ unused: a scoped tab does not follow later changes
    // of the project's list.
    return;
  }
  watch_ = container_.listen(
      issueProvider(projectId_), this,
      [this](const brenk::AsyncValue<IssueRecords>& value) {
        // Issues are shown only from a settled value. After a drag is saved the list is
        // invalidated: a loading value leaves the existing chart alone, the settled one brings the
        // new list, and an error replaces the chart.
        if (const IssueRecords* issues = value.valueOrNull(); issues && !value.isLoading() && !value.hasError()) {
          showIssues(*issues);
        } else if (value.hasError()) {
          body_.showError(QStringLiteral("Failed to load timeline: ") + value.errorText(), QStringLiteral("gantt_error"));
        } else if (!body_.filtered()) {
          body_.showLoading();  // a reload keeps the chart on show
        }
      },
      true);
}

FilteredIssuesView* GanttTab::filteredView() const { return body_.filtered(); }

// Null while loading or on an error, when there is no filtered view, and also when the filtered
// view's body is some other widget.
TimelineBody* GanttTab::body() const {
  FilteredIssuesView* filtered = body_.filtered();
  return filtered ? qobject_cast<TimelineBody*>(filtered->body()) : nullptr;
}

// The factory captures copies of the state pointer and the flag instead of this. It charts the
// list the filtered view hands it, not the full list passed in here.
void GanttTab::showIssues(const IssueRecords& issues) {
  GanttTimelineState* state = state_;
  const bool rootsOnly = rootsOnly_;
  body_.showFilteredIssues(
      issues,
      [state, rootsOnly](QWidget* context, const IssueRecords& filtered) -> QWidget* {
        return new TimelineBody(state, filtered, rootsOnly, context);
      },
      QStringLiteral("chart"));
}

void installGanttTab() {
  setProjectTabFactory(QStringLiteral("tab_gantt"), [](const ProjectTabContext& c, QWidget* parent) -> QWidget* {
    // The context must carry a container, as it is dereferenced here. An absent scopedIssues gives
    // the watching form of the tab.
    return new GanttTab(*c.container, c.navigation, c.projectId, parent, c.scopedIssues);
  });
}

}  // namespace vorta
