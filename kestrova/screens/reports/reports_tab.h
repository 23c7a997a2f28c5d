#pragma once

#include <QCoroTask>
#include <QFrame>
#include <QList>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QWidget>
#include <any>
#include <functional>

#include "brenk_common/models/assessment.h"
#include "brenk_common/models/report.h"
#include "brenk_common/providers/provider_container.h"

class QGridLayout;
class QMenu;

namespace kestrova {

// A report of the list: a clickable row (at most one line per text) or a tile of the grid, with
// the title, "Report #{id}", the update date, the type and status pills and "Edit report".
class ReportCard : public QFrame {
  Q_OBJECT
 public:
  ReportCard(const brenk::Report& report, bool tile, QWidget* parent = nullptr);
  bool isTile() const { return tile_; }

 signals:
  void openRequested();

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  bool tile_;
};

// The "Reports" tab of an assessment: a header with "New report" ("Generate report" through the
// assistant, "Empty draft report"), then the assessment's reports as rows, or as tiles from
// 980 px, a spinner while reports load and an empty state without reports. The reports are
// loaded once after the tab is first shown; they live in the report holder shared with the
// editor and the assistant.
class ReportsTab : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kTileWidth = 980;

  ReportsTab(brenk::ProviderContainer& container, brenk::Assessment assessment, bool allowCreation,
             QWidget* parent = nullptr);

  using Push = std::function<void(const QString& location, std::any extra)>;
  void setPush(Push push) { push_ = std::move(push); }

  // The cards on show, in order.
  const QList<ReportCard*>& cards() const { return cards_; }
  // The "New report" buttons (the header's, and the empty state's while it shows).
  QList<QPushButton*> newReportButtons() const;
  QCoro::Task<> load();
  QCoro::Task<> createDraft();
  QCoro::Task<> generate();
  void openReport(const brenk::Report& report);

 protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  QPushButton* makeActionsButton(QWidget* parent);
  void rebuild();

  brenk::ProviderContainer& container_;
  brenk::Assessment assessment_;
  bool allowCreation_;
  Push push_;
  bool loadedOnce_ = false;
  QVBoxLayout* outer_ = nullptr;
  QPushButton* headerButton_ = nullptr;
  QWidget* body_ = nullptr;
  QList<ReportCard*> cards_;
  int shownWidthClass_ = -1;
  brenk::ProviderSubscription stateSubscription_;
  brenk::ProviderSubscription listSubscription_;
};

}  // namespace kestrova
