/*
 * Lets the user edit the search, sort and date filters held in the provider container, and starts
 * uploads and refreshes through two callbacks. The controls write to the container; listeners on
 * the five filter providers then call refreshFromHolders(), which reads the values back into the
 * sort, direction and date controls, so changes made elsewhere show as well. Typed search text
 * waits in a debouncer, while the other filters are written at once. applyForm() moves one set of
 * widgets between the one-row and two-row forms by window width, and restyle() redraws colours,
 * icons and the upload state.
 */
#include "kestrova/screens/records/widgets/records_toolbar.h"

#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "brenk_common/utils/clock.h"
#include "brenk_common/widgets/icon_font.h"
#include "brenk_common/widgets/progress_ring.h"
#include "brenk_common/widgets/theme_manager.h"
#include "kestrova/screens/records/widgets/records_date_range_dialog.h"
#include "kestrova/services/providers/records_filter_providers.h"
#include "kestrova/services/shared/debouncer.h"
#include "kestrova/services/utils/app_utils.h"
#include "kestrova/widgets/page_parts.h"

namespace kestrova {

namespace {

constexpr char16_t kCloudUploadGlyph = 0xE2C3;
constexpr char16_t kDateRangeGlyph = 0xE916;
constexpr int kRecordsSearchDebounceMs = 300;

QString dayMonth(const std::optional<QDate>& date) {
  if (!date) return QStringLiteral("?");
  return QStringLiteral("%1/%2").arg(date->day()).arg(date->month());
}

// Takes every item out of the row without deleting the widgets.
void emptyRow(QHBoxLayout* row) {
  while (QLayoutItem* item = row->takeAt(0)) delete item;
}

}  // namespace

// A range with one end keeps the dash: from 5 March with no end gives "5/3 – ?".
QString recordsDateRangeLabel(const std::optional<QDate>& from, const std::optional<QDate>& to) {
  if (!from && !to) return QStringLiteral("Any date");
  return dayMonth(from) + QStringLiteral(" – ") + dayMonth(to);
}

RecordsToolbar::RecordsToolbar(brenk::ProviderContainer& container, std::function<void()> onUpload,
                               std::function<void()> onRefresh, QWidget* parent)
    : QWidget(parent),
      container_(&container),
      onUpload_(std::move(onUpload)),
      onRefresh_(std::move(onRefresh)),
      debounce_(std::make_unique<Debouncer>(Debouncer::Options{std::chrono::milliseconds(kRecordsSearchDebounceMs)})) {
  setObjectName(QStringLiteral("recordsToolbar"));
  column_ = new QVBoxLayout(this);
  column_->setContentsMargins(16, 12, 16, 12);
  column_->setSpacing(8);
  searchRow_ = new QHBoxLayout();
  controlsRow_ = new QHBoxLayout();
  controlsRow_->setSpacing(8);
  column_->addLayout(searchRow_);
  column_->addLayout(controlsRow_);

  auto* box = new QFrame(this);
  box->setObjectName(QStringLiteral("recordsSearchBox"));
  searchBox_ = box;
  auto* boxRow = new QHBoxLayout(box);
  boxRow->setContentsMargins(10, 2, 4, 2);
  boxRow->setSpacing(6);
  auto* lead = new QLabel(box);
  lead->setObjectName(QStringLiteral("recordsSearchIcon"));
  boxRow->addWidget(lead);
  search_ = new QLineEdit(box);
  search_->setObjectName(QStringLiteral("recordsSearchField"));
  search_->setPlaceholderText(QStringLiteral("Search recordings…"));
  search_->setFrame(false);
  search_->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; }"));
  search_->setMinimumHeight(32);
  boxRow->addWidget(search_, 1);
  clear_ = new QToolButton(box);
  clear_->setObjectName(QStringLiteral("recordsClearSearch"));
  clear_->setToolTip(QStringLiteral("Clear search"));
  clear_->setAutoRaise(true);
  clear_->setVisible(false);
  boxRow->addWidget(clear_);
  // textEdited fires for the user's typing but not for clear() or setText(), so clearing the field
  // from code schedules no search.
  connect(search_, &QLineEdit::textEdited, this, [this](const QString& text) {
    brenk::ProviderContainer* holders = container_;
    // The delayed call holds the container and a copy of the text, not the toolbar. The container
    // has to outlive it.
    debounce_->schedule([holders, text] { holders->set(recordsSearchQueryProvider, text); });
  });
  connect(clear_, &QToolButton::clicked, this, &RecordsToolbar::clearSearch);

