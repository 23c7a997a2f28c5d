/*
 * Picks the viewer widget that suits a file's type and keeps it in step with the inputs its host
 * passes in. The constructor detects the type and builds the viewer; afterwards setInputs() either
 * hands the new inputs to the viewer in place through updateViewer() or replaces it through
 * buildViewer(). The viewers' callbacks look into `inputs_` when they fire, so `inputs_` has to be
 * set before a viewer is built or updated. A failure while building puts an error view in the
 * viewer's place, and that view is replaced, not updated, by the next inputs.
 */
#include "kestrova/screens/assessments/tender/widgets/file_viewer.h"

#include <QVBoxLayout>

#include "brenk_common/error/errors.h"
#include "brenk_common/models/s3_object.h"
#include "brenk_common/widgets/theme_manager.h"
#include "kestrova/screens/assessments/measurement/document_viewer.h"
#include "kestrova/screens/assessments/tender/widgets/viewers/audio_file_viewer.h"
#include "kestrova/screens/assessments/tender/widgets/viewers/docx_file_viewer.h"
#include "kestrova/screens/assessments/tender/widgets/viewers/file_type_presentation.h"
#include "kestrova/screens/assessments/tender/widgets/viewers/file_viewer_toolbar.h"
#include "kestrova/screens/assessments/tender/widgets/viewers/image_file_viewer.h"
#include "kestrova/screens/assessments/tender/widgets/viewers/markdown_file_viewer.h"
#include "kestrova/screens/assessments/tender/widgets/viewers/msg_file_viewer.h"
#include "kestrova/screens/assessments/tender/widgets/viewers/spreadsheet_viewer.h"
#include "kestrova/screens/assessments/tender/widgets/viewers/unsupported_file_viewer.h"
#include "brenk_common/widgets/viewer_states.h"

