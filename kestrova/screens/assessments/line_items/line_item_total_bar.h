#pragma once

#include <QLabel>
#include <QWidget>
#include <optional>

namespace kestrova::lineitems {

enum class LineItemTotalBarStyle { full, compact };
QString toString(LineItemTotalBarStyle style);

struct LineItemTotals {
  qint64 itemCount = 0;
  double totalCost = 0;
  std::optional<double> taxRate;
  QString taxName = QStringLiteral("GST");
  std::optional<double> costBeforeMargin;
  bool showMarkup = false;
  LineItemTotalBarStyle style = LineItemTotalBarStyle::full;
};

// The totals strip under or above a list of line items: the count, the total before tax in large
// type, the tax-inclusive figure with a tax rate, and the figure before margin when given.
class LineItemTotalBar : public QWidget {
  Q_OBJECT

 public:
  explicit LineItemTotalBar(QWidget* parent = nullptr);
  void setTotals(const LineItemTotals& totals);

  QString summaryText() const { return summary_->text(); }
  QString totalText() const { return total_->text(); }  // rich text of the large figure
  QString beforeMarginText() const { return beforeMargin_->isHidden() ? QString() : beforeMargin_->text(); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void rebuild();
  // Rebuilds where the summary or the figure before margin moves to or from its own line.
  void relayoutIfNeeded();
  // The summary on one line beside the figures fits the bar's width.
  bool summaryFitsBesideTheFigures() const;
  // The figure (the total or the one before margin) fits beside the "Total" heading.
  bool fitsBesideTheHeading(const QLabel* figure) const;

  LineItemTotals totals_;
  QLabel* heading_;
  QLabel* summary_;
  QLabel* total_;
  QLabel* beforeMargin_;
  bool stacked_ = false;
  bool totalUnder_ = false;
  bool marginUnder_ = false;
};

}  // namespace kestrova::lineitems
