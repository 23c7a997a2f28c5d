#pragma once

#include <QPointer>
#include <QWidget>

#include "kestrova/widgets/layouts/weighted_splitter.h"

class QStackedWidget;
class QTabBar;

namespace kestrova {

// The main pane and the details panel of a workspace: side by side with a divider on wide
// windows (the split's weights kept across changes of the panel), as the tabs "Viewer" and
// "Details" on narrow ones. Without a panel the main pane shows alone ("Viewer" only).
class ResponsiveAssessmentLayout : public QWidget {
  Q_OBJECT
 public:
  ResponsiveAssessmentLayout(QWidget* mainContent, QWidget* parent = nullptr);
  // Replaces the details panel (none removes it); the old panel is deleted.
  void setDetailsPanel(QWidget* panel);
  QWidget* detailsPanel() const { return panel_; }
  bool isNarrow() const { return narrow_; }
  WeightedSplitter* splitter() const { return splitter_; }
  QTabBar* narrowTabs() const { return tabs_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void arrange();

  QWidget* main_;
  QPointer<QWidget> panel_;
  bool narrow_ = false;
  bool hadPanel_ = false;
  WeightedSplitter* splitter_;
  QWidget* narrowForm_;
  QTabBar* tabs_;
  QStackedWidget* pages_;
};

}  // namespace kestrova
