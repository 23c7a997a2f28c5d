#pragma once

#include <QCoroTask>
#include <QLabel>
#include <QLineEdit>
#include <QList>
#include <QPushButton>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidget>
#include <functional>
#include <optional>

#include "brenk_common/models/product.h"
#include "brenk_common/providers/provider_container.h"
#include "kestrova/services/shared/debouncer.h"

class QComboBox;

namespace kestrova {

// The host's request to have the assistant extract rates from staged rate files (their ids in
// staging order); true when it was sent.
using ExtractRatesAction = std::function<QCoro::Task<bool>(QStringList stagedFileIds)>;

// The rate book's sort keys in menu order and their labels.
struct RateBookSortKey {
  const char* key;
  const char* label;
};
extern const RateBookSortKey kRateBookSortKeys[6];

// The paging texts: "Showing <first>–<last> of <total>" and the number of pages (1 to 999).
QString rateBookShowingText(int page, int onPage, qint64 total);
int rateBookPageCount(qint64 total);
// "$" and two decimals, "—" when missing.
QString rateBookPrice(const std::optional<double>& price);

// The rate book of one scope ("company" or "user"): paged (50 a page), sorted, searched, as a
// table on wide screens and as cards below 768 px. It follows the user's company membership
// and reloads its page when the rate-book change counter moves.
class RateBookTab : public QWidget {
  Q_OBJECT

 public:
  RateBookTab(brenk::ProviderContainer& container, QString scope, bool canWrite, ExtractRatesAction onExtractRates,
              QWidget* parent = nullptr);
  ~RateBookTab() override;

  // The host's inputs at a rebuild: another scope resets page, search and selection and loads.
  void setInputs(QString scope, bool canWrite);
  const QString& scope() const { return scope_; }
  bool canWrite() const { return canWrite_; }
  const ExtractRatesAction& onExtractRates() const { return onExtractRates_; }

  bool isLoading() const { return loading_; }
  const QList<brenk::Product>& products() const { return products_; }
  qint64 totalCount() const { return total_; }
  int currentPage() const { return page_; }
  const QString& sortBy() const { return sortBy_; }
  bool sortAscending() const { return ascending_; }
  std::optional<QString> errorMessage() const { return error_; }
  const QSet<QString>& selectedIds() const { return selected_; }
  QLineEdit* searchField() const { return search_; }
  // Applies a pending search whose delay has passed on the clock (tests move a fake clock).
  bool runDueSearch() { return debounce_.runIfDue(); }
  bool showsCards() const { return cards_; }

  // The header rule: the same key flips the direction, another sorts ascending; from page 1.
  void sortBy(const QString& key);
  void goToPage(int page);
  QCoro::Task<> loadProducts();

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void resetScopeState();
  void followMembership();
  void rebuildChrome();
  void rebuildList();
  QWidget* buildPagingBar(QWidget* parent);
  QWidget* buildTable(QWidget* parent);
  QWidget* buildCards(QWidget* parent);
  void toggleSelected(const QString& id, bool on);

  brenk::ProviderContainer& container_;
  QString scope_;
  bool canWrite_;
  ExtractRatesAction onExtractRates_;
  QList<brenk::Product> products_;
  bool loading_ = true;
  std::optional<QString> error_;
  bool hasCompany_ = false;
  bool companyManager_ = false;
  QSet<QString> selected_;
  int page_ = 0;
  qint64 total_ = 0;
  QString sortBy_ = QStringLiteral("name");
  bool ascending_ = true;
  QString query_;
  int lastVersion_ = 0;
  int loadGeneration_ = 0;
  bool cards_ = false;
  Debouncer debounce_;
  QToolButton* refresh_;
  QWidget* refreshRing_;
  QLabel* readOnly_;
  QLineEdit* search_;
  QAction* searchClear_;
  QLabel* errorBanner_;
  QWidget* sortBar_;
  QComboBox* sortMenu_;
  QToolButton* direction_;
  QLabel* directionLabel_;
  QVBoxLayout* listHolder_;
  QWidget* list_ = nullptr;
  brenk::ProviderSubscription role_;
  brenk::ProviderSubscription version_;
};

}  // namespace kestrova
