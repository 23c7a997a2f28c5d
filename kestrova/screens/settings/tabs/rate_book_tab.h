#pragma once

#include <QCoroTask>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QList>
#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include "brenk_common/models/product.h"
#include "brenk_common/providers/provider_container.h"
#include "kestrova/screens/settings/tabs/rate_book_table.h"
#include "kestrova/screens/settings/tabs/rate_book_writer.h"
#include "kestrova/screens/settings/tabs/rate_book_writer_host.h"
#include "kestrova/services/shared/debouncer.h"

class QBoxLayout;
class QComboBox;
class QMenu;

namespace kestrova {

class RateBookPagingText;

// The rate book's sort keys in menu order and their labels.
struct RateBookSortKey {
  const char* key;
  const char* label;
};
extern const RateBookSortKey kRateBookSortKeys[6];

// The paging texts: "Showing <first>–<last> of <total>" and the number of pages (1 to 999).
QString rateBookShowingText(int page, int onPage, qint64 total);
int rateBookPageCount(qint64 total);
// The rate book of one scope ("company" or "user"): paged (50 a page), sorted, searched, as a
// table on wide screens and as cards below 768 px. It follows the user's company membership
// and reloads its page when the rate-book change counter moves. What it writes goes through its
// `RateBookWriter`, for which it is the host.
class RateBookTab : public QWidget, private RateBookWriterHost {
  Q_OBJECT

 public:
  RateBookTab(brenk::ProviderContainer& container, QString scope, bool canWrite, ExtractRatesAction onExtractRates,
              QWidget* parent = nullptr);
  ~RateBookTab() override;

  // The host's inputs at a rebuild: another scope resets page, search and selection and loads.
  void setInputs(QString scope, bool canWrite);
  const QString& scope() const override { return scope_; }
  bool canWrite() const { return canWrite_; }

  bool isLoading() const { return loading_; }
  const QList<brenk::Product>& products() const override { return products_; }
  qint64 totalCount() const override { return total_; }
  int currentPage() const override { return page_; }
  const QString& sortBy() const { return sortBy_; }
  bool sortAscending() const { return ascending_; }
  std::optional<QString> errorMessage() const { return error_; }
  const QSet<QString>& selectedIds() const override { return selected_; }
  QLineEdit* searchField() const { return search_; }
  // Applies a pending search whose delay has passed on the clock (tests move a fake clock).
  bool runDueSearch() { return debounce_.runIfDue(); }
  bool showsCards() const { return cards_; }
  // The table of the shown page (none while the first page loads, for an empty page and with the
  // cards); another page of a shown table comes into the same table.
  RateBookTable* table() const { return table_; }

  // The writing side (used only with `canWrite`): edits, deletions, rate files, export, import.
  RateBookWriter& writer() { return writer_; }
  // A row or card opens and closes its product's editor.
  const QSet<QString>& expandedIds() const { return expanded_; }
  void toggleExpanded(const QString& id);
  // Local files or a listed rate file held over the drop zone.
  bool isDraggingFiles() const { return draggingFiles_; }
  bool isDraggingLibraryFile() const { return draggingLibraryFile_; }
  // The actions menu (tests open it).
  QMenu* buildActionsMenu();

  // The header rule: the same key flips the direction, another sorts ascending; from page 1.
  void sortBy(const QString& key);
  void goToPage(int page);
  QCoro::Task<> loadProducts();

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  // RateBookWriterHost
  QWidget* hostWidget() override { return this; }
  void clearSelection() override { selected_.clear(); }
  void showLoading() override;
  QCoro::Task<> loadPage(int page) override;
  void applySavedChanges(const QString& productId, const brenk::Json& changes) override;
  void writingStateChanged() override {
    rebuildChrome();
    rebuildFiles();
  }

  void resetScopeState();
  void followMembership();
  // The heading's actions, the banners, the sort and selection bars: what a page load changes.
  void rebuildChrome();
  // The ring in the refresh button's place while a page loads, the button otherwise.
  void showRefreshOrRing();
  // Sets the sort direction's and the actions' icons for the direction and busy state they show,
  // only when those changed.
  void showChromeIcons();
  void rebuildList();
  // A load's start and end as the list shows them: a shown table keeps its place (veiled, then
  // given the new rows and paging texts); anything else is made again.
  bool showsPageInPlace() const;
  void showListLoading();
  void showLoadedList(bool newRows);
  QWidget* buildPagingBar(QWidget* parent);
  void updatePagingBar();
  QWidget* buildTable(QWidget* parent);
  QWidget* buildCards(QWidget* parent);
  QWidget* buildCard(const brenk::Product& product, QWidget* holder);
  // A saved edit shown on its card: the card is made again in its place.
  void replaceCard(const brenk::Product& product);
  void toggleSelected(const QString& id, bool on);
  void togglePageSelected();
  void selectionChanged();
  void rebuildSelectionBar();
  // The drop zone, the rate files and the extract button: what the writer's state changes.
  void rebuildFiles();
  // The place of a product's editor; `reused`, a place of the page before, is given the product
  // and given back.
  QWidget* buildEditor(const brenk::Product& product, bool compact, QWidget* parent, QWidget* reused = nullptr);

  brenk::ProviderContainer& container_;
  QString scope_;
  bool canWrite_;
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
  QToolButton* direction_ = nullptr;
  QLabel* directionLabel_;
  // The direction and actions icons as last set (none before the first).
  std::optional<bool> shownAscending_;
  std::optional<bool> shownBusy_;
  QVBoxLayout* listHolder_;
  QWidget* list_ = nullptr;
  QPointer<RateBookTable> table_;
  // The shown list's paging bar: its texts and buttons (none without one).
  QPointer<RateBookPagingText> showing_;
  QPointer<RateBookPagingText> pageLabel_;
  QPointer<QToolButton> previous_;
  QPointer<QToolButton> next_;
  QSet<QString> expanded_;
  std::shared_ptr<int> editorHeight_;  // of the open editors of the shown list
  QPushButton* addProduct_;
  QPushButton* actions_ = nullptr;
  QPushButton* fromFiles_;
  QWidget* selectionBar_;
  QLabel* selectionCount_;
  QVBoxLayout* filesHolder_;
  QWidget* files_ = nullptr;
  bool draggingFiles_ = false;
  bool draggingLibraryFile_ = false;
  // Goes before the view state it writes into; its writes in flight check that it is still there.
  RateBookWriter writer_;
  brenk::ProviderSubscription role_;
  brenk::ProviderSubscription version_;
};

}  // namespace kestrova