  sort_ = new QComboBox(this);
  sort_->setObjectName(QStringLiteral("recordsSortField"));
  for (RecordsSortField field : {RecordsSortField::name, RecordsSortField::date, RecordsSortField::size, RecordsSortField::duration}) {
    // The field's value travels as item data, so choosing and finding an entry doesn't depend on
    // the order of the list.
    sort_->addItem(recordsSortFieldLabel(field), static_cast<int>(field));
  }
  // activated fires on a user's choice only. When refreshFromHolders() sets the index, nothing is
  // written back and no loop arises.
  connect(sort_, &QComboBox::activated, this, [this](int index) {
    container_->set(recordsSortFieldProvider, static_cast<RecordsSortField>(sort_->itemData(index).toInt()));
  });
  direction_ = new QToolButton(this);
  direction_->setObjectName(QStringLiteral("recordsSortDirection"));
  direction_->setAutoRaise(true);
  connect(direction_, &QToolButton::clicked, this, [this] {
    // The direction is read at the click, not remembered here, so the toggle starts from the
    // current value even if something else changed it.
    const SortDirection now = container_->read(recordsSortDirectionProvider);
    container_->set(recordsSortDirectionProvider,
                    now == SortDirection::ascending ? SortDirection::descending : SortDirection::ascending);
  });

  auto* chip = new QFrame(this);
  chip->setObjectName(QStringLiteral("recordsDateBox"));
  dateBox_ = chip;
  auto* chipRow = new QHBoxLayout(chip);
  chipRow->setContentsMargins(4, 0, 4, 0);
  chipRow->setSpacing(0);
  dateChip_ = new QToolButton(chip);
  dateChip_->setObjectName(QStringLiteral("recordsDateChip"));
  dateChip_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  dateChip_->setAutoRaise(true);
  dateChip_->setToolTip(QStringLiteral("Filter by date"));
  connect(dateChip_, &QToolButton::clicked, this, &RecordsToolbar::pickDateRange);
  clearDates_ = new QToolButton(chip);
  clearDates_->setObjectName(QStringLiteral("recordsClearDates"));
  clearDates_->setAutoRaise(true);
  clearDates_->setToolTip(QStringLiteral("Clear dates"));
  clearDates_->setIconSize(QSize(14, 14));
  connect(clearDates_, &QToolButton::clicked, this, &RecordsToolbar::clearDateRange);
  chipRow->addWidget(dateChip_);
  chipRow->addWidget(clearDates_);

  refresh_ = new QToolButton(this);
  refresh_->setObjectName(QStringLiteral("recordsRefresh"));
  refresh_->setToolTip(QStringLiteral("Refresh recordings"));
  refresh_->setAutoRaise(true);
  connect(refresh_, &QToolButton::clicked, this, [this] {
    if (onRefresh_) onRefresh_();
  });

  uploadWide_ = pageButton(QStringLiteral("Upload Recording"), "filled", 0, this);
  uploadWide_->setObjectName(QStringLiteral("recordsUpload"));
  uploadWide_->setIconSize(QSize(18, 18));
  uploadIcon_ = new QToolButton(this);
  uploadIcon_->setObjectName(QStringLiteral("recordsUploadIcon"));
  uploadIcon_->setToolTip(QStringLiteral("Upload Recording"));
  uploadIcon_->setAutoRaise(true);
  uploadIcon_->setIconSize(QSize(20, 20));
  // Both forms of the upload button share one handler. The uploading_ test keeps a second upload
  // from starting, in addition to restyle() disabling the buttons.
  for (QAbstractButton* button : {static_cast<QAbstractButton*>(uploadWide_), static_cast<QAbstractButton*>(uploadIcon_)}) {
    connect(button, &QAbstractButton::clicked, this, [this] {
      if (!uploading_ && onUpload_) onUpload_();
    });
  }
  // In place of the upload icon while an upload runs.
  wideRing_ = new brenk::ProgressRing(16, 2, brenk::currentTheme().colorScheme.onPrimary, uploadWide_);
  wideRing_->setObjectName(QStringLiteral("recordsUploadProgress"));
  wideRing_->hide();
  // Each ring is a child of its button, so restyle() places it in the button's own coordinates,
  // and it is hidden along with the button.
  iconRing_ = new brenk::ProgressRing(18, 2, brenk::currentTheme().colorScheme.primary, uploadIcon_);
  iconRing_->setObjectName(QStringLiteral("recordsUploadIconProgress"));
  iconRing_->hide();

