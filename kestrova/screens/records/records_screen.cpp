/*
 * Shows the recordings as one of five states in a stacked widget: spinner, error, no records, no
 * matches or the list. Refresh requests from the toolbar, pull-to-refresh, Retry, the ticker and a
 * finished upload all invalidate recordsListProvider, and the answer comes back through the
 * subscriptions, which call rebuild to choose the state. While a recording is still being
 * processed, rebuild keeps the ticker running, which closes the loop until none is left. Uploads
 * are started here but followed through their own provider.
 */
#include "kestrova/screens/records/records_screen.h"

#include <QPushButton>
#include <algorithm>
#include <QShowEvent>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "brenk_common/utils/periodic_ticker.h"
#include "brenk_common/utils/spawn.h"
#include "brenk_common/widgets/theme_manager.h"
#include "kestrova/screens/records/widgets/records_list_view.h"
#include "kestrova/screens/records/widgets/records_toolbar.h"
#include "kestrova/screens/tickets/pull_to_refresh.h"
#include "kestrova/services/providers/page_actions_provider.h"
#include "kestrova/services/providers/records_filter_providers.h"
#include "kestrova/services/utils/app_utils.h"
#include "kestrova/widgets/layouts/content_layout.h"
#include "kestrova/widgets/page_parts.h"
#include "kestrova/widgets/toast.h"

