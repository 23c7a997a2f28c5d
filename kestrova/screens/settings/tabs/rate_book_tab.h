#pragma once

#include <QCoroTask>
#include <QHash>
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

#include "brenk_common/models/assessment_file.h"
#include "brenk_common/models/product.h"
#include "brenk_common/services/picked_file.h"
#include "brenk_common/providers/provider_container.h"
#include "kestrova/services/shared/debouncer.h"

class QBoxLayout;
class QComboBox;
class QMenu;
class QMimeData;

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

  // The writing side (only with `canWrite`). Each product of the page has its editor texts,
  // keyed by the product's id and a field suffix ("<id>_name"); a load starts them again.
  const QSet<QString>& expandedIds() const { return expanded_; }
  void toggleExpanded(const QString& id);
  QHash<QString, QString>& editTexts() { return editTexts_; }
  QCoro::Task<> updateProduct(QString productId);
  QCoro::Task<> showCreateProductDialog();
  QCoro::Task<> deleteProduct(QString productId);
  QCoro::Task<> deleteSelectedProducts();
  QCoro::Task<> deleteAllRates();

  // Rate files: the files of the library folder "rate-book", the staged ids in staging order.
  static constexpr const char* kRateFolder = "rate-book";
  const QList<brenk::AssessmentFile>& rateFiles() const { return rateFiles_; }
  const QStringList& stagedFileIds() const { return staged_; }
  bool isExtracting() const { return extracting_; }
  bool isImporting() const { return importing_; }
  bool isDownloading() const { return downloading_; }
  bool isDraggingFiles() const { return draggingFiles_; }
  bool isDraggingLibraryFile() const { return draggingLibraryFile_; }
  // Local files dropped on the zone (their bare names; other types are skipped).
  QCoro::Task<> handleDroppedFiles(QList<brenk::PickedFile> files);
  QCoro::Task<> pickAndUploadFiles();
  QCoro::Task<> uploadPlatformFiles(QList<brenk::PickedFile> files);
  QCoro::Task<> pickFromFiles();
  // A listed file dropped on the zone is staged again.
  void restageFile(const QString& fileId);
  QCoro::Task<> deleteRateFile(brenk::AssessmentFile file);
  QCoro::Task<> extractRates();
  QCoro::Task<> exportAllRatesToCsv();
  QCoro::Task<> downloadTemplate();
  QCoro::Task<> uploadRateBook();
  // The actions menu (tests open it).
  QMenu* buildActionsMenu();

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
  void initializeEditTexts();
  void rebuildSelectionBar();
  void rebuildFiles();
  void readRateFiles();
  void setBusy(bool* flag, bool on);
  void stage(const QStringList& ids);
  QCoro::Task<> uploadRateFiles(QList<brenk::PickedFile> files, bool dropped);
  QCoro::Task<bool> deleteRegisteredFile(QString fileId, QString accessToken);
  QWidget* buildEditor(const brenk::Product& product, bool compact, QWidget* parent);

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
  QBoxLayout* head_;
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
  QSet<QString> expanded_;
  QHash<QString, QString> editTexts_;
  QPushButton* addProduct_;
  QPushButton* actions_;
  QPushButton* fromFiles_;
  QWidget* selectionBar_;
  QLabel* selectionCount_;
  QVBoxLayout* filesHolder_;
  QWidget* files_ = nullptr;
  QList<brenk::AssessmentFile> rateFiles_;
  QStringList staged_;
  bool extracting_ = false;
  bool importing_ = false;
  bool downloading_ = false;
  bool draggingFiles_ = false;
  bool draggingLibraryFile_ = false;
  brenk::ProviderSubscription rateFilesHold_;
  brenk::ProviderSubscription role_;
  brenk::ProviderSubscription version_;
};

}  // namespace kestrova
