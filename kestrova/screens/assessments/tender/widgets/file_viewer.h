#pragma once

#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <functional>

#include "brenk_common/models/assessment_file.h"
#include "brenk_common/providers/provider_container.h"
#include "kestrova/screens/files/file_viewer_item.h"
#include "kestrova/services/utils/app_utils.h"

class QVBoxLayout;

namespace kestrova {

enum class FileViewerMarkdownMode { preview, editable };

struct FileViewerInputs {
  QString assessmentId;
  FileViewerItem item;
  int selectedPage = 0;  // the PDF page or the spreadsheet's sheet, from 0
  std::function<void(int)> onPageChanged;
  std::function<void(int)> onTotalPagesChanged;
  std::function<void(const QStringList&)> onSheetNamesChanged;
  std::function<void()> onDownload;         // audio and unsupported files
  std::function<void()> onOpenMeasurement;  // images
  FileViewerMarkdownMode markdownMode = FileViewerMarkdownMode::preview;

  // The inputs for a file of an assessment: Markdown read-only, no download action.
  static FileViewerInputs assessmentFile(QString assessmentId, const brenk::AssessmentFile& file, int selectedPage,
                                         std::function<void(int)> onPageChanged,
                                         std::function<void(int)> onTotalPagesChanged,
                                         std::function<void(const QStringList&)> onSheetNamesChanged,
                                         std::function<void()> onOpenMeasurement);
};

// Shows one file in the viewer for its type. The type is found once per item id (the stored
// object's content type, else its key's extension, else the name's); new inputs for the same id
// keep it and reach the type viewer at once, without loading the file again.
class FileViewer final : public QWidget {
  Q_OBJECT

 public:
  FileViewer(brenk::ProviderContainer& container, FileViewerInputs inputs, QWidget* parent = nullptr);

  void setInputs(FileViewerInputs inputs);
  const FileViewerInputs& inputs() const { return inputs_; }
  SupportedFileType fileType() const { return fileType_; }
  // The type viewer shown (or the error view that stands in its place).
  QWidget* content() const { return content_; }

  static SupportedFileType detectFileType(const FileViewerItem& item);

 private:
  void buildViewer();
  void updateViewer();
  QWidget* makeViewer();
  QWidget* makePdfViewer();

  brenk::ProviderContainer* container_;
  FileViewerInputs inputs_;
  SupportedFileType fileType_ = SupportedFileType::unsupported;
  bool markdownEditable_ = false;
  QVBoxLayout* layout_;
  QPointer<QWidget> content_;
};

}  // namespace kestrova
