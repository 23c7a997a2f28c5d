#pragma once

#include <QDate>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include "brenk_common/providers/provider_container.h"

class QAbstractButton;
class QComboBox;
class QHBoxLayout;
class QLineEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace brenk {
class ProgressRing;
}

namespace kestrova {

class Debouncer;
class RecordsDateRangeDialog;

// "Any date" without either end; otherwise "<d/m> – <d/m>" with "?" for a missing end (5 March
// is "5/3": no leading zeros, no year).
QString recordsDateRangeLabel(const std::optional<QDate>& from, const std::optional<QDate>& to);

// The records list's toolbar: search (300 ms debounce), sort field and direction, the date range,
// refresh and upload. Below a window width of 600 the search takes a line of its own above the
// controls, which show the upload as an icon; otherwise everything is one row.
class RecordsToolbar final : public QWidget {
  Q_OBJECT

 public:
  RecordsToolbar(brenk::ProviderContainer& container, std::function<void()> onUpload, std::function<void()> onRefresh,
                 QWidget* parent = nullptr);
  ~RecordsToolbar() override;

  void setUploading(bool uploading);
  bool isCompact() const { return compact_; }

  QLineEdit* searchField() const { return search_; }
  QToolButton* clearSearchButton() const { return clear_; }
  QComboBox* sortField() const { return sort_; }
  QToolButton* directionButton() const { return direction_; }
  QToolButton* dateChip() const { return dateChip_; }
  QToolButton* clearDatesButton() const { return clearDates_; }
  QToolButton* refreshButton() const { return refresh_; }
  // The upload control of the current form (the icon button when compact).
  QAbstractButton* uploadButton() const;
  Debouncer& searchDebouncer() const { return *debounce_; }
  bool showsUploadProgress() const;

  // Opens the date range dialog; replaceable so tests answer it.
  std::function<std::optional<std::pair<QDate, QDate>>(RecordsDateRangeDialog&)> runDateDialog;
  void pickDateRange();
  void clearDateRange();
  void clearSearch();

 protected:
  void resizeEvent(QResizeEvent* event) override;
  bool event(QEvent* event) override;

 private:
  void applyForm(bool compact);
  void restyle();
  void refreshFromHolders();

  brenk::ProviderContainer* container_;
  std::function<void()> onUpload_;
  std::function<void()> onRefresh_;
  std::unique_ptr<Debouncer> debounce_;
  bool compact_ = false;
  bool formApplied_ = false;
  bool uploading_ = false;

  QVBoxLayout* column_;
  QHBoxLayout* searchRow_;
  QHBoxLayout* controlsRow_;
  QWidget* searchBox_;
  QLineEdit* search_;
  QToolButton* clear_;
  QComboBox* sort_;
  QToolButton* direction_;
  QWidget* dateBox_;
  QToolButton* dateChip_;
  QToolButton* clearDates_;
  QToolButton* refresh_;
  QPushButton* uploadWide_;
  QToolButton* uploadIcon_;
  brenk::ProgressRing* wideRing_;
  brenk::ProgressRing* iconRing_;
  brenk::ProviderSubscription querySubscription_;
  brenk::ProviderSubscription fromSubscription_;
  brenk::ProviderSubscription toSubscription_;
  brenk::ProviderSubscription fieldSubscription_;
  brenk::ProviderSubscription directionSubscription_;
};

}  // namespace kestrova