  // The listeners are set up after the widgets, because refreshFromHolders() touches nearly all of
  // them. Each one ignores the value it is given and lets everything be read afresh.
  querySubscription_ = container.listen(recordsSearchQueryProvider, this, [this](const QString&) { refreshFromHolders(); });
  fromSubscription_ = container.listen(recordsDateFromProvider, this, [this](const std::optional<QDate>&) { refreshFromHolders(); });
  toSubscription_ = container.listen(recordsDateToProvider, this, [this](const std::optional<QDate>&) { refreshFromHolders(); });
  fieldSubscription_ = container.listen(recordsSortFieldProvider, this, [this](RecordsSortField) { refreshFromHolders(); });
  directionSubscription_ = container.listen(recordsSortDirectionProvider, this, [this](SortDirection) { refreshFromHolders(); });
  connect(&brenk::ThemeManager::instance(), &brenk::ThemeManager::themeChanged, this, &RecordsToolbar::restyle);
  // formApplied_ is still false, so this fills the rows although compact_ already has the same
  // value; the real form follows once the window's width is known.
  applyForm(false);
  restyle();
}

// Drops a search still waiting in the debouncer, so text typed just before closing doesn't change
// the filter after the toolbar is gone.
RecordsToolbar::~RecordsToolbar() { debounce_->cancel(); }

QAbstractButton* RecordsToolbar::uploadButton() const {
  return compact_ ? static_cast<QAbstractButton*>(uploadIcon_) : static_cast<QAbstractButton*>(uploadWide_);
}

// isHidden() tells whether the ring itself was hidden, so the answer holds even while the window
// is not on screen, where isVisible() would be false.
bool RecordsToolbar::showsUploadProgress() const { return compact_ ? !iconRing_->isHidden() : !wideRing_->isHidden(); }

void RecordsToolbar::setUploading(bool uploading) {
  if (uploading_ == uploading) return;
  uploading_ = uploading;
  restyle();
}

void RecordsToolbar::clearSearch() {
  // Cancelled first: a write still waiting would otherwise put the old text back after the query
  // was emptied. The empty query is then set without the debounce delay.
  debounce_->cancel();
  search_->clear();
  container_->set(recordsSearchQueryProvider, QString());
}

void RecordsToolbar::clearDateRange() {
  container_->set(recordsDateFromProvider, std::nullopt);
  container_->set(recordsDateToProvider, std::nullopt);
}

// Asks for a range and writes both ends, or changes nothing when the dialog is cancelled. A filter
// with just one end opens the dialog without an initial range, since the dialog takes a full pair.
void RecordsToolbar::pickDateRange() {
  const std::optional<QDate> from = container_->read(recordsDateFromProvider);
  const std::optional<QDate> to = container_->read(recordsDateToProvider);
  std::optional<std::pair<QDate, QDate>> initial;
  if (from && to) initial = std::make_pair(*from, *to);
  // The clock's time is turned into local time before the date is taken, so "today" is the user's
  // day even near midnight.
  const QDate today = brenk::Clock::global().now().toQDateTime().toLocalTime().date();
  RecordsDateRangeDialog dialog(initial, today, window());
  std::optional<std::pair<QDate, QDate>> chosen;
  if (runDateDialog) {
    chosen = runDateDialog(dialog);
  } else if (dialog.exec() == QDialog::Accepted) {
    chosen = dialog.chosenRange();
  }
  if (!chosen) return;
  container_->set(recordsDateFromProvider, std::optional<QDate>(chosen->first));
  container_->set(recordsDateToProvider, std::optional<QDate>(chosen->second));
}

void RecordsToolbar::refreshFromHolders() {
  const bool searching = !container_->read(recordsSearchQueryProvider).isEmpty();
  clear_->setVisible(searching);
  const RecordsSortField field = container_->read(recordsSortFieldProvider);
  // A field that isn't in the list gives -1, and the selection stays as it was.
  const int index = sort_->findData(static_cast<int>(field));
  if (index >= 0 && index != sort_->currentIndex()) sort_->setCurrentIndex(index);
  const bool ascending = container_->read(recordsSortDirectionProvider) == SortDirection::ascending;
  direction_->setToolTip(ascending ? QStringLiteral("Ascending") : QStringLiteral("Descending"));
  const std::optional<QDate> from = container_->read(recordsDateFromProvider);
  const std::optional<QDate> to = container_->read(recordsDateToProvider);
  dateChip_->setText(recordsDateRangeLabel(from, to));
  clearDates_->setVisible(from || to);
  // The direction's arrow is drawn by restyle(), so a changed sort direction needs it as well as
  // the new tooltip.
  restyle();
}

