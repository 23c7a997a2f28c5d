#pragma once

#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>

#include "brenk_common/models/assessment_file.h"
#include "brenk_common/models/line_item_citation.h"
#include "brenk_common/providers/provider_container.h"
#include "kestrova/services/providers/tender_assessment_state.h"

class QStackedWidget;

namespace kestrova {

class FileListPanel;
class FileViewer;
class PageNavigator;
class TenderAssessmentController;
namespace lineitems {
class EstimationTab;
}

// What the Measure tab hands to its host: downloads and taps on a line item's citation.
struct TenderMeasureHandlers {
  std::function<void(const brenk::AssessmentFile&)> onDownloadFile;
  std::function<void(const brenk::LineItemCitation&)> onCitationTap;
};

// The document workspace's Measure tab: the page navigator beside the selected file's viewer
// and the line items, or the list of files while none is open. Page, file and delete choices go
// to the workspace's controller; downloads and citations to the host's handlers.
class TenderMeasureTab final : public QWidget {
  Q_OBJECT

 public:
  TenderMeasureTab(brenk::ProviderContainer& container, QString assessmentId, TenderMeasureHandlers handlers,
                   QWidget* parent = nullptr);

  void render(const TenderAssessmentState& state, bool canEdit);

  lineitems::EstimationTab* estimationTab() const { return estimation_; }
  PageNavigator* navigator() const { return navigator_; }
  FileViewer* fileViewer() const { return viewer_; }
  FileListPanel* fileList() const { return fileList_; }
  bool showsFileList() const;

 private:
  TenderAssessmentController& controller();
  void build(bool readOnly);
  void applyState();

  QPointer<brenk::ProviderContainer> container_;
  QString assessmentId_;
  TenderMeasureHandlers handlers_;
  TenderAssessmentState state_;
  bool canEdit_ = false;
  lineitems::EstimationTab* estimation_ = nullptr;
  QStackedWidget* navigatorPane_ = nullptr;
  QStackedWidget* viewerPane_ = nullptr;
  PageNavigator* navigator_ = nullptr;
  FileViewer* viewer_ = nullptr;
  FileListPanel* fileList_ = nullptr;
  int pageCount_ = 1;
  QStringList sheetNames_;
};

}  // namespace kestrova
