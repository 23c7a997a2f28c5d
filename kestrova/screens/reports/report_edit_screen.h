#pragma once

#include <QCoroTask>
#include <QDialog>
#include <QLabel>
#include <QList>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QUrl>
#include <QWidget>
#include <array>
#include <memory>
#include <optional>

#include "brenk_common/models/report.h"
#include "brenk_common/platform/cognito/browser_launcher.h"
#include "brenk_common/providers/provider_container.h"
#include "brenk_common/text/markdown_rich_editor_controller.h"
#include "brenk_common/utils/date_time.h"
#include "kestrova/widgets/browser_unavailable.h"
#include "kestrova/widgets/shared/unsaved_changes_dialog.h"

class QHBoxLayout;

namespace kestrova {

class AppRouter;
class MarkdownRichEditor;
class ScreenRegistry;

// The six sections of a report, in their order, with their titles (the headings of the report's
// Markdown) and JSON keys.
struct ReportSectionInfo {
  const char* key;
  const char* title;
};
inline constexpr std::array<ReportSectionInfo, 6> kReportSections{{{"overview", "Overview"},
                                                                   {"details", "Details"},
                                                                   {"risks", "Risks"},
                                                                   {"recommendations", "Recommendations"},
                                                                   {"exclusions", "Exclusions"},
                                                                   {"conclusion", "Conclusion"}}};

// The share link with "token" set to the access token (other query parameters kept, an old
// "token" replaced); none when the link is not on the web app's own scheme and host, since the
// token may only go there.
std::optional<QUrl> reportPreviewAddress(const QString& link, const QString& token, const QString& webAppUrl);

// "Report preview opened" after the browser took the address; "Could not open preview" with
// "Try opening again" (which opens the address once more and keeps the dialog) otherwise, and
// then `shownAddress` (the address with its token left out) to copy into a browser.
class ReportPreviewResultDialog : public QDialog {
  Q_OBJECT
 public:
  ReportPreviewResultDialog(bool opened, std::function<bool()> retry, QWidget* parent = nullptr,
                            const QString& shownAddress = {});
  QString titleText() const { return title_->text(); }
  QPushButton* closeButton() const { return close_; }
  QPushButton* retryButton() const { return retry_; }  // null after a successful opening
  AddressToCopy* addressRow() const { return address_; }  // null after a successful opening

 private:
  QLabel* title_;
  QPushButton* close_;
  QPushButton* retry_ = nullptr;
  AddressToCopy* address_ = nullptr;
};

// "/reports/:reportId/edit": the report's six sections, one rich-text editor each (a side list
// from 1000 px, chips above the editor below that), with Delete, Save (all six sections and the
// whole Markdown), Share (restricted or public link) and Preview (save, then the web viewer in
// the browser with the user's token). The report is read once on opening; a save that finds the
// report changed on the service since then asks before replacing it. The assistant of the
// report's assessment is shown beside the editor for users who may edit the assessment.
class ReportEditScreen : public QWidget, public UnsavedWork {
  Q_OBJECT

 public:
  ReportEditScreen(brenk::ProviderContainer& container, QString reportId, AppRouter* router = nullptr,
                   QWidget* parent = nullptr);
  ~ReportEditScreen() override;

  // The browser the preview opens (the system's by default).
  void setBrowser(std::shared_ptr<brenk::BrowserLauncher> browser) { browser_ = std::move(browser); }

  bool isLoading() const { return loading_; }
  bool isSaving() const { return saving_; }
  const std::optional<brenk::Report>& report() const { return report_; }
  int selectedSection() const { return selected_; }
  void selectSection(int index);
  brenk::MarkdownRichEditorController* sectionController(int index) const;
  // Whether the sections are listed at the side (else as chips).
  bool usesSideNavigation() const { return sideNavigation_; }
  QWidget* navigation() const { return navigation_; }
  QPushButton* deleteButton() const { return delete_; }
  QPushButton* saveButton() const { return save_; }
  QPushButton* shareButton() const { return share_; }
  QPushButton* previewButton() const { return preview_; }
  QString bodyText() const;
  std::optional<int> chatPanelToken() const { return chatToken_; }

  QCoro::Task<> load();
  // Whether the save went through (false when it failed or the user kept the service's text).
  QCoro::Task<bool> save(bool preview);
  // Whether a section's text differs from what was loaded or last saved.
  bool hasUnsavedChanges() const override;
  // Asks before unsaved changes are dropped: Save (leaves once saved), Discard or Stay.
  QCoro::Task<bool> settleUnsavedChanges() override;
  // The back arrow: leaves the editor once its changes are settled.
  QCoro::Task<> goBack();
  QCoro::Task<> openShareDialog();
  QCoro::Task<> deleteReport();
  // Publishes or releases the assistant panel for the loaded report and the window's width.
  void syncChatPanel();

 signals:
  // After a successful delete the screen asks to be left.
  void leaveRequested();

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  QCoro::Task<> showPreview();
  void showBody();
  void buildEditors();
  void rebuildNavigation();
  void refreshActions();
  void releaseChatPanel();
  QString sectionMarkdown(int index) const;

  brenk::ProviderContainer& container_;
  QString reportId_;
  QPointer<AppRouter> router_;
  std::shared_ptr<brenk::BrowserLauncher> browser_;
  bool loading_ = true;
  bool saving_ = false;
  int selected_ = 0;
  bool sideNavigation_ = true;
  std::optional<brenk::Report> report_;
  std::optional<brenk::DateTime> loadedUpdatedAt_;
  std::optional<int> chatToken_;
  std::array<QPointer<brenk::MarkdownRichEditorController>, 6> controllers_{};
  std::array<QString, 6> savedTexts_{};  // each section as loaded or last saved
  bool asking_ = false;
  QPushButton* delete_ = nullptr;
  QPushButton* save_ = nullptr;
  QPushButton* share_ = nullptr;
  QPushButton* preview_ = nullptr;
  QStackedWidget* body_ = nullptr;
  QWidget* spinner_ = nullptr;
  QLabel* notFound_ = nullptr;
  QWidget* editorPage_ = nullptr;
  QHBoxLayout* editorRow_ = nullptr;
  QWidget* navigation_ = nullptr;
  QLabel* sectionTitle_ = nullptr;
  QStackedWidget* editors_ = nullptr;
  QList<QPushButton*> sectionButtons_;
};

void registerReportScreens(ScreenRegistry& registry);

}  // namespace kestrova
