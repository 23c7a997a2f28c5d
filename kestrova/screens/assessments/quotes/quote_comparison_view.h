#pragma once

#include <QAbstractScrollArea>
#include <QHash>
#include <QLabel>
#include <QList>
#include <QPushButton>
#include <QString>
#include <QWidget>
#include <optional>
#include <vector>

#include "brenk_common/models/assessment.h"
#include "brenk_common/models/quote_request.h"
#include "brenk_common/providers/provider_container.h"
#include "kestrova/screens/assessments/quotes/quote_prompts.h"
#include "kestrova/services/quotes/quote_pricing.h"

class QScrollArea;
class QStackedWidget;

namespace kestrova {

// The rows of the bid comparison, painted: only the rows in view are drawn, each row's height is
// measured once when the rows are given. The first column is 300 pixels wide, each contractor
// column 180.
class QuoteComparisonTable : public QAbstractScrollArea {
  Q_OBJECT

 public:
  static constexpr int kScopeColumnWidth = 300;
  static constexpr int kContractorColumnWidth = 180;
  static int tableWidth(int contractors) { return kScopeColumnWidth + kContractorColumnWidth * contractors; }
  // Where a row's first-column content starts, and the x of each tree guide of a row.
  static int contentIndent(int depth) { return 16 + 22 * depth; }
  static QList<int> guidePositions(int depth);
  // The texts the cells show.
  static QString cellAmountText(const quotes::ComparisonCell& cell);  // "—" without a total
  static QString cellUnitText(const quotes::ComparisonCell& cell);    // "" without a unit price
  static QString scopeText(const brenk::LineItem& item);              // "" without a quantity

  explicit QuoteComparisonTable(QWidget* parent = nullptr);
  void setRows(std::vector<quotes::ComparisonRow> rows, int contractors);
  const std::vector<quotes::ComparisonRow>& rows() const { return rows_; }
  QRect rowRect(int row) const;  // in content coordinates (before scrolling)
  int contentHeight() const { return offsets_.empty() ? 0 : offsets_.back(); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  int measureRow(const quotes::ComparisonRow& row) const;
  void paintRow(QPainter& painter, const quotes::ComparisonRow& row, const QRect& rect) const;
  void updateScrollBars();

  std::vector<quotes::ComparisonRow> rows_;
  std::vector<int> offsets_;  // top of each row, then the total height
  int contractors_ = 0;
};

// The submitted bids of a quote request side by side: a header of contractors with their totals
// and apply buttons, which stays while the rows scroll, above one row per scope item; the whole
// table scrolls horizontally as one piece. Applying a contractor's prices goes through the
// quote operations; a failure is shown once, after the view has been rebuilt.
class QuoteComparisonView : public QWidget {
  Q_OBJECT

 public:
  QuoteComparisonView(brenk::ProviderContainer& container, brenk::QuoteRequest request, brenk::Assessment assessment,
                      QWidget* parent = nullptr);

  // A new value of the request (after a reload): the rows are built again.
  void setRequest(brenk::QuoteRequest request);
  const brenk::QuoteRequest& request() const { return request_; }
  bool isApplying() const { return applying_; }
  QuoteComparisonTable* table() const { return table_; }
  QWidget* header() const { return header_; }
  QScrollArea* scrollArea() const { return scroll_; }
  QPushButton* applyButton(const QString& contractorQuoteId) const { return applyButtons_.value(contractorQuoteId); }

  QuotePrompts prompts = defaultQuotePrompts();

  // The apply flow for one compared quote (its button runs it).
  void confirmApply(const QString& contractorQuoteId);

 private:
  void rebuild();
  void rebuildHeader();
  QWidget* contractorHeaderCell(const brenk::ContractorQuote& quote, QWidget* parent);
  QCoro::Task<> runApply(QString contractorQuoteId);

  brenk::ProviderContainer& container_;
  brenk::QuoteRequest request_;
  brenk::Assessment assessment_;
  QList<std::shared_ptr<brenk::ContractorQuote>> compared_;
  bool applying_ = false;
  std::optional<QString> pendingError_;

  QStackedWidget* stack_ = nullptr;
  QWidget* empty_ = nullptr;
  QScrollArea* scroll_ = nullptr;
  QWidget* content_ = nullptr;
  QWidget* header_ = nullptr;
  QuoteComparisonTable* table_ = nullptr;
  QHash<QString, QPushButton*> applyButtons_;
};

}  // namespace kestrova
