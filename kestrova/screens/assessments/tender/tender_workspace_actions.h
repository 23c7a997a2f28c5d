#pragma once

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

#include "brenk_common/models/assessment.h"
#include "brenk_common/models/assessment_file.h"
#include "brenk_common/models/line_item.h"
#include "brenk_common/models/line_item_citation.h"
#include "brenk_common/models/measurement_ref.h"
#include "brenk_common/providers/provider_container.h"
#include "brenk_common/utils/json.h"
#include "kestrova/screens/assessments/models/report_generation_options.h"
#include "kestrova/screens/assessments/workspace_neighbours.h"
#include "kestrova/services/providers/records_providers.h"
#include "kestrova/services/providers/tender_assessment_state.h"

class QWidget;

namespace kestrova {

class TenderAssessmentController;
class UploadProgressDialog;

// The dialogs and outside services the document workspace's actions open. Each member's
// default is the real dialog or service; tests replace members to answer them.
struct TenderWorkspaceServices {
  // "What would you like to do?": the trimmed prompt, none when cancelled.
  std::function<QCoro::Task<std::optional<QString>>(brenk::ProviderContainer&, QWidget* context)> askRunPrompt;
  std::function<QCoro::Task<std::optional<ReportGenerationOptions>>(QWidget* context)> askReportOptions;
  // The assessment's snapshots; each callback runs after a snapshot is restored or taken.
  std::function<void(QWidget* context, brenk::ProviderContainer&, brenk::Assessment, std::function<void()> onRestored,
                     std::function<void()> onCreated)>
      showSnapshots;
  // The export dialog of an assessment; completes when it closes.
  std::function<QCoro::Task<>(QWidget* context, brenk::ProviderContainer&, QString assessmentId)> showExportDialog;
  // "Clear chat?": true for "Clear".
  std::function<QCoro::Task<std::optional<bool>>(QWidget* context)> confirmClearChat;
  // A question with "Cancel" and a destructive confirm button: true when confirmed.
  std::function<QCoro::Task<bool>(QWidget* context, QString title, QString message, QString confirmLabel)> confirm;
  // Starts the assistant's run on the assessment in its chat session.
  std::function<QCoro::Task<>(brenk::ProviderContainer&, QString assessmentId, std::optional<QString> category,
                              std::optional<QString> customPrompt)>
      runAssessmentInChat;
  // The assistant session of a key and the floating panel's minimised flag.
  std::function<std::shared_ptr<AssistantSession>(brenk::ProviderContainer&, const QString& sessionKey)>
      assistantSession;
  std::function<bool(brenk::ProviderContainer&)> isChatPanelMinimized;
  std::function<void(brenk::ProviderContainer&)> restoreChatPanel;
  // The line-item forms: the add form hands the new item to `onSave` after closing; the edit
  // form saves the changes itself and then calls `onSaved`.
  std::function<void(QWidget* context, std::function<void(LineItemPtr)> onSave, std::optional<QString> unitSystem)>
      showAddLineItem;
  std::function<void(QWidget* context, brenk::ProviderContainer&, LineItemPtr item,
                     std::function<void(const brenk::Json&)> onSaved, std::optional<QString> taxName,
                     std::optional<QString> unitSystem)>
      showEditLineItem;
  // Files of the user's library and a voice record to attach; none when cancelled.
  std::function<QCoro::Task<std::optional<QList<PickedLibraryFile>>>(QWidget* context)> pickLibraryFiles;
  std::function<QCoro::Task<std::optional<RecordItem>>(QWidget* context)> pickRecord;

  static TenderWorkspaceServices defaults();
};

// The services the workspace uses now (the defaults until a test or an area replaces members).
TenderWorkspaceServices& tenderWorkspaceServices();

// The extensions the upload picker offers, in the order it lists them.
const QStringList& tenderUploadExtensions();
// "Are you sure you want to delete "<name>"?", "this item" standing in for a missing name.
QString deleteLineItemQuestion(const brenk::LineItem& item);

// Everything the user can do in the document workspace: each handler calls the assessment's
// workspace controller or the services above and tells the user how it went with toasts. The
// screen owns one; toasts, dialogs and tab switches after a wait happen only while it lives.
class TenderWorkspaceActions : public QObject {
  Q_OBJECT

 public:
  // `switchToTab` brings a tab into view by its wide index; `isNarrow` tells the current layout.
  TenderWorkspaceActions(QWidget* screen, brenk::ProviderContainer& container, QString assessmentId,
                         std::function<void(int wideIndex)> switchToTab);

  static constexpr int kMeasureTab = 1;
  static constexpr int kLineItemsTab = 2;
  static constexpr int kQuoteRequestsTab = 7;
  static constexpr int kCustomerQuotesTab = 8;

  QCoro::Task<> refresh();
  QCoro::Task<> runScopeGeneration();
  QCoro::Task<> generateReport();
  void showSnapshots();
  void showExport();
  QCoro::Task<> clearChat();
  // Open the add form; its item is created on the service when the form hands it over.
  void addLineItem();
  void addChildLineItem(LineItemPtr parent);
  void editLineItem(LineItemPtr item);
  QCoro::Task<> deleteLineItem(LineItemPtr item);
  void showCustomerQuotes();
  void showQuoteRequests();
  void jumpToMeasurement(const brenk::MeasurementRef& ref, QSet<QString> annotationIds);
  void jumpToCitation(const brenk::LineItemCitation& citation);
  void navigateToFile(std::shared_ptr<brenk::AssessmentFile> file);
  QCoro::Task<> downloadFile(brenk::AssessmentFile file);
  QCoro::Task<> uploadFiles();
  QCoro::Task<> filesDropped(QList<DroppedFile> files);
  QCoro::Task<> appendFromFiles();
  QCoro::Task<> appendFromRecords();
  void regenerateSummary();
  QCoro::Task<> retryIndex(brenk::AssessmentFile file);
  QCoro::Task<> deleteFile(brenk::AssessmentFile file);

  // The same handlers started from a control: they run on their own and end with the screen.
  void start(QCoro::Task<> handler);

  // The unit system of the loaded assessment as the signed-in user sees it.
  std::optional<QString> unitSystem();

  bool isUploading() const { return uploading_; }
  // The progress dialogs of the uploads running now.
  QList<UploadProgressDialog*> openProgressDialogs() const;

 private:
  TenderAssessmentController& controller();
  TenderAssessmentState state();
  QCoro::Task<> createLineItem(LineItemPtr item, LineItemPtr parent);
  QCoro::Task<> uploadWithProgress(int count, std::function<QCoro::Task<>()> upload);

  QPointer<QWidget> screen_;
  QPointer<brenk::ProviderContainer> container_;
  QString assessmentId_;
  std::function<void(int)> switchToTab_;
  bool uploading_ = false;
  QList<QPointer<UploadProgressDialog>> progress_;
};

}  // namespace kestrova
