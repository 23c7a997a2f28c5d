#pragma once

#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <memory>

#include "brenk_common/models/assessment_file.h"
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

// The document workspace's Measure tab: the page navigator beside the selected file's viewer
// and the line items, or the list of files while none is open. Page, file and delete choices go
// to the workspace's controller; downloads ask where to save.
class TenderMeasureTab final : public QWidget {
  Q_OBJECT

 public:
  TenderMeasureTab(brenk::ProviderContainer& container, QString assessmentId, QWidget* parent = nullptr);

  void render(const TenderAssessmentState& state, bool canEdit);
  // Saves the file's bytes where the user picks; a file without a stored object does nothing.
  void downloadFile(const brenk::AssessmentFile& file);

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
