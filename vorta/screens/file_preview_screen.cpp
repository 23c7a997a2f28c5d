/*
 * Shows one file: an app bar with back, title and download above a body that holds the viewer for
 * the file's kind. The bar's button and the one on the unsupported page both lead to
 * downloadFile(), which drops requests it cannot serve and saves asynchronously. downloading_ is
 * changed through setDownloading, which keeps the flag, the bar and the body in step; each end of
 * a download has to pass through it.
 */
#include "vorta/screens/file_preview_screen.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "brenk_common/error/errors.h"
#include "brenk_common/logging/logging.h"
#include "brenk_common/theme/theme_data.h"
#include "brenk_common/utils/spawn_for.h"
#include "brenk_common/widgets/elided_label.h"
#include "brenk_common/widgets/progress_ring.h"
#include "brenk_common/widgets/theme_scope.h"
#include "vorta/screens/file_preview/docx_preview.h"
#include "vorta/screens/file_preview/image_preview.h"
#include "vorta/screens/file_preview/markdown_preview.h"
#include "vorta/screens/file_preview/pdf_preview.h"
#include "vorta/screens/file_preview/spreadsheet_preview.h"
#include "vorta/screens/file_preview/unsupported_preview.h"
#include "vorta/services/attachment_file_service.h"
#include "vorta/utils/file_preview_kind.h"
#include "vorta/widgets/snack_bar_host.h"
#include "vorta/widgets/task_view_parts.h"

namespace vorta {

namespace {
constexpr char16_t kPreviewBackGlyph = 0xE5C4;
constexpr char16_t kPreviewDownloadGlyph = 0xE2C4;
}  // namespace

// The kind is settled once from the item and decides which single viewer is created. The download
// function goes to the unsupported page; the other viewers do not receive it.
FilePreviewBody::FilePreviewBody(const FilePreviewItem& item, std::function<void()> download, QWidget* parent)
    : QWidget(parent), kind_(previewKind(item)) {
  setObjectName(QStringLiteral("file_preview_body"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  // There is no default case, so a new VortaFileType value needs its own case here to get a
  // viewer.
  switch (kind_) {
    case VortaFileType::pdf:
      viewer_ = new PdfPreview(item, this);
      break;
    case VortaFileType::image:
      viewer_ = new ImagePreview(item, this);
      break;
    case VortaFileType::markdown:
      viewer_ = new MarkdownPreview(item, this);
      break;
    case VortaFileType::document:
      viewer_ = new DocxPreview(item, this);
      break;
    case VortaFileType::spreadsheet:
      viewer_ = new SpreadsheetPreview(item, this);
      break;
    // Audio has no player here and shares the download page. kind_ is passed on, so the page can
    // still show the icon of the real kind.
    case VortaFileType::audio:
    case VortaFileType::unsupported:
      unsupported_ = new UnsupportedPreview(item, kind_, std::move(download), this);
      viewer_ = unsupported_;
      break;
  }
  column->addWidget(viewer_);
}

void FilePreviewBody::setDownloading(bool downloading) {
  // The other viewers have no download button of their own, so for them the call does nothing.
  if (unsupported_) unsupported_->setDownloading(downloading);
}

FilePreviewScreen::FilePreviewScreen(brenk::ScreenNavigation navigation, FilePreviewItem item, QWidget* parent)
    : QWidget(parent), navigation_(std::move(navigation)), item_(std::move(item)) {
  setObjectName(QStringLiteral("file_preview_screen"));
  const brenk::ThemeData& theme = brenk::themeFor(this);
  const brenk::ColorScheme& scheme = theme.colorScheme;
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  auto* bar = new QWidget(this);
  bar->setObjectName(QStringLiteral("file_preview_app_bar"));
  auto* row = new QHBoxLayout(bar);
  row->setContentsMargins(4, 4, 8, 4);
  row->setSpacing(4);
  QToolButton* back = taskIconButton(kPreviewBackGlyph, scheme.onSurface, 22, QStringLiteral("Back"), QStringLiteral("file_preview_back"), bar);
  connect(back, &QToolButton::clicked, this, [this] {
    // A missing canPop counts as permission, while a missing pop leaves the button without effect.
    if (navigation_.pop && (!navigation_.canPop || navigation_.canPop())) navigation_.pop();
  });
  row->addWidget(back);
  auto* title = new brenk::ElidedLabel(item_.name, bar);
  title->setObjectName(QStringLiteral("file_preview_title"));
  title->setFont(theme.textTheme.titleLarge.toFont(font()));
  row->addWidget(title, 1);
  downloadFace_ = new QStackedWidget(bar);
  downloadFace_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  download_ = taskIconButton(kPreviewDownloadGlyph, scheme.onSurface, 22, QStringLiteral("Download"), QStringLiteral("file_preview_download"), downloadFace_);
  connect(download_, &QToolButton::clicked, this, [this] { downloadFile(); });
  downloadFace_->addWidget(download_);
  auto* busy = new QWidget(downloadFace_);
  auto* busyRow = new QVBoxLayout(busy);
  busyRow->setContentsMargins(0, 0, 0, 0);
  busyRow->addWidget(new brenk::ProgressRing(18, 2, scheme.primary, busy), 0, Qt::AlignCenter);
  downloadFace_->addWidget(busy);
  row->addWidget(downloadFace_);
  column->addWidget(bar);

  // The body gets item_, because the parameter was moved from in the initializer list.
  body_ = new FilePreviewBody(item_, [this] { downloadFile(); }, this);
  column->addWidget(body_, 1);
  // Sets the first state of the buttons. It must follow the creation of body_, to which it
  // forwards the flag.
  setDownloading(false);
}

void FilePreviewScreen::setDownloading(bool downloading) {
  downloading_ = downloading;
  downloadFace_->setCurrentIndex(downloading ? 1 : 0);
  // Without a stored object there is nothing to save, so the button stays disabled even when no
  // download runs.
  download_->setEnabled(item_.s3Object && !downloading);
  body_->setDownloading(downloading);
}

void FilePreviewScreen::downloadFile() {
  // Needed although the bar's button is disabled in these cases: the unsupported page's button
  // stays enabled for an item without a stored object.
  if (!item_.s3Object || downloading_) return;
  // Set before the save starts, so that a further request returns at the check above.
  setDownloading(true);
  const QString name = item_.name;
  brenk::spawnFor(
      this, saveS3ObjectWithDialog(item_.s3Object, name),
      [this, name](std::optional<QString> path) {
        // Without a path no file is announced as saved, but the busy state still ends.
        if (path) showSuccessToast(this, QStringLiteral("Saved ") + name);
        setDownloading(false);
      },
      [this](std::exception_ptr failure) {
        const QString error = brenk::errorText(failure);
        brenk::logError(QStringLiteral("File preview download failed: ") + error);
        showErrorToast(this, QStringLiteral("Save failed: ") + error);
        // The failure path must clear the flag as well; otherwise the check at the top would
        // refuse every later download on this screen.
        setDownloading(false);
      });
}

}  // namespace vorta