namespace kestrova {


// `onDownload` stays empty, so makeViewer() passes audio and unsupported files a null action. The
// other callbacks may be empty too; they are tested before each call.
FileViewerInputs FileViewerInputs::assessmentFile(QString assessmentId, const brenk::AssessmentFile& file,
                                                  int selectedPage, std::function<void(int)> onPageChanged,
                                                  std::function<void(int)> onTotalPagesChanged,
                                                  std::function<void(const QStringList&)> onSheetNamesChanged,
                                                  std::function<void()> onOpenMeasurement) {
  FileViewerInputs inputs;
  inputs.assessmentId = std::move(assessmentId);
  inputs.item = FileViewerItem::fromAssessmentFile(file);
  inputs.selectedPage = selectedPage;
  inputs.onPageChanged = std::move(onPageChanged);
  inputs.onTotalPagesChanged = std::move(onTotalPagesChanged);
  inputs.onSheetNamesChanged = std::move(onSheetNamesChanged);
  inputs.onOpenMeasurement = std::move(onOpenMeasurement);
  inputs.markdownMode = FileViewerMarkdownMode::preview;
  return inputs;
}

FileViewer::FileViewer(brenk::ProviderContainer& container, FileViewerInputs inputs, QWidget* parent)
    : QWidget(parent), container_(&container), inputs_(std::move(inputs)) {
  setObjectName(QStringLiteral("fileViewer"));
  layout_ = new QVBoxLayout(this);
  layout_->setContentsMargins(0, 0, 0, 0);
  // Has to come before buildViewer(), since makeViewer() chooses by `fileType_`.
  fileType_ = detectFileType(inputs_.item);
  buildViewer();
}

// The content type and the key come from the stored object; for an item without one both stay
// empty and the name alone decides.
SupportedFileType FileViewer::detectFileType(const FileViewerItem& item) {
  std::optional<QString> contentType;
  std::optional<QString> key;
  if (item.s3Object) {
    contentType = item.s3Object->contentType;
    key = item.s3Object->key;
  }
  return FileTypeUtils::detect(item.name, contentType, key);
}

void FileViewer::setInputs(FileViewerInputs inputs) {
  // Both comparisons need the old inputs, so they are made before the move below overwrites them.
  const bool otherItem = inputs.item.id != inputs_.item.id;
  const bool otherMode = inputs.markdownMode != inputs_.markdownMode;
  inputs_ = std::move(inputs);
  if (!otherItem && !otherMode) return updateViewer();
  // Another mode for the same item keeps the type already found.
  const SupportedFileType type = otherItem ? detectFileType(inputs_.item) : fileType_;
  // Another item of the same type can stay in the same viewer: going from one image to the next
  // reuses the ImageFileViewer. A change of mode builds anew, because editable and read-only
  // Markdown use different classes. A negative kind marks the error view, which cannot take new
  // inputs.
  if (type == fileType_ && !otherMode && content_ && content_->property("fileViewerKind").toInt() >= 0) {
    fileType_ = type;
    return updateViewer();
  }
  fileType_ = type;
  buildViewer();
}

// The old viewer may be the one whose signal led here, so it is hidden at once and deleted later
// from the event loop. Until then it is still in the layout, where a hidden widget takes no room.
void FileViewer::buildViewer() {
  if (content_) {
    content_->hide();
    content_->deleteLater();
  }
  content_ = makeViewer();
  layout_->addWidget(content_);
}

QWidget* FileViewer::makeViewer() {
  // Callbacks go through the current inputs, so a host's new callback reaches the type viewer.
  auto totalPages = [this](int count) {
    if (inputs_.onTotalPagesChanged) inputs_.onTotalPagesChanged(count);
  };
  auto sheetNames = [this](const QStringList& names) {
    if (inputs_.onSheetNamesChanged) inputs_.onSheetNamesChanged(names);
  };
  auto download = [this] {
    if (inputs_.onDownload) inputs_.onDownload();
  };
  auto measure = [this] {
    if (inputs_.onOpenMeasurement) inputs_.onOpenMeasurement();
  };
  QWidget* viewer = nullptr;
  markdownEditable_ = inputs_.markdownMode == FileViewerMarkdownMode::editable;
  try {
    // `viewer` is used right after the switch without a null test, so each type needs a case that
    // sets it.
    switch (fileType_) {
      case SupportedFileType::pdf:
        viewer = makePdfViewer();
        break;
      case SupportedFileType::xlsx:
      case SupportedFileType::xls:
      case SupportedFileType::csv:
        viewer = new SpreadsheetViewer(inputs_.item.requireAssessmentFile(), inputs_.selectedPage, totalPages, sheetNames,
                                       brenk::documents::SpreadsheetReaders::defaults(), this);
        break;
      case SupportedFileType::docx:
      case SupportedFileType::doc:
        viewer = new DocxFileViewer(inputs_.item.requireAssessmentFile(), this);
        break;
      case SupportedFileType::image:
        // Whether there is an action is settled when the viewer is built, so the viewer can tell
        // that none is offered; which function then runs is looked up at the time of the call.
        viewer = new ImageFileViewer(inputs_.item, inputs_.onOpenMeasurement ? std::function<void()>(measure) : nullptr,
                                     this);
        break;
      case SupportedFileType::audio:
        viewer = new AudioFileViewer(inputs_.item, inputs_.onDownload ? std::function<void()>(download) : nullptr, this);
        break;
      case SupportedFileType::markdown:
        // The read-only viewer needs an assessment file and ends in the error view without one;
        // the editable viewer gets the item itself.
        if (markdownEditable_) viewer = new EditableMarkdownFileViewer(inputs_.item, this);
        else viewer = new MarkdownFileViewer(*container_, inputs_.item.requireAssessmentFile(), this);
        break;
      case SupportedFileType::msg:
        viewer = new MsgFileViewer(*container_, inputs_.assessmentId, inputs_.item.requireAssessmentFile(), this);
        break;
      case SupportedFileType::unsupported:
        viewer = new UnsupportedFileViewer(inputs_.item, inputs_.onDownload ? std::function<void()>(download) : nullptr,
                                           this);
        break;
    }
    viewer->setProperty("fileViewerKind", int(fileType_));
  } catch (const std::exception& failure) {
    // An item without the file a viewer needs shows the error in the viewer's place.
    auto* error = new brenk::ViewerErrorState(nullptr, this);
    error->setObjectName(QStringLiteral("fileViewerError"));
    // The program's own errors carry a message for the user; other exceptions get their text from
    // errorText().
    const auto* own = dynamic_cast<const brenk::Error*>(&failure);
    error->setText(own ? own->message() : brenk::errorText(failure));
    // setInputs() reads this mark and builds a new viewer instead of updating this one.
    error->setProperty("fileViewerKind", -1);
    viewer = error;
  }
  return viewer;
}

QWidget* FileViewer::makePdfViewer() {
  auto* pdf = new DocumentViewer(*container_, inputs_.assessmentId, inputs_.item.requireAssessmentFile(),
                                 inputs_.selectedPage,
                                 [this](int page) {
                                   if (inputs_.onPageChanged) inputs_.onPageChanged(page);
                                 },
                                 std::nullopt, this);
  // The page count is known only once the document is open, so it is reported from the signal.
  // `pdf` is the sender and thus alive whenever the lambda runs.
  connect(pdf, &DocumentViewer::documentOpened, this, [this, pdf] {
    if (inputs_.onTotalPagesChanged) inputs_.onTotalPagesChanged(pdf->pageCount());
  });
  return pdf;
}

void FileViewer::updateViewer() {
  // `content_` is a QPointer and turns null if the viewer was deleted elsewhere.
  if (!content_) return buildViewer();
  try {
    if (auto* pdf = qobject_cast<DocumentViewer*>(content_)) {
      // Another file needs its own document; the same file only moves to the page asked for.
      if (pdf->file().id != inputs_.item.requireAssessmentFile().id) return buildViewer();
      // The viewer is told the page even when it has not changed, for example when just a callback
      // was replaced.
      pdf->goToPage(inputs_.selectedPage);
    } else if (auto* sheet = qobject_cast<SpreadsheetViewer*>(content_)) {
      sheet->setInputs(inputs_.item.requireAssessmentFile(), inputs_.selectedPage);
    } else if (auto* docx = qobject_cast<DocxFileViewer*>(content_)) {
      docx->setFile(inputs_.item.requireAssessmentFile());
    } else if (auto* markdown = qobject_cast<MarkdownFileViewer*>(content_)) {
      markdown->setFile(inputs_.item.requireAssessmentFile());
    } else if (auto* editable = qobject_cast<EditableMarkdownFileViewer*>(content_)) {
      editable->setItem(inputs_.item);
    } else if (auto* msg = qobject_cast<MsgFileViewer*>(content_)) {
      msg->setInputs(inputs_.assessmentId, inputs_.item.requireAssessmentFile());
    } else if (auto* image = qobject_cast<ImageFileViewer*>(content_)) {
      image->setItem(inputs_.item);
    } else if (auto* audio = qobject_cast<AudioFileViewer*>(content_)) {
      audio->setItem(inputs_.item);
    } else {
      // Reached by the unsupported viewer and the error view, which have no branch above; building
      // again also gives an item that failed before another try.
      buildViewer();
    }
  } catch (const std::exception&) {
    // An item that lacks its assessment file throws above. makeViewer() meets the same failure,
    // catches it and shows the error view, so the old file does not stay on screen.
    buildViewer();
  }
}

}  // namespace kestrova
