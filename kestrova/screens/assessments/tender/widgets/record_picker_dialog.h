#pragma once

#include <QAbstractListModel>
#include <QCoroTask>
#include <QDialog>
#include <QList>
#include <optional>

#include "brenk_common/providers/provider_container.h"
#include "kestrova/services/providers/records_providers.h"

class QLabel;
class QListView;
class QPushButton;
class QStackedWidget;

namespace kestrova {

// The transcribed voice records, one row each.
class TranscribedRecordListModel : public QAbstractListModel {
 public:
  enum Role { kSizeRole = Qt::UserRole + 1, kHasSummaryRole };
  using QAbstractListModel::QAbstractListModel;
  // Keeps the records with a transcript, in their order.
  void setRecords(const QList<RecordItem>& records);
  const QList<RecordItem>& records() const { return records_; }
  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;

 private:
  QList<RecordItem> records_;
};

// "Select Recording": the user's voice records that have a transcript, newest first; tapping a
// row chooses it. Only reads the records holder, whose reloads update the rows.
class RecordPickerDialog : public QDialog {
  Q_OBJECT

 public:
  explicit RecordPickerDialog(brenk::ProviderContainer& container, QWidget* parent = nullptr);

  // The widget's own show() stays reachable beside the static one.
  using QDialog::show;
  // Opens the dialog modally over the context; the chosen record, or none.
  static QCoro::Task<std::optional<RecordItem>> show(QWidget* context);

  void choose(int row);
  const std::optional<RecordItem>& choice() const { return choice_; }
  QListView* recordList() const { return list_; }
  QPushButton* cancelButton() const { return cancel_; }
  // The empty or error text shown in place of the list, or "" while the list shows.
  QString stateText() const;

 private:
  void showRecords();

  brenk::ProviderContainer& container_;
  brenk::ProviderSubscription hold_;
  std::optional<RecordItem> choice_;
  QStackedWidget* body_ = nullptr;
  QWidget* loading_ = nullptr;
  QWidget* empty_ = nullptr;
  QWidget* failed_ = nullptr;
  QListView* list_ = nullptr;
  TranscribedRecordListModel* model_ = nullptr;
  QPushButton* cancel_ = nullptr;
  int maxHeight_ = 480;
  int width_ = 450;
};

}  // namespace kestrova