namespace kestrova {

namespace {

constexpr char16_t kRecordsMicOffGlyph = 0xE02B;
constexpr char16_t kRecordsSearchOffGlyph = 0xEA76;
const QString kRecordsRoute = QStringLiteral("/records");

// A function-local static, so the value is shared by all screens and is set up on first use.
std::optional<std::chrono::milliseconds>& pollIntervalOverride() {
  static std::optional<std::chrono::milliseconds> interval;
  return interval;
}

// A centred block of a 64 px icon, a title and a line.
QWidget* recordsMessage(char16_t glyph, const QColor& iconColor, const QString& title, const QString& line,
                        QWidget* parent) {
  const auto& scheme = brenk::currentTheme().colorScheme;
  auto* box = new QWidget(parent);
  auto* column = new QVBoxLayout(box);
  column->setAlignment(Qt::AlignCenter);
  column->setSpacing(8);
  column->addWidget(pageIcon(glyph, iconColor, 64, box), 0, Qt::AlignHCenter);
  auto* heading = pageText(title, 18, 600, scheme.onSurface, box);
  heading->setObjectName(QStringLiteral("pageMessageTitle"));
  heading->setAlignment(Qt::AlignCenter);
  column->addWidget(heading);
  auto* text = pageText(line, 14, 400, scheme.onSurfaceVariant, box);
  text->setObjectName(QStringLiteral("pageMessageLine"));
  text->setAlignment(Qt::AlignCenter);
  text->setWordWrap(true);
  column->addWidget(text);
  return box;
}

}  // namespace

// Read in the constructor, so it affects screens made afterwards and not one already open. An
// empty value brings back the default of 5 seconds.
void RecordsScreen::setPollInterval(std::optional<std::chrono::milliseconds> interval) { pollIntervalOverride() = interval; }

RecordsScreen::RecordsScreen(brenk::ProviderContainer& container, ShellRouting routing, QWidget* parent)
    : QWidget(parent),
      container_(&container),
      routing_(std::move(routing)),
      poll_(new brenk::PeriodicTicker(pollIntervalOverride().value_or(std::chrono::seconds(5)), [this] { refreshRecords(); },
                                      nullptr, this)) {
  setObjectName(QStringLiteral("recordsScreen"));

  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* page = new QWidget();
  auto* column = new QVBoxLayout(page);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  toolbar_ = new RecordsToolbar(
      container, [this] { handleUpload(); }, [this] { refreshRecords(); }, page);
  column->addWidget(toolbar_);
  column->addWidget(pageDivider(Qt::Horizontal, page));
  body_ = new QStackedWidget(page);
  column->addWidget(body_, 1);
  outer->addWidget(new ContentLayout(page, QMargins(0, 0, 0, 0), this));

  // The first widget added to the stack becomes the current one, so the spinner is up until
  // rebuild chooses.
  spinner_ = pageSpinner(body_);
  errorSlot_ = new QWidget(body_);
  new QVBoxLayout(errorSlot_);
  errorView_ = nullptr;
  noRecords_ = new QWidget(body_);
  noMatches_ = new QWidget(body_);
  for (QWidget* slot : {noRecords_, noMatches_}) new QVBoxLayout(slot);
  list_ = new RecordsListView(body_);
  list_->setContentsMargins(0, 0, 0, 0);
  connect(list_, &RecordsListView::recordActivated, this, &RecordsScreen::openRecord);
  new PullToRefresh(list_, [this] { refreshRecords(); });
  // The cast gives the braced list a single element type, without which the loop would not
  // compile.
  for (QWidget* state : {spinner_, errorSlot_, noRecords_, noMatches_, static_cast<QWidget*>(list_)}) body_->addWidget(state);

  const auto fillMessages = [this] {
    const auto& scheme = brenk::currentTheme().colorScheme;
    for (QWidget* slot : {noRecords_, noMatches_}) {
      // Direct children only: deleting a message box takes its labels along, and a recursive
      // search would list those labels too and delete them a second time. The slot's layout is not
      // a widget, so it survives for the new box.
      for (QWidget* old : slot->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) delete old;
    }
    noRecords_->layout()->addWidget(recordsMessage(kRecordsMicOffGlyph, scheme.onSurfaceVariant, QStringLiteral("No recordings yet"),
                                                   QStringLiteral("Voice recordings will appear here after you record them."),
                                                   noRecords_));
    noMatches_->layout()->addWidget(recordsMessage(kRecordsSearchOffGlyph, scheme.onSurfaceVariant,
                                                   QStringLiteral("No recordings match your filters"),
                                                   QStringLiteral("Try adjusting the search or filters."), noMatches_));
  };
  fillMessages();
  // The messages take their colours when they are made, so they are made again; rebuild does the
  // same for an error view that is showing.
  connect(&brenk::ThemeManager::instance(), &brenk::ThemeManager::themeChanged, this, [this, fillMessages] {
    fillMessages();
    rebuild();
  });

  // Both lists are watched: the whole one tells "no records" from "none match" and decides on polling.
  using Records = brenk::AsyncValue<QList<RecordItem>>;
  allSubscription_ = container.listen(recordsListProvider, this, [this](const Records&) { rebuild(); });
  filteredSubscription_ = container.listen(filteredRecordsListProvider, this, [this](const Records&) { rebuild(); });
  uploadSubscription_ = container.listen(audioUploadProvider, this, [this](const AudioUploadState& state) { onUploadState(state); },
                                         true);
  // The records page puts no actions of its own into the app bar.
  routeSubscription_ = container.listen(activeRouteLocationProvider, this, [this](const QString&) {
    publishPageActions(*container_, this, kRecordsRoute, {});
  });
  // Picks the first state from what the providers hold now, without waiting for a change. The
  // ticker, the stack and the list must exist by then.
  rebuild();
}

// The ticker is a child and would be deleted only later, in the base class's destructor; stopping
// it first keeps a tick from calling into a half-destroyed screen.
RecordsScreen::~RecordsScreen() { poll_->stop(); }

bool RecordsScreen::isPolling() const { return poll_->isActive(); }

// Asks for a new read and returns; the result arrives through allSubscription_ and
// filteredSubscription_.
void RecordsScreen::refreshRecords() { container_->invalidate(recordsListProvider); }

// Progress, success and failure are not handled here but come back as states to onUploadState.
void RecordsScreen::handleUpload() { brenk::spawn(container_->notifier(audioUploadProvider).pickAndUpload()); }

// Hands the record along with the path, so the id "r7" opens "/records/r7" with its data at hand.
// Without a push function in the routing a click does nothing.
void RecordsScreen::openRecord(const RecordItem& record) {
  if (routing_.push) routing_.push(QStringLiteral("/records/") + record.id, record);
}

void RecordsScreen::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // The records page puts no actions of its own into the app bar.
  publishPageActions(*container_, this, kRecordsRoute, {});
}

