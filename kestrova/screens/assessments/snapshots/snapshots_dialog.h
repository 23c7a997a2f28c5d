#pragma once

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

#include "brenk_common/models/assessment.h"
#include "brenk_common/providers/provider_container.h"

class QLabel;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace kestrova {

// "<first>–<last> of <total> snapshots", "Page 2 of 3" and the other texts of the list's state.
struct SnapshotsCountInputs {
  bool loading = false;
  qint64 totalCount = 0;
  int currentPage = 0;
  int shownOnPage = 0;
};
QString snapshotsCountText(const SnapshotsCountInputs& inputs);
int snapshotsPageCount(qint64 totalCount);
// A snapshot's date line: "Mar 5, 2025 3:07 PM" in local time, "Unknown date" without one.
QString snapshotDateText(const std::optional<brenk::DateTime>& createdAt);
// Where a snapshot opens: "/assessments/tender/<id>" for a document assessment's, else
// "/assessments/<id>".
QString snapshotPath(const brenk::Assessment& snapshot);

// The snapshots of one assessment, ten a page: take a new one (which then opens read-only), open
// any of them read-only, and restore the assessment to one after a confirmation. Over the window
// of its context: a card at most 500 × 600 that closes on a click outside it, or the whole window
// below 768 px (it switches on every resize).
class SnapshotsDialog : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kPageSize = 10;
  // Opens over the window of `context`; closes on its own (close buttons, an outside click, an
  // opened snapshot, a restore). The router of `container` opens the snapshots.
  static SnapshotsDialog* show(QWidget* context, brenk::ProviderContainer& container, brenk::Assessment assessment,
                               std::function<void()> onRestored, std::function<void()> onSnapshotCreated);

  QList<brenk::Assessment> snapshots() const { return snapshots_; }
  qint64 totalCount() const { return totalCount_; }
  int currentPage() const { return currentPage_; }
  bool isLoading() const { return loading_; }
  bool isRestoring() const { return restoring_; }
  bool isNarrow() const { return narrow_; }
  // The heading's count; empty while the page shown failed to load.
  QString countText() const;
  QPushButton* createButton() const { return create_; }
  QToolButton* nextButton() const { return next_; }
  QToolButton* previousButton() const { return previous_; }
  QWidget* card() const { return card_; }

  void loadPage(int page);
  void openSnapshot(int row);
  void restore(int row);
  void dismiss();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  SnapshotsDialog(QWidget* window, brenk::ProviderContainer& container, brenk::Assessment assessment,
                  std::function<void()> onRestored, std::function<void()> onSnapshotCreated);
  void place();
  void rebuild();
  QWidget* buildBody();
  QWidget* buildRow(int row);
  void navigateTo(brenk::Assessment snapshot);
  QCoro::Task<> runLoad(int page);
  QCoro::Task<> runCreate();
  QCoro::Task<> runRestore(QString snapshotId);

  brenk::ProviderContainer& container_;
  brenk::Assessment assessment_;
  std::function<void()> onRestored_;
  std::function<void()> onSnapshotCreated_;
  bool loading_ = true;
  bool creating_ = false;
  bool restoring_ = false;
  bool narrow_ = false;
  std::optional<QString> loadError_;
  QList<brenk::Assessment> snapshots_;
  qint64 totalCount_ = 0;
  int currentPage_ = 0;

  QWidget* card_ = nullptr;
  QVBoxLayout* column_ = nullptr;
  QPushButton* create_ = nullptr;
  QToolButton* next_ = nullptr;
  QToolButton* previous_ = nullptr;
};

}  // namespace kestrova
