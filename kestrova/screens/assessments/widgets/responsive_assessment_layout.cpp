/*
 * Moves one main pane and an optional details panel between two forms, a splitter and a tabbed
 * stack. Both forms exist from the start and one of them is hidden; arrange() reparents the panes
 * into the form in use. It runs at construction, when the panel is replaced and when the window
 * crosses the mobile width, so it has to cope with panes that are already in place.
 */
#include "kestrova/screens/assessments/widgets/responsive_assessment_layout.h"

#include <QResizeEvent>
#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>

#include "brenk_common/widgets/icon_font.h"
#include "brenk_common/widgets/theme_manager.h"
#include "kestrova/services/utils/app_utils.h"

namespace kestrova {

ResponsiveAssessmentLayout::ResponsiveAssessmentLayout(QWidget* mainContent, QWidget* parent)
    : QWidget(parent), main_(mainContent) {
  setObjectName(QStringLiteral("responsiveAssessmentLayout"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  splitter_ = new WeightedSplitter({{0.65, 0.3}, {0.35, 0.2}}, this);
  splitter_->setObjectName(QStringLiteral("detailsSplit"));
  narrowForm_ = new QWidget(this);
  auto* narrowColumn = new QVBoxLayout(narrowForm_);
  narrowColumn->setContentsMargins(0, 0, 0, 0);
  narrowColumn->setSpacing(0);
  tabs_ = new QTabBar(narrowForm_);
  tabs_->setObjectName(QStringLiteral("viewerDetailsTabs"));
  tabs_->setExpanding(true);
  pages_ = new QStackedWidget(narrowForm_);
  narrowColumn->addWidget(tabs_);
  narrowColumn->addWidget(pages_, 1);
  column->addWidget(splitter_, 1);
  column->addWidget(narrowForm_, 1);
  // The tab index is used directly as the page index, so arrange() must add tabs and pages in the
  // same order.
  connect(tabs_, &QTabBar::currentChanged, pages_, &QStackedWidget::setCurrentIndex);
  main_->setParent(this);
  arrange();
}

void ResponsiveAssessmentLayout::setDetailsPanel(QWidget* panel) {
  if (panel_ == panel) return;
  // Deletion waits for the event loop, so a call made from one of the old panel's own handlers
  // does not destroy it while it runs. Until then it is still a child of its form, hence the hide.
  if (panel_) panel_->deleteLater();
  if (panel_) panel_->hide();
  panel_ = panel;
  arrange();
}

void ResponsiveAssessmentLayout::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The window's width decides, not this widget's, which may fill only part of it. Arranging only
  // when the answer flips lets the chosen tab and the split survive an ordinary resize.
  const bool narrow = isMobileWidth(window() ? window()->width() : event->size().width());
  if (narrow != narrow_) {
    narrow_ = narrow;
    arrange();
  }
}

void ResponsiveAssessmentLayout::arrange() {
  const bool hasPanel = panel_ != nullptr;
  if (narrow_) {
    splitter_->hide();
    pages_->insertWidget(0, main_);
    if (hasPanel) pages_->insertWidget(1, panel_);
    const QColor colour = brenk::currentTheme().colorScheme.onSurface;
    while (tabs_->count() > 0) tabs_->removeTab(0);
    tabs_->addTab(brenk::iconFontIcon(0xE3F4, colour, 18), QStringLiteral("Viewer"));
    if (hasPanel) tabs_->addTab(brenk::iconFontIcon(0xE88E, colour, 18), QStringLiteral("Details"));
    // A panel that comes or goes starts the tabs again at the first.
    tabs_->setCurrentIndex(0);
    pages_->setCurrentIndex(0);
    narrowForm_->show();
  } else {
    narrowForm_->hide();
    // The user's split stays when one panel replaces another.
    const QList<int> kept = splitter_->count() == 2 && hadPanel_ ? splitter_->sizes() : QList<int>();
    splitter_->insertWidget(0, main_);
    if (hasPanel) splitter_->insertWidget(1, panel_);
    if (hasPanel && kept.size() == 2) {
      splitter_->setSizes(kept);
    } else {
      // Reached when a panel first appears, when there is none, and on the way back from the tabs:
      // the panes were in the stack then, so the splitter does not count two and no sizes were
      // kept.
      splitter_->setAreas(hasPanel ? QList<SplitArea>{{0.65, 0.3}, {0.35, 0.2}} : QList<SplitArea>{{1.0, 0.0}});
    }
    splitter_->show();
  }
  // Qt hides a widget when its parent changes, so a pane that has just moved needs an explicit
  // show.
  main_->show();
  if (hasPanel) panel_->show();
  hadPanel_ = hasPanel;
}

}  // namespace kestrova
