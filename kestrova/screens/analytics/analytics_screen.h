#pragma once

#include <QWidget>

#include "brenk_common/providers/provider_container.h"
#include "kestrova/screens/analytics/analytics_charts.h"

namespace kestrova {

// Paints segments as kites round the centre of its square (see analytics::diamondKites).
class DiamondChartView : public QWidget {
  Q_OBJECT

 public:
  explicit DiamondChartView(QList<analytics::DistributionSegment> segments, QWidget* parent = nullptr);
  const QList<analytics::DistributionSegment>& segments() const { return segments_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QList<analytics::DistributionSegment> segments_;
};

// A bar chart of fixed bar heights on a common baseline, labels under the bars.
class AnalyticsBarChart : public QWidget {
  Q_OBJECT

 public:
  AnalyticsBarChart(QList<analytics::ChartBar> bars, int barWidth, int chartHeight, double opacity, QWidget* parent = nullptr);
  const QList<analytics::ChartBar>& bars() const { return bars_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QList<analytics::ChartBar> bars_;
  int barWidth_;
  double opacity_;
};

// "/analytics": six key figures over a panel of six tabs (an overview of charts and five tabs of
// metrics and tables). The figures, the monthly trend and the distribution come from the
// combined analytics value; the rest is built in.
class AnalyticsScreen : public QWidget {
  Q_OBJECT

 public:
  explicit AnalyticsScreen(brenk::ProviderContainer& container, QWidget* parent = nullptr);
  int shownTab() const { return shownTab_; }

 private:
  void rebuild();
  QWidget* buildKeyFigures(const brenk::Json& data, QWidget* parent);
  QWidget* buildTabBar(QWidget* parent);
  QWidget* buildOverview(const brenk::Json& data, QWidget* parent);
  QWidget* buildTableTab(int tab, QWidget* parent);
  void clearPageActions();

  brenk::ProviderContainer& container_;
  QWidget* body_ = nullptr;
  QWidget* content_ = nullptr;  // what the page shows now
  int shownTab_ = 0;
  brenk::ProviderSubscription analytics_;
  brenk::ProviderSubscription tab_;
  brenk::ProviderSubscription route_;
};

}  // namespace kestrova