void RecordsScreen::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The window's width decides, as on the detail page, so both switch at the same point.
  list_->setCompact(isMobileWidth(window()->width()));
}

// Chooses the state from the filtered list and uses the whole list to explain an empty result.
// With 12 records and 3 matches the list shows 3, with 12 and 0 it says that none match, and with
// no records at all it says there are none yet. The two early returns leave the ticker as it was.
void RecordsScreen::rebuild() {
  const brenk::AsyncValue<QList<RecordItem>> filtered = container_->read(filteredRecordsListProvider);
  // The spinner is for a load with nothing to show. A refresh that still holds the previous value
  // keeps the list on screen, so polling does not make it flicker.
  if (filtered.isLoading() && !filtered.hasValue()) {
    shown_ = Shown::loading;
    body_->setCurrentWidget(spinner_);
    return;
  }
  // Likewise, a failed refresh with an older value at hand goes on showing that value.
  if (filtered.hasError() && !filtered.hasValue()) {
    shown_ = Shown::error;
    // Made anew each time, since the error text and the theme may have changed. On the first
    // failure the pointer is null and the delete does nothing.
    delete errorView_;
    auto* retry = pageButton(QStringLiteral("Retry"), "filled", PageGlyph::refresh);
    retry->setObjectName(QStringLiteral("recordsRetry"));
    connect(retry, &QPushButton::clicked, this, &RecordsScreen::refreshRecords);
    errorView_ = pageMessage(PageGlyph::error, brenk::currentTheme().colorScheme.error, QStringLiteral("Failed to load recordings"),
                             filtered.errorText(), retry, errorSlot_);
    errorView_->setObjectName(QStringLiteral("errorView"));
    errorSlot_->layout()->addWidget(errorView_);
    body_->setCurrentWidget(errorSlot_);
    return;
  }
  const QList<RecordItem> shownRecords = filtered.hasValue() ? filtered.value() : QList<RecordItem>();
  const brenk::AsyncValue<QList<RecordItem>> allValue = container_->read(recordsListProvider);
  const QList<RecordItem> all = allValue.hasValue() ? allValue.value() : QList<RecordItem>();
  // Takes the whole list, not the filtered one, so a recording still being processed is followed
  // even when a filter hides it.
  updatePolling(all);
  if (all.isEmpty()) {
    shown_ = Shown::noRecords;
    body_->setCurrentWidget(noRecords_);
  } else if (shownRecords.isEmpty()) {
    shown_ = Shown::noMatches;
    body_->setCurrentWidget(noMatches_);
  } else {
    shown_ = Shown::list;
    list_->recordsModel()->setRecords(shownRecords);
    body_->setCurrentWidget(list_);
  }
}

// Starts or stops the ticker only when the need has changed. Each tick leads back here through a
// rebuild, so a running ticker is left alone, and the first list with nothing in processing ends
// the polling. An empty list ends it too.
void RecordsScreen::updatePolling(const QList<RecordItem>& all) {
  const bool processing = std::any_of(all.begin(), all.end(), [](const RecordItem& r) { return r.status == RecordStatus::processing; });
  if (processing && !poll_->isActive()) poll_->start();
  if (!processing && poll_->isActive()) poll_->stop();
}

void RecordsScreen::onUploadState(const AudioUploadState& state) {
  // Stored before anything else, so a state change that reset() brings about below already finds
  // the new status as the previous one.
  const std::optional<AudioUploadStatus> previous = std::exchange(lastUploadStatus_, state.status);
  toolbar_->setUploading(state.isBusy());
  if (state.status == AudioUploadStatus::done) {
    // Brings the new recording into the list; if it arrives as processing, rebuild starts the
    // ticker.
    refreshRecords();
    showSuccessToast(this, QStringLiteral("Recording uploaded\nProcessing will begin shortly."));
    container_->notifier(audioUploadProvider).reset();
  } else if (state.status == AudioUploadStatus::error && previous != AudioUploadStatus::error) {
    showErrorToast(this, QStringLiteral("Upload failed\n") + state.errorMessage.value_or(QStringLiteral("Unknown error")));
    container_->notifier(audioUploadProvider).reset();
  }
}

}  // namespace kestrova
