/*
 * Shows the rate book one page at a time and keeps its search, sorting, selection, open editors
 * and rate files in step with what is loaded. Controls change a field such as page_, sortBy_ or
 * query_ and then start loadProducts(), which copies those fields, asks the service and stores the
 * answer. The view follows through rebuildChrome(), rebuildFiles() and rebuildList(), while a
 * table already on screen takes new rows in place. Work that changes products or files goes to
 * writer_, which calls back through the host methods at the end. As loads overlap and the tab may
 * go meanwhile, each answer is checked before it is used.
 */
#include "kestrova/screens/settings/tabs/rate_book_tab.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QStackedLayout>
#include <QTimer>
#include <algorithm>
#include <cmath>

#include "brenk_common/error/errors.h"
#include "brenk_common/logging/logging.h"
#include "brenk_common/theme/color_utils.h"
#include "brenk_common/theme/theme_color_roles.h"
#include "brenk_common/utils/spawn.h"
#include "brenk_common/widgets/app_card.h"
#include "brenk_common/widgets/elided_label.h"
#include "brenk_common/widgets/flow_layout.h"
#include "brenk_common/widgets/icon_font.h"
#include "brenk_common/widgets/progress_ring.h"
#include "brenk_common/widgets/theme_manager.h"
#include "brenk_common/widgets/theme_style_sheet.h"
#include "brenk_common/widgets/themed_glyph.h"
#include "kestrova/screens/files/files_operations.h"
#include "kestrova/screens/settings/settings_view_parts.h"
#include "kestrova/screens/settings/tabs/rate_book_actions_menu.h"
#include "kestrova/screens/settings/tabs/rate_book_backdrop.h"
#include "kestrova/screens/settings/tabs/rate_book_editor.h"
#include "kestrova/screens/settings/tabs/rate_book_editor_slot.h"
#include "kestrova/screens/settings/tabs/rate_book_files.h"
#include "kestrova/screens/settings/tabs/rate_book_paging_text.h"
#include "kestrova/services/rate_book/rate_book_rules.h"
#include "kestrova/services/api/file_process_service.h"
#include "kestrova/services/providers/company_providers.h"
#include "kestrova/services/providers/service_calls.h"
#include "kestrova/services/providers/user_files_providers.h"
#include "kestrova/services/utils/app_utils.h"
#include "kestrova/widgets/page_parts.h"

namespace kestrova {

// The first text is the sort key, kept as the menu item's data and sent to the service; the second
// is what the user reads. The order here is the order of the sort menu.
const RateBookSortKey kRateBookSortKeys[6] = {{"name", "Name"},   {"category", "Category"}, {"price", "Price"},
                                              {"brand", "Brand"}, {"unit", "Unit"},         {"country", "Country"}};

namespace {

constexpr char16_t kRateBookCategoryGlyph = 0xE574;
constexpr char16_t kRateBookUnitGlyph = 0xE8F9;
constexpr char16_t kRateBookExpandLessGlyph = 0xE5CE;
constexpr char16_t kRateBookFolderGlyph = 0xE2C7;
constexpr char16_t kRateBookMenuGlyph = 0xE5D2;

// The company role as the rate book sees it: whether there is one, and whether it manages. A
// role still loading counts as none; one being reloaded keeps its last value meanwhile, so a
// reload that changes nothing changes nothing here (`whileReloading`).
std::pair<bool, bool> rateBookMembership(brenk::ProviderContainer& container, bool whileReloading = false) {
  const auto role = container.read(companyRoleProvider);
  const auto* value = role.isLoading() && !whileReloading ? nullptr : role.valueOrNull();
  // Two ways to have no company: no value from the provider, or a value that holds no role record.
  if (!value || !*value) return {false, false};
  // A record whose role field is empty still counts as a company, but not as one the user manages.
  const bool manages = (*value)->role && (*(*value)->role == brenk::Role::owner || *(*value)->role == brenk::Role::admin);
  return {true, manages};
}

// A product card that opens and closes its editor when tapped.
class RateBookCard : public brenk::AppCard {
 public:
  RateBookCard(std::function<void()> onClick, QWidget* parent) : brenk::AppCard(parent), onClick_(std::move(onClick)) {
    setCursor(Qt::PointingHandCursor);
  }

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override {
    brenk::AppCard::mouseReleaseEvent(event);
    // A press on the card that is let go outside it does not toggle the editor.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onClick_) onClick_();
  }

