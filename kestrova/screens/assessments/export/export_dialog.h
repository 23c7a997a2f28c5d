#pragma once

#include <QCoroTask>
#include <QDialog>
#include <QList>
#include <QPointer>
#include <QString>
#include <QToolButton>
#include <optional>

#include "brenk_common/providers/provider_container.h"
#include "kestrova/screens/assessments/export/export_options.h"
#include "kestrova/screens/assessments/export/export_targets.h"

class QComboBox;
class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace kestrova {

class BusyButton;

// Exports an assessment's scope of works: to a CSV file fetched from the service and saved
// through the save-file dialog, or to one of the company's enabled accounting and
// job-management accounts (the default one starred), with the chosen target's options panel.
// A service's reply opens `ExportSuccessDialog`; a failure (a reply whose "success" is false
// included) stays in the dialog with an error toast.
class ExportDialog : public QDialog {
  Q_OBJECT

 public:
  ExportDialog(brenk::ProviderContainer& container, QString assessmentId, QWidget* parent = nullptr);

  const QString& assessmentId() const { return assessmentId_; }
  const QList<ExportTarget>& targets() const { return targets_; }
  const std::optional<QString>& selectedKey() const { return selectedKey_; }
  const std::optional<QString>& selectedInstanceId() const { return selectedInstanceId_; }
  const ExportOptions& collectedOptions() const { return options_; }
  bool isExporting() const { return exporting_; }
  bool showsLoading() const { return loadingView_ != nullptr && !loadingView_->isHidden(); }
  // The drop-down's value on show (none while nothing is selected).
  std::optional<QString> dropdownValue() const;

  QComboBox* targetBox() const { return targetBox_; }
  QWidget* optionsPanel() const { return panel_; }
  BusyButton* exportButton() const { return export_; }
  QPushButton* cancelButton() const { return cancel_; }

  // Chooses a drop-down value as the user does.
  void chooseValue(const QString& value);
  QCoro::Task<> runExport();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // The content's height up to what the window leaves; taller content scrolls.
  void fitContent();
  void onStateChanged();
  void rebuildTargets();
  void showPanel();
  void refreshActions();
  QCoro::Task<> exportCsv(QPointer<QWidget> host);

  brenk::ProviderContainer& container_;
  QString assessmentId_;
  QList<ExportTarget> targets_;
  std::optional<QString> selectedKey_;
  std::optional<QString> selectedInstanceId_;
  ExportOptions options_;
  bool exporting_ = false;
  bool preselectPending_ = false;
  QWidget* loadingView_ = nullptr;
  QWidget* formView_ = nullptr;
  QWidget* content_ = nullptr;
  int maxContentHeight_ = 460;
  QComboBox* targetBox_ = nullptr;
  QLabel* optionsLabel_ = nullptr;
  QVBoxLayout* panelHost_ = nullptr;
  QWidget* panel_ = nullptr;
  QPushButton* cancel_ = nullptr;
  BusyButton* export_ = nullptr;
  brenk::ProviderSubscription watch_;
};

// The export action of the workspaces' headers: an icon button ("Export") that opens
// `ExportDialog` for its assessment.
class ExportButton : public QToolButton {
  Q_OBJECT

 public:
  ExportButton(brenk::ProviderContainer& container, QString assessmentId, QWidget* parent = nullptr);

  // Shows the dialog for the assessment over the window of `context`; completes when it closes.
  static QCoro::Task<> showExportDialog(QWidget* context, brenk::ProviderContainer& container, QString assessmentId);

 protected:
  // Draws its glyph again when its palette changes (a theme switch).
  void changeEvent(QEvent* event) override;

 private:
  void applyIcon();

  brenk::ProviderContainer& container_;
  QString assessmentId_;
};

}  // namespace kestrova
