#pragma once

#include <QWidget>
#include <optional>

#include "brenk_common/models/assessment_file.h"
#include "brenk_common/providers/provider_container.h"
#include "kestrova/services/api/msg_preview_api.h"
#include "kestrova/services/utils/app_utils.h"
#include "brenk_common/widgets/viewer_load.h"
#include "kestrova/screens/assessments/tender/widgets/viewers/viewer_pages.h"

namespace kestrova {

class WebPictureFetcher;

// The size of an attachment in multiples of 1,024 ("1023 B", "1.0 KB", ...); empty for 0 or less.
QString msgAttachmentSizeText(qint64 bytes);
// An attachment's type: by the extension of its name when that is known, else by its content type.
SupportedFileType msgAttachmentType(const MsgAttachment& attachment);

// An e-mail message file of an assessment, shown from the service's preview of it: the subject
// and header rows, the body (Markdown or plain text) and the list of attachments. The preview is
// asked for again on every load; one overtaken by another file ends without effect.
class MsgFileViewer final : public QWidget {
  Q_OBJECT

 public:
  enum class Shown { loading, error, preview, nothing };

  MsgFileViewer(brenk::ProviderContainer& container, QString assessmentId, brenk::AssessmentFile file,
                QWidget* parent = nullptr);
  // Another file id loads again; another assessment id alone does not.
  void setInputs(QString assessmentId, brenk::AssessmentFile file);
  void retry();

  Shown shown() const { return shown_; }
  std::optional<QString> errorText() const { return load_.error(); }
  const std::optional<MsgPreview>& preview() const { return preview_; }
  FileViewerToolbar* toolbar() const { return pages_.toolbar(); }
  brenk::ViewerErrorState* errorView() const { return pages_.errorState(); }
  // The shown preview's page (null until one is shown).
  QWidget* previewPage() const { return previewPage_; }

 signals:
  void loadFinished();

 private:
  void load();
  void refresh();
  void buildPreviewPage();

  brenk::ProviderContainer* container_;
  QString assessmentId_;
  brenk::AssessmentFile file_;
  std::optional<MsgPreview> preview_;
  Shown shown_ = Shown::loading;

  brenk::ViewerLoad load_;
  ViewerPages pages_;
  QWidget* nothingPage_;
  QWidget* previewPage_ = nullptr;
  WebPictureFetcher* fetcher_;
};

}  // namespace kestrova