 private:
  std::function<void()> onClick_;
};

QLabel* rateBookCell(const QString& text, bool elide, int weight, QWidget* parent) {
  const auto& cs = brenk::currentTheme().colorScheme;
  QLabel* label = elide ? new brenk::ElidedLabel(text, parent) : new QLabel(text, parent);
  // Product texts come from the user's data, so a name such as "<b>Pipe</b>" is shown as written
  // and not as markup.
  label->setTextFormat(Qt::PlainText);
  QFont font = label->font();
  font.setPixelSize(13);
  font.setWeight(static_cast<QFont::Weight>(weight));
  label->setFont(font);
  // The theme's text colour by name (the window's style sheet colours such labels), not a style
  // sheet of each cell's own.
  if (const auto role = brenk::themeColorRoleOf(cs, cs.onSurface)) label->setProperty(brenk::kThemeColorProperty, *role);
  // An elided text may be cut, so its full wording goes in the tooltip; a plain label needs none.
  label->setToolTip(elide ? text : QString());
  return label;
}

// Takes a rebuilt part of the page out of its place and out of view, to be deleted once the
// event that rebuilt it is over.
void retireRateBookPart(QLayout* holder, QWidget* part) {
  // There is no part yet on the first build.
  if (!part) return;
  holder->removeWidget(part);
  part->hide();
  part->deleteLater();
}

}  // namespace

// `page` counts from 0. Page 1 with 50 rows of 120 gives first 51 and last 100, "Showing 51–100 of
// 120"; page 2 with 20 rows gives "Showing 101–120 of 120". The upper bound is never below
// `first`, as std::clamp requires: with page 2 and a total that has shrunk to 60 it is 101, not
// 60.
QString rateBookShowingText(int page, int onPage, qint64 total) {
  const qint64 first = static_cast<qint64>(page) * 50 + 1;
  const qint64 last = std::clamp<qint64>(static_cast<qint64>(page) * 50 + onPage, first, std::max(first, total));
  return QStringLiteral("Showing %1\u2013%2 of %3").arg(first).arg(last).arg(total);
}

// Rounds up: 120 rows give 169 / 50 = 3 pages and 100 rows give 149 / 50 = 2. No rows still make
// one page, and the count stops at 999. The 50 here and in rateBookShowingText has to agree with
// FileProcessService::kPageSize, from which loadProducts takes its offset.
int rateBookPageCount(qint64 total) {
  return static_cast<int>(std::clamp<qint64>((total + 49) / 50, 1, 999));
}

// Builds the parts that stay for the tab's life and leaves what depends on state to the rebuild
// methods. The writer is handed the tab as its host before the body runs, when the widgets that
// the host methods touch do not exist yet. The subscriptions, the first membership and the width
// come after the widgets and before the first rebuild, and the first load comes last.
RateBookTab::RateBookTab(brenk::ProviderContainer& container, QString scope, bool canWrite, ExtractRatesAction onExtractRates,
                         QWidget* parent)
    : QWidget(parent),
      container_(container),
      scope_(std::move(scope)),
      canWrite_(canWrite),
      debounce_(Debouncer::Options{std::chrono::milliseconds(300)}),
      writer_(container, *this, std::move(onExtractRates)) {
  setObjectName(QStringLiteral("rateBookTab"));
  const auto& cs = brenk::currentTheme().colorScheme;
  auto* card = new brenk::AppCard(this);
  card->setPadding(QMargins(20, 20, 20, 20));
  auto* column = card->contentLayout();
  column->setSpacing(14);

  // The heading beside its actions, or above them below 768 px.
  head_ = new QBoxLayout(QBoxLayout::LeftToRight);
  auto* head = head_;
  // The actions wrap onto a second line on a narrow window rather than widen the tab past it.
  auto* buttons = new brenk::FlowLayout(8, 8);
  buttons->setTopAligned(true);
  auto* heading = settingsHeader(
      QStringLiteral("Rate Calibration"),
      QStringLiteral("Manage your product catalogue and pricing. Upload a rate book file to extract rates automatically, or "
                     "add products manually. Use the search and sort controls to find items quickly, and export your rates "
                     "to CSV for external use."),
      nullptr, card);
  head->addWidget(heading, 1);
  // The refresh button and the ring turning in its place while a page loads share one place of
  // a fixed size, so that the swap between them lays out nothing around it. The stack gives both
  // the whole place; which of them shows is set by showRefreshOrRing().
  auto* refreshPlace = new RateBookBackdropPlace(card);
  auto* refreshStack = new QStackedLayout(refreshPlace);
  refreshStack->setStackingMode(QStackedLayout::StackAll);
  refreshStack->setSizeConstraint(QLayout::SetFixedSize);
  refresh_ = pageIconButton(PageGlyph::refresh, QStringLiteral("Refresh"), cs.onSurfaceVariant, 20, refreshPlace);
  refresh_->setObjectName(QStringLiteral("rateBookRefresh"));
  // Loads the current page again with the search and sorting in force; page_ is not reset.
  connect(refresh_, &QToolButton::clicked, this, [this] { brenk::spawn(loadProducts()); });
  refreshStack->addWidget(refresh_);
  refreshRing_ = new brenk::ProgressRing(18, 2, cs.primary, refreshPlace);
  refreshStack->addWidget(refreshRing_);
  buttons->addWidget(refreshPlace);
  addProduct_ = pageButton(QStringLiteral("Add Product"), "filled", PageGlyph::add, card);
  addProduct_->setObjectName(QStringLiteral("rateBookAddProduct"));
  connect(addProduct_, &QPushButton::clicked, this, [this] { brenk::spawn(writer_.showCreateProductDialog()); });
  buttons->addWidget(addProduct_);
  actions_ = new QPushButton(card);
  actions_->setObjectName(QStringLiteral("rateBookActions"));
  connect(actions_, &QPushButton::clicked, this, [this] {
    // The menu is built afresh for each click and deletes itself when closed, so it can follow the
    // writer's state at that moment.
    if (writer_.isImporting() || writer_.isDownloading()) return;
    QMenu* menu = buildActionsMenu();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(actions_->mapToGlobal(QPoint(0, actions_->height())));
  });
  buttons->addWidget(actions_);
  fromFiles_ = new QPushButton(QStringLiteral("From Files"), card);
  fromFiles_->setObjectName(QStringLiteral("rateBookFromFiles"));
  brenk::setThemedGlyph(fromFiles_, kRateBookFolderGlyph, &brenk::ColorScheme::primary, 18);
  connect(fromFiles_, &QPushButton::clicked, this, [this] { brenk::spawn(writer_.pickFromFiles()); });
  buttons->addWidget(fromFiles_);
  head->addLayout(buttons);
  column->addLayout(head);

  readOnly_ = pageWrappedText(QStringLiteral("Only company owners and admins can modify company rates."), 13, 500,
                              settingsAmber(), card);
  readOnly_->setObjectName(QStringLiteral("rateBookReadOnly"));
  column->addWidget(readOnly_);

  search_ = new QLineEdit(card);
  search_->setObjectName(QStringLiteral("rateBookSearch"));
  search_->setPlaceholderText(QStringLiteral("Search rates by name, category, or brand..."));
  brenk::setThemedGlyph(search_->addAction(QIcon(), QLineEdit::LeadingPosition), search_, PageGlyph::search,
                        &brenk::ColorScheme::onSurfaceVariant, 18);
  searchClear_ = search_->addAction(QIcon(), QLineEdit::TrailingPosition);
  brenk::setThemedGlyph(searchClear_, search_, PageGlyph::close, &brenk::ColorScheme::onSurfaceVariant, 16);
  searchClear_->setVisible(false);
  // Clearing the field emits textChanged, so this takes the same delayed path as typing.
  connect(searchClear_, &QAction::triggered, this, [this] { search_->clear(); });
  connect(search_, &QLineEdit::textChanged, this, [this](const QString& text) {
    // query_ changes when the delay has run out, not with each key, so a page turned in the
    // meantime still belongs to the search on show. The page goes back to 0 because a page number
    // of the old result means nothing in the new one.
    debounce_.schedule([this, text] {
      query_ = text;
      page_ = 0;
      searchClear_->setVisible(!query_.isEmpty());
      brenk::spawn(loadProducts());
    });
  });
  column->addWidget(search_);

  auto* info = pageWrappedText(QStringLiteral("Upload rate sheets, invoices, quotes, or price lists (PDF, DOCX, XLSX, CSV) and AI "
                                              "will extract rates automatically."),
                               12, 400, cs.onSurfaceVariant, card);
  info->setStyleSheet(info->styleSheet() + QStringLiteral(" QLabel { background: %1; border-radius: 8px; padding: 8px 12px; }")
                                               .arg(brenk::cssColor(brenk::theme::withAlpha(cs.primary, 0.08))));
  column->addWidget(info);

  // This layout stays in place while rebuildFiles() swaps the widget inside it, so the files keep
  // their position in the column. listHolder_ does the same for the list.
  filesHolder_ = new QVBoxLayout;
  filesHolder_->setContentsMargins(0, 0, 0, 0);
  column->addLayout(filesHolder_);

  errorBanner_ = pageWrappedText(QString(), 13, 500, cs.error, card);
  errorBanner_->setObjectName(QStringLiteral("rateBookError"));
  errorBanner_->setStyleSheet(errorBanner_->styleSheet() +
                              QStringLiteral(" QLabel { background: %1; border-radius: 8px; padding: 8px 12px; }")
                                  .arg(brenk::cssColor(brenk::theme::withAlpha(cs.error, 0.1))));
  column->addWidget(errorBanner_);

  sortBar_ = new QWidget(card);
  auto* sortRow = new QHBoxLayout(sortBar_);
  sortRow->setContentsMargins(0, 0, 0, 0);
  sortRow->addWidget(pageText(QStringLiteral("Sort by"), 12, 500, cs.onSurfaceVariant, sortBar_));
  sortMenu_ = new QComboBox(sortBar_);
  sortMenu_->setObjectName(QStringLiteral("rateBookSortMenu"));
  for (const RateBookSortKey& key : kRateBookSortKeys) sortMenu_->addItem(QString::fromLatin1(key.label), QString::fromLatin1(key.key));
  // `activated` comes from the user's choice and not from setCurrentIndex(), so rebuildChrome()
  // can set the menu without starting a load.
  connect(sortMenu_, &QComboBox::activated, this, [this](int index) {
    const QString key = sortMenu_->itemData(index).toString();
    // Choosing the current key again does nothing here, whereas sortBy() reverses the direction.
    if (key == sortBy_) return;
    sortBy_ = key;
    ascending_ = true;
    page_ = 0;
    brenk::spawn(loadProducts());
  });
  sortRow->addWidget(sortMenu_);
  direction_ = pageIconButton(PageGlyph::arrowUp, QStringLiteral("Ascending"), cs.onSurfaceVariant, 18, sortBar_);
  direction_->setObjectName(QStringLiteral("rateBookDirection"));
  connect(direction_, &QToolButton::clicked, this, [this] {
    ascending_ = !ascending_;
    page_ = 0;
    brenk::spawn(loadProducts());
  });
  sortRow->addWidget(direction_);
  directionLabel_ = pageText(QStringLiteral("A\u2013Z"), 12, 500, cs.onSurfaceVariant, sortBar_);
  sortRow->addWidget(directionLabel_);
  sortRow->addStretch(1);
  column->addWidget(sortBar_);

  selectionBar_ = new QWidget(card);
  selectionBar_->setObjectName(QStringLiteral("rateBookSelectionBar"));
  selectionBar_->setAttribute(Qt::WA_StyledBackground);
  selectionBar_->setStyleSheet(QStringLiteral("#rateBookSelectionBar { background: %1; border-radius: 8px; }")
                                   .arg(brenk::cssColor(brenk::theme::withAlpha(cs.primary, 0.08))));
  auto* selectionRow = new QHBoxLayout(selectionBar_);
  selectionRow->setContentsMargins(12, 6, 12, 6);
  selectionCount_ = pageText(QString(), 13, 600, cs.onSurface, selectionBar_);
  selectionCount_->setObjectName(QStringLiteral("rateBookSelectionCount"));
  selectionRow->addWidget(selectionCount_, 1);
  auto* deleteSelected = new QPushButton(QStringLiteral("Delete Selected"), selectionBar_);
  deleteSelected->setObjectName(QStringLiteral("rateBookDeleteSelected"));
  brenk::setThemedGlyph(deleteSelected, PageGlyph::deleteIcon, &brenk::ColorScheme::error, 16);
  deleteSelected->setStyleSheet(QStringLiteral("QPushButton { color: %1; }").arg(brenk::cssColor(cs.error)));
  connect(deleteSelected, &QPushButton::clicked, this, [this] { brenk::spawn(writer_.deleteSelectedProducts()); });
  selectionRow->addWidget(deleteSelected);
  auto* clearSelection = pageButton(QStringLiteral("Clear Selection"), "text", 0, selectionBar_);
  clearSelection->setObjectName(QStringLiteral("rateBookClearSelection"));
  // Goes through selectionChanged() so that the table's check boxes are cleared along with the
  // bar.
  connect(clearSelection, &QPushButton::clicked, this, [this] {
    selected_.clear();
    selectionChanged();
  });
  selectionRow->addWidget(clearSelection);
  column->addWidget(selectionBar_);

  listHolder_ = new QVBoxLayout;
  listHolder_->setContentsMargins(0, 0, 0, 0);
  column->addLayout(listHolder_);
  column->addStretch(1);  // a taller place leaves the room below the list

  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(card);

  version_ = container_.listen(userProductsVersionProvider, this, [this](const auto&) {
    const int version = container_.read(userProductsVersionProvider);
    // The provider may notify without a new number; products are loaded again just for a version
    // not seen before.
    if (version == lastVersion_) return;
    lastVersion_ = version;
    if (!loading_) brenk::spawn(loadProducts());
  });
  // Takes the present version as the starting point, so the load at the end of the constructor is
  // not repeated for it.
  lastVersion_ = container_.read(userProductsVersionProvider);
  role_ = container_.listen(companyRoleProvider, this, [this](const auto&) {
    const auto [has, manages] = rateBookMembership(container_, true);
    // Compares with the last values acted on, so a reload of the role that ends where it began
    // does not touch the view.
    if (has == hasCompany_ && manages == companyManager_) return;
    // After the current frame, as the view's own rebuild.
    QPointer<RateBookTab> self(this);
    QTimer::singleShot(0, this, [self] {
      if (self) self->followMembership();
    });
  });
  // Read without `whileReloading`: a role still loading at this point counts as no company, and
  // the listener above corrects it once it arrives.
  std::tie(hasCompany_, companyManager_) = rateBookMembership(container_);
  // Set before the rebuilds below, which read it to choose between cards and table and to decide
  // on the drop zone.
  cards_ = isMobileWidth(window() ? window()->width() : width());
  head_->setDirection(cards_ ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
  rebuildChrome();
  rebuildFiles();
  rebuildList();
  brenk::spawn(loadProducts());
}

// The delayed search holds a bare pointer to the tab, so it must not run after this. Loads under
// way guard themselves with a QPointer.
RateBookTab::~RateBookTab() { debounce_.cancel(); }

void RateBookTab::setInputs(QString scope, bool canWrite) {
  // Compared before the move on the next line, which replaces scope_ and empties `scope`.
  const bool scopeChanged = scope != scope_;
  scope_ = std::move(scope);
  canWrite_ = canWrite;
  // Comes before the rebuilds so that they show no selection, open editors or staged files of the
  // old scope. A change of canWrite alone rebuilds the view without loading or resetting anything.
  if (scopeChanged) resetScopeState();
  rebuildChrome();
  rebuildFiles();
  rebuildList();
  if (scopeChanged) brenk::spawn(loadProducts());
}

// Drops what belongs to one scope: page, search, selection, open editors and staged files. The
// sorting stays, and so do products_ and total_, which the next successful load replaces.
void RateBookTab::resetScopeState() {
  page_ = 0;
  query_.clear();
  debounce_.cancel();
  // Signals are held back while the field is cleared, as textChanged would schedule a second load
  // besides the one the callers start. The clear button then has to be hidden by hand, since the
  // search callback does not run.
  search_->blockSignals(true);
  search_->clear();
  search_->blockSignals(false);
  searchClear_->setVisible(false);
  selected_.clear();
  expanded_.clear();
  writer_.forgetStaged();
}

void RateBookTab::followMembership() {
  // Read again, not passed along by the listener, because this runs from a timer and the role may
  // have changed once more since.
  const auto [has, manages] = rateBookMembership(container_, true);
  const bool companyChanged = has != hasCompany_;
  hasCompany_ = has;
  companyManager_ = manages;
  // A new role within the same company is stored for the listener's next comparison and needs no
  // load; gaining or losing a company starts the tab afresh.
  if (!companyChanged) return;
  resetScopeState();
  rebuildFiles();
  rebuildList();
  brenk::spawn(loadProducts());
}

void RateBookTab::sortBy(const QString& key) {
  // A second click on the same heading reverses it: "price" ascending becomes descending. Another
  // key starts ascending again.
  if (key == sortBy_) {
    ascending_ = !ascending_;
  } else {
    sortBy_ = key;
    ascending_ = true;
  }
  page_ = 0;
  brenk::spawn(loadProducts());
}

void RateBookTab::goToPage(int page) {
  // Pages count from 0, so a total of 120 allows 0 to 2, and a request for page 3 or -1 lands on 2
  // or 0.
  page_ = std::clamp(page, 0, rateBookPageCount(total_) - 1);
  brenk::spawn(loadProducts());
}

QCoro::Task<> RateBookTab::loadProducts() {
  // The tab can be deleted while this coroutine waits. After a wait that may have suspended, no
  // member is read until `self` has been tested.
  QPointer<RateBookTab> self(this);
  brenk::logInfo(QStringLiteral("RateBookTab: Loading products page %1...").arg(page_));
  loading_ = true;
  error_.reset();
  // Each load takes the next number, and an answer is used if its number is still the latest. If
  // load 6 starts while load 5 waits, the answer to 5 is dropped whichever of them comes back
  // first.
  const int generation = ++loadGeneration_;
  const qint64 offset = static_cast<qint64>(page_) * FileProcessService::kPageSize;
  // Scope, direction, key and search are copied before the first wait. The request then describes
  // one moment, even if the user changes a control meanwhile, and needs no member of a tab that
  // may be gone.
  const QString scope = scope_;
  const bool ascending = ascending_;
  const QString sortKey = sortBy_;
  // An empty search is passed on as no search at all.
  const std::optional<QString> search = query_.isEmpty() ? std::nullopt : std::optional<QString>(query_);
  brenk::ProviderContainer* holders = &container_;
  std::exception_ptr failure;
  UserProductsPage page;
  QList<brenk::Product> products;
  try {
    // With the shared client at hand (all but the first load) the request leaves first and the
    // view shows the load while the answer is on its way; otherwise the view shows it before the
    // wait for the client, as it is shown at once either way.
    QCoro::Task<std::shared_ptr<brenk::HttpClientWrapper>> client = readSharedClient(*holders);
    const bool clientAtHand = client.isReady();
    if (!clientAtHand) showLoading();
    const auto http = co_await std::move(client);
    const FileProcessService service(http);
    QCoro::Task<UserProductsPage> loading = service.getUserProducts(offset, scope, ascending, sortKey, search);
    // On this path the client was ready, so the wait above did not suspend and the tab is known to
    // exist here without a test of `self`.
    if (clientAtHand) showLoading();
    page = co_await std::move(loading);
    // Parsing is inside the try, so one product that throws makes the whole load count as failed
    // and no partial page is shown.
    for (const brenk::Json& json : page.products) products.append(brenk::Product::fromJson(json));
  } catch (...) {
    // Kept so that the failure is handled below, next to the success, with the same test for a
    // load that has been overtaken.
    failure = std::current_exception();
  }
  if (failure) {
    const QString text = brenk::errorText(failure);
    brenk::logError(QStringLiteral("RateBookTab: Failed to load products: ") + text);
    // `self` is tested first, as loadGeneration_ is itself a member. An overtaken load returns
    // without touching loading_, which by then belongs to the newer one.
    if (!self || generation != loadGeneration_) co_return;
    loading_ = false;
    // products_, total_ and the selection are left as they were, so the rows loaded before stay
    // usable under the error banner.
    error_ = QStringLiteral("Failed to load products: ") + text;
  } else {
    brenk::logInfo(QStringLiteral("RateBookTab: Loaded %1 rate book products (total: %2)").arg(products.size()).arg(page.total));
    // A newer load started meanwhile owns the view.
    if (!self || generation != loadGeneration_) co_return;
    products_ = products;
    total_ = page.total;
    loading_ = false;
    // The selection covers the page on show, so new rows start with none. expanded_ is left alone:
    // an editor open for a product is open again when that product comes back.
    selected_.clear();
    // Called before the list is shown, because the editors made there take their texts from the
    // writer.
    writer_.startEditing();
  }
  rebuildChrome();
  showLoadedList(!failure);
}

// Holds for a table with its paging bar. A spinner, the empty message and the cards have no such
// table, so they are built anew instead.
bool RateBookTab::showsPageInPlace() const { return table_ && showing_ && !cards_; }

void RateBookTab::showListLoading() {
  // A shown page stays in place until the next one comes, its paging buttons off and, if the
  // answer is slow, under the table's busy veil.
  if (showsPageInPlace()) {
    table_->setBusy(true);
    // Both buttons are made together with showing_ in buildPagingBar(), so they exist whenever the
    // test above holds. updatePagingBar() turns them on again as the page allows.
    previous_->setEnabled(false);
    next_->setEnabled(false);
    return;
  }
  // With loading_ set, this puts the spinner in place of the list.
  rebuildList();
}

void RateBookTab::showLoadedList(bool newRows) {
  // Another page of the same list: only the rows and the paging texts change; a failed load
  // leaves the rows as they were.
  if (showsPageInPlace() && !products_.isEmpty() && total_ > 0) {
    table_->setBusy(false);
    if (newRows) table_->setPage(products_, sortBy_, ascending_);
    updatePagingBar();
    rebuildSelectionBar();
    return;
  }
  // Reached by the first load, the cards, and a result that is empty or has no total: the list
  // changes its kind or has no table to fill.
  rebuildList();
}

void RateBookTab::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Measured on the window and not on the tab. The parts are built again when the width crosses
  // the limit, not on each step of a resize.
  const bool cards = isMobileWidth(window() ? window()->width() : width());
  if (cards != cards_) {
    // Set before the rebuilds, which read it. The files are rebuilt too, as the narrow layout has
    // no drop zone.
    cards_ = cards;
    head_->setDirection(cards_ ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    rebuildList();
    rebuildFiles();
  }
}

// Brings the fixed controls in line with the fields and can be called at any time, as it makes no
// widgets. The list and the files have their own rebuild methods.
void RateBookTab::rebuildChrome() {
  showRefreshOrRing();
  readOnly_->setVisible(scope_ == QLatin1String("company") && !canWrite_);
  errorBanner_->setVisible(error_.has_value());
  errorBanner_->setText(error_.value_or(QString()));
  // Hidden while the first load runs with nothing counted yet. Later loads keep it, since total_
  // holds its old value until the answer comes, and an empty result keeps it too.
  sortBar_->setVisible(total_ > 0 || !loading_);
  sortMenu_->setCurrentIndex(sortMenu_->findData(sortBy_));
  showChromeIcons();
  direction_->setToolTip(ascending_ ? QStringLiteral("Ascending") : QStringLiteral("Descending"));
  directionLabel_->setText(ascending_ ? QStringLiteral("A\u2013Z") : QStringLiteral("Z\u2013A"));
  addProduct_->setVisible(canWrite_);
  actions_->setVisible(canWrite_);
  fromFiles_->setVisible(canWrite_);
  const bool importing = writer_.isImporting();
  const bool downloading = writer_.isDownloading();
  const bool busy = importing || downloading;
  // If an import and a download run together, the import is the one named.
  actions_->setText(importing ? QStringLiteral("Importing...") : downloading ? QStringLiteral("Downloading...") : QStringLiteral("Actions"));
  actions_->setEnabled(!busy);
  rebuildSelectionBar();
}

void RateBookTab::showRefreshOrRing() {
  QWidget* coming = loading_ ? refreshRing_ : refresh_;
  QWidget* going = loading_ ? refresh_ : refreshRing_;
  // Already in the right state. isHidden() speaks of the widget itself and not of its parents, so
  // the answer also holds while the tab is off screen.
  if (going->isHidden() && !coming->isHidden()) return;
  // The one coming shows before the other goes, so that the next frame paints the place once
  // (the other way round, the button's place is painted twice in it). The keyboard's focus on the
  // one going moves to the one coming, as it does between a stack's pages, and so comes back to
  // the refresh button after a load it started.
  coming->show();
  if (going->hasFocus()) coming->setFocus();
  going->hide();
}

void RateBookTab::showChromeIcons() {
  // An icon set again asks for a layout pass, even the same one: set only when it changes. The
  // direction's glyph is drawn again by itself in a new theme; the actions' icon by changeEvent.
  if (shownAscending_ != ascending_) {
    brenk::setThemedGlyph(direction_, ascending_ ? PageGlyph::arrowUp : PageGlyph::arrowDown, &brenk::ColorScheme::onSurfaceVariant, 18);
    shownAscending_ = ascending_;
  }
  const bool busy = writer_.isImporting() || writer_.isDownloading();
  if (shownBusy_ != busy) {
    // No icon stands beside the busy texts; the menu glyph comes back when the work ends.
    actions_->setIcon(busy ? QIcon() : brenk::iconFontIcon(kRateBookMenuGlyph, brenk::currentTheme().colorScheme.primary, 18));
    shownBusy_ = busy;
  }
}

void RateBookTab::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // A live theme switch: the actions' icon is drawn again in the new theme's colour.
  if (event->type() == QEvent::PaletteChange && actions_ && direction_) {
    // Forgetting what was drawn makes showChromeIcons() draw the icon again, though the busy state
    // is unchanged. The test of both buttons above covers a palette change that comes before they
    // are made.
    shownBusy_.reset();
    showChromeIcons();
  }
}

void RateBookTab::rebuildList() {
  const auto& cs = brenk::currentTheme().colorScheme;
  rebuildSelectionBar();
  // The old list may be handling the click that rebuilds it: it leaves the view now and is
  // deleted once that event is over. It keeps its parent meanwhile, and the new list is made in
  // the page from the start: moving a list into or out of the styled page restyles every widget
  // in it, which costs more than making them.
  retireRateBookPart(listHolder_, list_);
  // Both belong to the list just retired. Clearing them makes showsPageInPlace(),
  // updatePagingBar() and selectionChanged() leave the old widgets alone until new ones are built.
  table_ = nullptr;
  showing_ = nullptr;
  list_ = new QWidget(listHolder_->parentWidget());
  editorHeight_ = std::make_shared<int>(0);  // the open editors of this list, measured on the first
  auto* column = new QVBoxLayout(list_);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(10);
  // Loading comes first, so rows of an earlier load are not shown as if they answered this one.
  if (loading_) {
    column->addWidget(pageSpinner(list_, 28));
  } else if (products_.isEmpty()) {
    auto* empty = pageMessage(PageGlyph::inbox, brenk::theme::withAlpha(cs.onSurface, 0.4), QStringLiteral("No products found"),
                              QStringLiteral("Create a new product or upload from Excel to get started."), nullptr, list_);
    empty->setObjectName(QStringLiteral("rateBookEmpty"));
    column->addWidget(empty);
  } else {
    if (total_ > 0) column->addWidget(buildPagingBar(list_));
    column->addWidget(cards_ ? buildCards(list_) : buildTable(list_));
  }
  listHolder_->addWidget(list_);
  list_->show();
}

QWidget* RateBookTab::buildPagingBar(QWidget* parent) {
  const auto& cs = brenk::currentTheme().colorScheme;
  // Its own opaque place in the card: new texts and buttons turned on or off repaint the bar alone.
  auto* bar = new RateBookBackdropPlace(parent);
  auto* row = new QHBoxLayout(bar);
  row->setContentsMargins(0, 0, 0, 0);
  showing_ = new RateBookPagingText(bar);
  stylePageText(showing_, 12, 400, cs.onSurfaceVariant);
  showing_->setObjectName(QStringLiteral("rateBookShowing"));
  row->addWidget(showing_);
  row->addStretch(1);
  previous_ = pageIconButton(PageGlyph::chevronLeft, QStringLiteral("Previous page"), cs.onSurface, 20, bar);
  previous_->setObjectName(QStringLiteral("rateBookPrevious"));
  // page_ is read at the click and not when the bar is built, so the same button serves every
  // later page; goToPage() keeps the result in range.
  connect(previous_, &QToolButton::clicked, this, [this] { goToPage(page_ - 1); });
  row->addWidget(previous_);
  pageLabel_ = new RateBookPagingText(bar);
  stylePageText(pageLabel_, 12, 500, cs.onSurface);
  pageLabel_->setObjectName(QStringLiteral("rateBookPage"));
  row->addWidget(pageLabel_);
  next_ = pageIconButton(PageGlyph::chevronRight, QStringLiteral("Next page"), cs.onSurface, 20, bar);
  next_->setObjectName(QStringLiteral("rateBookNext"));
  connect(next_, &QToolButton::clicked, this, [this] { goToPage(page_ + 1); });
  row->addWidget(next_);
  updatePagingBar();
  return bar;
}

void RateBookTab::updatePagingBar() {
  // No bar stands while the list shows a spinner or the empty message.
  if (!showing_) return;
  const int pages = rateBookPageCount(total_);
  const QString showing = rateBookShowingText(page_, products_.size(), total_);
  showing_->showText(showing);
  pageLabel_->showText(QStringLiteral("Page %1 of %2").arg(page_ + 1).arg(pages));
  // With a total of 120 and page_ 1 the label reads "Page 2 of 3" and both buttons are on; on
  // page_ 0 or 2 the one leading outside is off.
  previous_->setEnabled(page_ > 0);
  next_->setEnabled(page_ < pages - 1);
}

void RateBookTab::toggleSelected(const QString& id, bool on) {
  if (on) {
    selected_.insert(id);
  } else {
    selected_.remove(id);
  }
  selectionChanged();
}

// The header's check box: on when every product of the page is selected, which it then clears;
// otherwise it selects the whole page.
void RateBookTab::togglePageSelected() {
  if (table_ && table_->headerCheckState() == Qt::Checked) {
    selected_.clear();
  } else {
    // Ids already in the set are not doubled, so a partly selected page simply becomes fully
    // selected.
    for (const brenk::Product& p : products_) selected_.insert(p.id);
  }
  selectionChanged();
}

void RateBookTab::selectionChanged() {
  rebuildSelectionBar();
  if (table_) table_->selectionChanged();
}

void RateBookTab::toggleExpanded(const QString& id) {
  // remove() tells whether the id was there, so one line both closes an open editor and opens a
  // closed one.
  if (!expanded_.remove(id)) expanded_.insert(id);
  // The table opens and closes the row's editor in place; the cards are made again.
  if (table_) {
    table_->editorsChanged();
  } else {
    rebuildList();
  }
}

void RateBookTab::rebuildSelectionBar() {
  // A user who cannot write gets no bar, whatever is selected, because it offers the delete.
  selectionBar_->setVisible(canWrite_ && !selected_.isEmpty());
  selectionCount_->setText(QStringLiteral("%1 selected").arg(selected_.size()));
}

QWidget* RateBookTab::buildTable(QWidget* parent) {
  RateBookTable::Actions actions;
  actions.select = [this](const QString& id, bool on) { toggleSelected(id, on); };
  actions.togglePage = [this] { togglePageSelected(); };
  actions.sort = [this](const QString& key) { sortBy(key); };
  actions.toggleEditor = [this](const QString& id) { toggleExpanded(id); };
  // Remembered in table_ so that later loads, selections and edits reach this table instead of
  // building another. The last function makes the editor under an open row and may be given an
  // earlier row's place to use again.
  table_ = new RateBookTable(
      products_, selected_, expanded_, sortBy_, ascending_, std::move(actions),
      [this](const brenk::Product& p, QWidget* table, QWidget* reused) { return buildEditor(p, false, table, reused); }, parent);
  return table_;
}

QWidget* RateBookTab::buildCards(QWidget* parent) {
  auto* holder = new QWidget(parent);
  auto* column = new QVBoxLayout(holder);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(8);
  for (const brenk::Product& p : products_) column->addWidget(buildCard(p, holder));
  return holder;
}

QWidget* RateBookTab::buildCard(const brenk::Product& p, QWidget* holder) {
  const auto& cs = brenk::currentTheme().colorScheme;
  // Copied for the click, as `p` refers to an entry of products_ that the next load replaces.
  const QString cardId = p.id;
  auto* card = new RateBookCard([this, cardId] { toggleExpanded(cardId); }, holder);
  card->setObjectName(QStringLiteral("rateBookCard"));
  // Together with the object name this is how replaceCard() finds the card of a product.
  card->setProperty("productId", p.id);
  card->setPadding(QMargins(14, 12, 14, 12));
  auto* first = new QHBoxLayout;
  auto* names = new QVBoxLayout;
  names->setSpacing(2);
  names->addWidget(rateBookCell(p.name && !p.name->isEmpty() ? *p.name : QStringLiteral("Unnamed Product"), true, 600, card));
  if (p.brand && !p.brand->isEmpty()) names->addWidget(pageText(*p.brand, 12, 400, cs.onSurfaceVariant, card));
  first->addLayout(names, 1);
  auto* right = new QVBoxLayout;
  right->setSpacing(2);
  if (p.price) {
    auto* price = pageText(rateBookPrice(p.price), 14, 600, cs.primary, card);
    price->setObjectName(QStringLiteral("rateBookPrice"));
    right->addWidget(price, 0, Qt::AlignRight);
  }
  if (p.country && !p.country->isEmpty()) {
    auto* chip = pageText(*p.country, 10, 600, cs.onSurfaceVariant, card);
    chip->setStyleSheet(chip->styleSheet() + QStringLiteral(" QLabel { background: %1; border-radius: 4px; padding: 1px 6px; }")
                                                 .arg(brenk::cssColor(brenk::theme::withAlpha(cs.onSurface, 0.08))));
    right->addWidget(chip, 0, Qt::AlignRight);
  }
  first->addLayout(right);
  card->contentLayout()->addLayout(first);
  auto* second = new QHBoxLayout;
  second->setSpacing(6);
  if (p.category && !p.category->isEmpty()) {
    second->addWidget(pageIcon(kRateBookCategoryGlyph, cs.onSurfaceVariant, 14, card));
    second->addWidget(pageText(*p.category, 12, 400, cs.onSurfaceVariant, card));
  }
  if (p.unit && !p.unit->isEmpty()) {
    second->addWidget(pageIcon(kRateBookUnitGlyph, cs.onSurfaceVariant, 14, card));
    second->addWidget(pageText(*p.unit, 12, 400, cs.onSurfaceVariant, card));
  }
  second->addStretch(1);
  const bool open = expanded_.contains(p.id);
  second->addWidget(pageIcon(open ? kRateBookExpandLessGlyph : PageGlyph::expandMore, cs.onSurfaceVariant, 18, card));
  card->contentLayout()->addLayout(second);
  // A closed card makes no editor at all. Toggling a card therefore goes through rebuildList(),
  // which builds the cards again from expanded_.
  if (open) {
    card->contentLayout()->addWidget(pageDivider(Qt::Horizontal, card));
    card->contentLayout()->addWidget(buildEditor(p, true, card));
  }
  return card;
}

// ---- The writing side's view: its editors, rate files and actions menu

QWidget* RateBookTab::buildEditor(const brenk::Product& product, bool compact, QWidget* parent, QWidget* reused) {
  // The editor's callbacks may be called after the writer has gone, so each one tests this pointer
  // before it starts any work.
  QPointer<RateBookWriter> writer(&writer_);
  const bool canWrite = canWrite_;
  const QString id = product.id;
  const auto save = [writer, id] {
    if (writer) brenk::spawn(writer->updateProduct(id));
  };
  const auto remove = [writer, id] {
    if (writer) brenk::spawn(writer->deleteProduct(id));
  };
  // Made when its place comes near the shown part of the page: a page of open editors makes the
  // few that are seen, and only their texts.
  RateBookEditorSlot::MakeEditor make = [writer, product, canWrite, compact, save, remove](QWidget* slot) {
    // The texts belong to the writer and the editor works on them through a pointer. What was
    // typed therefore outlives the editor and shows again when a rebuilt list makes a new one.
    return new RateBookEditor(product.id, &writer->editTextsFor(product), canWrite, compact, save, remove, slot);
  };
  // A place of the page before, and the editor it has made, show this product instead.
  if (auto* place = qobject_cast<RateBookEditorSlot*>(reused)) {
    // The slot needs both functions: the first makes an editor if it has not made one yet, the
    // second turns an existing one to the new product along with its save and remove callbacks.
    place->showProduct(std::move(make), [writer, product, save, remove](RateBookEditor& editor) {
      writer->editTextsFor(product);
      editor.showProduct(product.id, save, remove);
    });
    return place;
  }
  // Also the way for a call without a place to reuse. The shared height lets the slots of one list
  // go by the same measure.
  return new RateBookEditorSlot(std::move(make), editorHeight_, parent);
}

void RateBookTab::rebuildFiles() {
  retireRateBookPart(filesHolder_, files_);
  files_ = nullptr;
  // Without write access the area stays empty, and files_ stays null after the old one is retired.
  if (!canWrite_) return;
  const auto& cs = brenk::currentTheme().colorScheme;
  files_ = new QWidget(filesHolder_->parentWidget());
  auto* column = new QVBoxLayout(files_);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(12);
  if (!cards_) {
    QPointer<RateBookTab> self(this);
    RateBookDropZone::Actions actions;
    actions.pick = [self] {
      if (self) brenk::spawn(self->writer_.pickAndUploadFiles());
    };
    actions.dropFiles = [self](const QMimeData* data) {
      if (!self) return;
      // Cleared here because Qt sends no leave event after a drop, so hover is not called to do
      // it. The drop's data is read in the same line, before the event ends; the upload then goes
      // on with what was read.
      self->draggingFiles_ = false;
      brenk::spawn(self->writer_.handleDroppedFiles(readDroppedFiles(data)));
    };
    actions.dropListedFile = [self](const QString& id) {
      if (!self) return;
      self->draggingLibraryFile_ = false;
      // Puts a file from the history back among the staged ones by its id.
      self->writer_.restageFile(id);
    };
    actions.hover = [self](bool filesOver, bool listedOver) {
      // Acts on a change of state alone. A zone's tint is fixed when it is made, so each change
      // builds the files again, which retires the very zone that is reporting; its deletion waits
      // until the event is over.
      if (!self || (self->draggingFiles_ == filesOver && self->draggingLibraryFile_ == listedOver)) return;
      self->draggingFiles_ = filesOver;
      self->draggingLibraryFile_ = listedOver;
      self->rebuildFiles();
    };
    column->addWidget(new RateBookDropZone(draggingFiles_ || draggingLibraryFile_, actions, files_));
  }
  QList<brenk::AssessmentFile> pending, history;
  const QStringList& staged = writer_.stagedFileIds();
  // A file is pending if its id is staged, otherwise it is history: of files 1, 2 and 3 with 2
  // staged, 2 is pending and 1 and 3 are history. Both lists keep the writer's order.
  for (const brenk::AssessmentFile& f : writer_.rateFiles()) (staged.contains(f.id) ? pending : history) << f;
  if (!pending.isEmpty() || !history.isEmpty()) {
    auto* box = new QFrame(files_);
    box->setObjectName(QStringLiteral("rateBookFileSections"));
    box->setStyleSheet(QStringLiteral("#rateBookFileSections { border: 1px solid %1; border-radius: 10px; }")
                           .arg(brenk::cssColor(brenk::theme::withAlpha(cs.outline, 0.4))));
    auto* sections = new QVBoxLayout(box);
    sections->setContentsMargins(12, 10, 12, 10);
    sections->setSpacing(6);
    const auto addSection = [&](const QList<brenk::AssessmentFile>& files, bool history, const QString& heading,
                                const QColor& colour) {
      // A section without files gets no heading either.
      if (files.isEmpty()) return;
      auto* title = pageText(heading, 13, 600, colour, box);
      title->setObjectName(history ? QStringLiteral("rateBookHistoryHeading") : QStringLiteral("rateBookPendingHeading"));
      sections->addWidget(title);
      for (const brenk::AssessmentFile& f : files) {
        // The delete callback holds its own copy of the file, since the lists it came from end
        // with this method, and a guarded pointer to the tab.
        QPointer<RateBookTab> self(this);
        sections->addWidget(new RateBookFileTile(
            f, history,
            [self, f] {
              if (self) brenk::spawn(self->writer_.deleteRateFile(f));
            },
            box));
      }
    };
    addSection(pending, false, QStringLiteral("Pending Extraction (%1)").arg(pending.size()), cs.tertiary);
    addSection(history, true, QStringLiteral("History (%1)").arg(history.size()), cs.onSurfaceVariant);
    column->addWidget(box);
  }
  // Goes by the staged ids and not by the tiles above, and the button's text counts the same ids.
  // While an extraction runs the button stays visible but off, with dots in place of its glyph.
  if (!staged.isEmpty()) {
    const bool extracting = writer_.isExtracting();
    auto* extract = pageButton(rate_book::extractButtonText(static_cast<int>(staged.size())), "filled",
                               extracting ? 0 : PageGlyph::sparkle, files_);
    extract->setObjectName(QStringLiteral("rateBookExtract"));
    extract->setEnabled(!extracting);
    if (extracting) extract->setText(extract->text() + QStringLiteral("  \u2026"));
    connect(extract, &QPushButton::clicked, this, [this] { brenk::spawn(writer_.extractRates()); });
    column->addWidget(extract, 0, Qt::AlignLeft);
  }
  filesHolder_->addWidget(files_);
  files_->show();
}

QMenu* RateBookTab::buildActionsMenu() { return buildRateBookActionsMenu(writer_, this); }

// ---- RateBookWriterHost

void RateBookTab::showLoading() {
  // Set first, as both calls below choose what to show by it. loadProducts() uses this method as
  // well, at the moment its request is on the way or still waits for the client.
  loading_ = true;
  rebuildChrome();
  showListLoading();
}

QCoro::Task<> RateBookTab::loadPage(int page) {
  // Takes the page as given, without the limits goToPage() applies. The load is awaited and not
  // spawned, so the caller goes on once it has ended.
  page_ = page;
  co_await loadProducts();
}

void RateBookTab::applySavedChanges(const QString& productId, const brenk::Json& changes) {
  // Changes the product on show without a new load. It keeps its place even if the sorted column
  // has changed, until the next load brings the service's order. An id that is not on this page
  // changes nothing.
  for (brenk::Product& p : products_) {
    if (p.id != productId) continue;
    p.updateFromJson(changes);
    if (table_) table_->productChanged(p);
    if (cards_ && list_) replaceCard(p);
  }
}

void RateBookTab::replaceCard(const brenk::Product& product) {
  for (QWidget* card : list_->findChildren<QWidget*>(QStringLiteral("rateBookCard"))) {
    // A card retired earlier in the same event is hidden but still a child of the list, with the
    // same id; skipping hidden cards finds the one on show.
    if (card->property("productId").toString() != product.id || card->isHidden()) continue;
    auto* column = qobject_cast<QVBoxLayout*>(card->parentWidget()->layout());
    if (!column) return;
    // In its place, with its editor (the edit texts are the writer's, so it shows what was typed).
    const int at = column->indexOf(card);
    QWidget* made = buildCard(product, card->parentWidget());
    column->insertWidget(at, made);
    retireRateBookPart(column, card);
    made->show();
    return;
  }
}

}  // namespace kestrova