// Rebuilds everything that depends on the theme, the direction, the form or uploading_. The icons
// are made with fixed colours, so a theme change can't reach them without new ones.
void RecordsToolbar::restyle() {
  const auto& colors = brenk::currentTheme().colorScheme;
  // The object name in the selector keeps the border on the box: a QLabel is a QFrame too, so a
  // plain QFrame rule would also frame the search icon inside.
  searchBox_->setStyleSheet(QStringLiteral("QFrame#recordsSearchBox { border: 1px solid %1; border-radius: 8px; background: %2; }")
                                .arg(colors.outlineVariant.name(), colors.surfaceContainerLow.name()));
  dateBox_->setStyleSheet(QStringLiteral("QFrame#recordsDateBox { border: 1px solid %1; border-radius: 8px; }")
                              .arg(colors.outlineVariant.name()));
  if (auto* lead = searchBox_->findChild<QLabel*>(QStringLiteral("recordsSearchIcon"))) {
    lead->setPixmap(brenk::iconFontIcon(brenk::IconGlyph::search, colors.onSurfaceVariant, 18).pixmap(18, 18));
  }
  clear_->setIcon(brenk::iconFontIcon(brenk::IconGlyph::close, colors.onSurfaceVariant, 18));
  const bool ascending = container_->read(recordsSortDirectionProvider) == SortDirection::ascending;
  direction_->setIcon(brenk::iconFontIcon(ascending ? PageGlyph::arrowUp : PageGlyph::arrowDown, colors.onSurface, 20));
  dateChip_->setIcon(brenk::iconFontIcon(kDateRangeGlyph, colors.primary, 18));
  clearDates_->setIcon(brenk::iconFontIcon(brenk::IconGlyph::close, colors.onSurfaceVariant, 14));
  refresh_->setIcon(brenk::iconFontIcon(PageGlyph::refresh, colors.onSurface, 20));
  // While uploading the icon's place holds the progress ring.
  QPixmap blank(18, 18);
  // A new QPixmap has undefined contents, so it must be filled before use. The blank icon keeps
  // its 18 px, and the button's text doesn't move when the upload starts.
  blank.fill(Qt::transparent);
  uploadWide_->setIcon(uploading_ ? QIcon(blank) : brenk::iconFontIcon(kCloudUploadGlyph, colors.onPrimary, 18));
  uploadIcon_->setIcon(uploading_ ? QIcon() : brenk::iconFontIcon(kCloudUploadGlyph, colors.primary, 20));
  uploadWide_->setEnabled(!uploading_);
  uploadIcon_->setEnabled(!uploading_);
  wideRing_->setColor(colors.onPrimary);
  iconRing_->setColor(colors.primary);
  wideRing_->setVisible(uploading_ && !compact_);
  iconRing_->setVisible(uploading_ && compact_);
  if (uploading_) {
    // The pushed button's icon sits after its left padding.
    const int ringY = (uploadWide_->height() - wideRing_->height()) / 2;
    // The button's left padding is 16, and 1 more centres the 16 px ring in the 18 px icon: (18 -
    // 16) / 2 = 1.
    wideRing_->move(16 + 1, std::max(0, ringY));
    iconRing_->move((uploadIcon_->width() - iconRing_->width()) / 2, (uploadIcon_->height() - iconRing_->height()) / 2);
  }
}

// Rebuilds the rows only when the form changes. The early return matters: adding widgets to a
// layout posts a LayoutRequest, and event() answers that by calling this method again.
void RecordsToolbar::applyForm(bool compact) {
  if (formApplied_ && compact == compact_) return;
  formApplied_ = true;
  // Set before refreshFromHolders(), since restyle() uses it to pick which progress ring shows.
  compact_ = compact;
  emptyRow(searchRow_);
  emptyRow(controlsRow_);
  if (compact) {
    searchRow_->addWidget(searchBox_, 1);
    controlsRow_->addWidget(sort_);
    controlsRow_->addWidget(direction_);
    controlsRow_->addWidget(dateBox_);
    controlsRow_->addStretch(1);
    controlsRow_->addWidget(refresh_);
    controlsRow_->addWidget(uploadIcon_);
  } else {
    controlsRow_->addWidget(searchBox_, 1);
    controlsRow_->addWidget(sort_);
    controlsRow_->addWidget(direction_);
    controlsRow_->addWidget(dateBox_);
    controlsRow_->addWidget(refresh_);
    controlsRow_->addWidget(uploadWide_);
  }
  // The upload button of the other form is in no layout now; left visible, it would stay at its
  // old place over the other controls.
  uploadWide_->setVisible(!compact);
  uploadIcon_->setVisible(compact);
  refreshFromHolders();
}

void RecordsToolbar::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  applyForm(ResponsiveBreakpoints::isMobile(window()->width()));
  // Runs even when the form stays the same, because the rings are placed by the sizes of their
  // buttons.
  restyle();
}

bool RecordsToolbar::event(QEvent* event) {
  // The form follows the window, which may change width without this bar changing its own.
  if (event->type() == QEvent::Show || event->type() == QEvent::LayoutRequest) {
    applyForm(ResponsiveBreakpoints::isMobile(window()->width()));
  }
  return QWidget::event(event);
}

}  // namespace kestrova
