#pragma once

#include <QWidget>

#include "brenk_common/providers/provider_container.h"
#include "kestrova/screens/dashboard/dashboard_view_rules.h"

namespace kestrova {

// One monthly counter: the compact look (below 768 px) with a tinted icon tile, a trend arrow,
// the value and the title; the full look with the title, the icon tile, the large value and the
// trend line.
class StatsSummaryCard : public QWidget {
  Q_OBJECT

 public:
  StatsSummaryCard(dashboard::StatsCounter counter, bool compact, QWidget* parent = nullptr);
  const dashboard::StatsCounter& counter() const { return counter_; }
  bool isCompact() const { return compact_; }
  // The colour the trend is drawn in.
  QColor trendColor() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  dashboard::StatsCounter counter_;
  bool compact_;
};

// The four counters of `dashboardStatsProvider`: a spinner while they load (and until `start`
// asks for them), "Error loading stats: <error>" on failure; two rows of two below 1024 px (10
// apart below 768, else 16), one row of four from 1024.
class DashboardCountersRow : public QWidget {
  Q_OBJECT

 public:
  explicit DashboardCountersRow(brenk::ProviderContainer& container, QWidget* parent = nullptr);
  // Asks for the counters and follows them from now on (once; later calls do nothing).
  void start();
  bool started() const { return started_; }
  QList<StatsSummaryCard*> cards() const;
  QString errorText() const;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void rebuild();

  brenk::ProviderContainer& container_;
  brenk::ProviderSubscription stats_;
  QWidget* body_ = nullptr;
  int widthClass_ = -1;
  bool started_ = false;
};

}  // namespace kestrova
