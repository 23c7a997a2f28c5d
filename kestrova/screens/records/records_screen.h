#pragma once

#include <QWidget>
#include <chrono>
#include <optional>

#include "brenk_common/providers/provider_container.h"
#include "kestrova/screens/screen_navigation_support.h"
#include "kestrova/services/providers/audio_upload_provider.h"
#include "kestrova/services/providers/records_providers.h"

class QStackedWidget;

namespace brenk {
class PeriodicTicker;
}

namespace kestrova {

class RecordsListView;
class RecordsToolbar;

// The "/records" page: the user's voice records after the search, date range and sort, with the
// toolbar above. While any record is still processing (filtered out or not) the list is read
// again every poll interval; an upload's outcome shows as a toast.
class RecordsScreen final : public QWidget {
  Q_OBJECT

 public:
  enum class Shown { loading, error, noRecords, noMatches, list };

  RecordsScreen(brenk::ProviderContainer& container, ShellRouting routing, QWidget* parent = nullptr);
  ~RecordsScreen() override;

  // The poll interval of screens made from now on (5 s; tests make it short).
  static void setPollInterval(std::optional<std::chrono::milliseconds> interval);

  Shown shown() const { return shown_; }
  bool isPolling() const;
  // The refresh while records are processing (runs on the program's clock).
  brenk::PeriodicTicker& pollTicker() const { return *poll_; }
  RecordsToolbar* toolbar() const { return toolbar_; }
  RecordsListView* list() const { return list_; }
  QWidget* errorView() const { return errorView_; }
  void openRecord(const RecordItem& record);
  void handleUpload();

 protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void rebuild();
  void updatePolling(const QList<RecordItem>& all);
  void onUploadState(const AudioUploadState& state);
  void refreshRecords();

  brenk::ProviderContainer* container_;
  ShellRouting routing_;
  Shown shown_ = Shown::loading;
  std::optional<AudioUploadStatus> lastUploadStatus_;

  RecordsToolbar* toolbar_;
  QStackedWidget* body_;
  QWidget* spinner_;
  QWidget* errorView_;
  QWidget* errorSlot_;
  QWidget* noRecords_;
  QWidget* noMatches_;
  RecordsListView* list_;
  brenk::PeriodicTicker* poll_;
  brenk::ProviderSubscription filteredSubscription_;
  brenk::ProviderSubscription allSubscription_;
  brenk::ProviderSubscription uploadSubscription_;
  brenk::ProviderSubscription routeSubscription_;
};

}  // namespace kestrova
