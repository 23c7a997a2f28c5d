/*
 * Hosts the line item estimation view and feeds it two stacked panes, one for page navigation and
 * one for the file content. Nothing but an empty layout exists until render() first receives a
 * state with an assessment; build() then creates the estimation view and the panes, once. After
 * that, both a new state and a page report from the estimation view end in applyState(), which
 * fills the panes from the stored state, page count and sheet names. The viewer and the navigator
 * are created when a file is first selected and get new inputs from then on.
 */
#include "kestrova/screens/assessments/tender/widgets/tender_measure_tab.h"

#include <QStackedWidget>
#include <QVBoxLayout>

#include "brenk_common/providers/auth_controller.h"
#include "brenk_common/utils/spawn_for.h"
#include "kestrova/screens/assessments/line_items/estimation_tab.h"
#include "kestrova/screens/assessments/tender/widgets/file_list_panel.h"
#include "kestrova/screens/assessments/tender/widgets/file_viewer.h"
#include "kestrova/screens/assessments/tender/widgets/page_navigator.h"
#include "kestrova/services/providers/tender_assessment_provider.h"

namespace kestrova {

TenderMeasureTab::TenderMeasureTab(brenk::ProviderContainer& container, QString assessmentId,
                                   TenderMeasureHandlers handlers, QWidget* parent)
    : QWidget(parent), container_(&container), assessmentId_(std::move(assessmentId)), handlers_(std::move(handlers)) {
  setObjectName(QStringLiteral("tenderMeasureTab"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
}

TenderAssessmentController& TenderMeasureTab::controller() {
  return container_->notifier(tenderAssessmentControllerProvider(assessmentId_));
}

// The pane is null before the first build, when the answer is false.
bool TenderMeasureTab::showsFileList() const { return viewerPane_ && viewerPane_->currentWidget() == fileList_; }

void TenderMeasureTab::build(bool readOnly) {
  navigatorPane_ = new QStackedWidget;
  // Page 0 is a blank widget, shown while no file is selected; applyState() returns to it by
  // index, so it has to be added first.
  navigatorPane_->addWidget(new QWidget(navigatorPane_));
  viewerPane_ = new QStackedWidget;
  fileList_ = new FileListPanel({}, viewerPane_);
  viewerPane_->addWidget(fileList_);
  lineitems::EstimationTabInputs inputs;
  inputs.assessmentId = assessmentId_;
  inputs.pageNavigator = navigatorPane_;
  inputs.fileViewer = viewerPane_;
  // Tax settings are taken over only from a loaded session without an error; otherwise the inputs
  // keep their defaults.
  const auto session = container_->read(brenk::authControllerProvider);
  if (session.hasValue() && !session.hasError() && session.value()) {
    inputs.taxRate = session.value()->taxRate;
    if (session.value()->taxName) inputs.taxName = *session.value()->taxName;
  }
  inputs.readOnly = readOnly;
  inputs.onCitationTap = handlers_.onCitationTap;
  estimation_ = new lineitems::EstimationTab(*container_, std::move(inputs), this);
  layout()->addWidget(estimation_);
  // The count and names are kept because later renders need them too, and the navigator is rebuilt
  // from them at once.
  connect(estimation_, &lineitems::EstimationTab::pageStateChanged, this, [this](int count, const QStringList& names) {
    pageCount_ = count;
    sheetNames_ = names;
    applyState();
  });
}

void TenderMeasureTab::render(const TenderAssessmentState& state, bool canEdit) {
  if (!container_ || !state.assessment) return;
  // Stored before the estimation view is touched, so an applyState() triggered by its signal
  // already works on the new state.
  state_ = state;
  canEdit_ = canEdit;
  if (!estimation_) build(!canEdit);
  // Comes before applyState(), which asks the estimation view which file its page state belongs
  // to.
  estimation_->setSelectedFile(state.selectedFile);
  applyState();
}

void TenderMeasureTab::applyState() {
  if (!estimation_) return;
  QList<brenk::AssessmentFile> files;
  for (const auto& file : state_.files) {
    if (file) files.append(*file);
  }
  // The callbacks below are handed to child widgets and may fire late, so they hold a guarded
  // pointer and do nothing once the tab is gone.
  QPointer<TenderMeasureTab> self(this);
  auto selectFile = [self](const brenk::AssessmentFile& file) {
    if (self) self->controller().selectFile(std::make_shared<brenk::AssessmentFile>(file));
  };
  auto download = [self](const brenk::AssessmentFile& file) {
    if (self && self->handlers_.onDownloadFile) self->handlers_.onDownloadFile(file);
  };
  // Stays empty without edit rights, so the file list and the navigator receive no delete action.
  std::function<void(const brenk::AssessmentFile&)> remove;
  if (canEdit_) {
    remove = [self](const brenk::AssessmentFile& file) {
      if (self) brenk::spawnFor(self.data(), self->controller().deleteFile(file), [] {}, [](std::exception_ptr) {});
    };
  }
  const std::shared_ptr<brenk::AssessmentFile> selected = state_.selectedFile;
  if (!selected) {
    fileList_->setInputs({QStringLiteral("Files"), files, std::nullopt, selectFile, download, remove});
    viewerPane_->setCurrentWidget(fileList_);
    navigatorPane_->setCurrentIndex(0);
    return;
  }
  // Captured by value in the report callbacks, so a count or name list that arrives after a switch
  // is still credited to the file it came from.
  const QString fileId = selected->id;
  const FileViewerInputs viewerInputs = FileViewerInputs::assessmentFile(
      assessmentId_, *selected, state_.selectedPage,
      // A viewer reports the page it opens on, possibly while it is being made: only a page
      // other than the selected one is a choice.
      [self](int page) {
        if (self && page != self->state_.selectedPage) self->controller().selectPage(page);
      },
      [self, fileId](int count) {
        if (self && self->estimation_) self->estimation_->handleTotalPagesChanged(fileId, count);
      },
      [self, fileId](const QStringList& names) {
        if (self && self->estimation_) self->estimation_->handleSheetNamesChanged(fileId, names);
      },
      [self, selected] {
        if (self) self->controller().openMeasurement(selected);
      });
  if (!viewer_) {
    viewer_ = new FileViewer(*container_, viewerInputs, viewerPane_);
    viewerPane_->addWidget(viewer_);
  } else {
    viewer_->setInputs(viewerInputs);
  }
  viewerPane_->setCurrentWidget(viewer_);
  PageNavigatorInputs navigatorInputs;
  navigatorInputs.currentFile = *selected;
  navigatorInputs.files = files;
  navigatorInputs.selectedPage = state_.selectedPage;
  navigatorInputs.onPageSelected = [self](int page) {
    if (self) self->controller().selectPage(page);
  };
  navigatorInputs.onFileSelected = selectFile;
  navigatorInputs.onDeleteFile = remove;
  navigatorInputs.onDownloadFile = download;
  // pageCount_ and sheetNames_ describe the file recorded by the estimation view. If that is still
  // file A with 12 pages while B is selected, B gets its own stored total, or 1 if it has none,
  // and no sheet names.
  const bool sameFile = estimation_->pageState().recordedFileId() == std::optional<QString>(fileId);
  navigatorInputs.totalPages = sameFile ? pageCount_ : int(selected->totalPages.value_or(1));
  if (sameFile && !sheetNames_.isEmpty()) navigatorInputs.sheetNames = sheetNames_;
  if (!navigator_) {
    navigator_ = new PageNavigator(std::move(navigatorInputs), navigatorPane_);
    navigatorPane_->addWidget(navigator_);
  } else {
    navigator_->setInputs(std::move(navigatorInputs));
  }
  navigatorPane_->setCurrentWidget(navigator_);
}

}  // namespace kestrova
