/*
 * Puts one file in a viewer under a bar with back, title and download. Page changes go round a
 * loop: the viewer reports a page, the screen records it in page_ and hands the viewer its inputs
 * back with that page selected. The bar's button and the viewer's onDownload both lead to
 * download(), which shows a toast only on failure.
 */
#include "kestrova/screens/files/file_preview_screen.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

#include "brenk_common/error/errors.h"
#include "brenk_common/utils/spawn.h"
#include "brenk_common/widgets/icon_font.h"
#include "brenk_common/widgets/theme_manager.h"
#include "kestrova/core/router/app_router.h"
#include "kestrova/screens/assessments/tender/widgets/file_viewer.h"
#include "kestrova/screens/files/files_operations.h"
#include "kestrova/screens/files/widgets/file_tile_presentation.h"
#include "kestrova/services/files/files_library_rules.h"
#include "kestrova/widgets/toast.h"

namespace kestrova {

FilePreviewScreen::FilePreviewScreen(brenk::ProviderContainer& container, FileViewerItem item, QString assessmentId,
                                     QWidget* parent)
    : QWidget(parent), container_(&container), item_(std::move(item)), assessmentId_(std::move(assessmentId)) {
  setObjectName(QStringLiteral("filePreviewScreen"));
  const auto& scheme = brenk::currentTheme().colorScheme;
  // A QWidget subclass paints its style sheet background only with this attribute; the id selector
  // keeps the colour off the child widgets.
  setAttribute(Qt::WA_StyledBackground);
  setStyleSheet(QStringLiteral("QWidget#filePreviewScreen { background: %1; }").arg(scheme.surface.name()));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  auto* bar = new QWidget(this);
  bar->setObjectName(QStringLiteral("filePreviewBar"));
  auto* row = new QHBoxLayout(bar);
  row->setContentsMargins(8, 6, 8, 6);
  auto* back = new QToolButton(bar);
  back->setObjectName(QStringLiteral("filePreviewBack"));
  back->setToolTip(QStringLiteral("Back"));
  back->setAutoRaise(true);
  back->setIcon(brenk::iconFontIcon(brenk::IconGlyph::arrowBack, scheme.onSurface, 22));
  connect(back, &QToolButton::clicked, this, [this] {
    const std::shared_ptr<AppRouter> router = container_->read(authRouterProvider);
    if (router && router->canPop()) router->pop();
  });
  row->addWidget(back);
  title_ = new QLabel(item_.name && !item_.name->isEmpty() ? *item_.name : QStringLiteral("File preview"), bar);
  title_->setObjectName(QStringLiteral("filePreviewTitle"));
  QFont font = title_->font();
  font.setPixelSize(18);
  font.setWeight(QFont::DemiBold);
  title_->setFont(font);
  // Ignored discards the label's size hint, so a long file name is cut off instead of forcing the
  // bar wider.
  title_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  row->addWidget(title_, 1);
  download_ = new QToolButton(bar);
  download_->setObjectName(QStringLiteral("filePreviewDownload"));
  download_->setToolTip(QStringLiteral("Download"));
  download_->setAutoRaise(true);
  download_->setIcon(brenk::iconFontIcon(FilesGlyph::download, scheme.onSurface, 22));
  download_->setEnabled(bool(item_.s3Object));
  connect(download_, &QToolButton::clicked, this, &FilePreviewScreen::download);
  row->addWidget(download_);
  column->addWidget(bar);

  FileViewerInputs inputs;
  inputs.assessmentId = assessmentId_;
  inputs.item = item_;
  inputs.selectedPage = 0;
  inputs.markdownMode = FileViewerMarkdownMode::editable;
  inputs.onDownload = [this] { download(); };
  inputs.onPageChanged = [this](int page) {
    // Stops an echo: a move from page 0 to 2 stores 2 and pushes new inputs, and if the viewer
    // then reports 2 again, nothing more happens.
    if (page == page_) return;
    page_ = page;
    // Starting from the viewer's current inputs carries over its callbacks and markdown mode.
    FileViewerInputs next = viewer_->inputs();
    next.selectedPage = page;
    viewer_->setInputs(std::move(next));
  };
  viewer_ = new FileViewer(container, std::move(inputs), this);
  column->addWidget(viewer_, 1);
}

QString FilePreviewScreen::titleText() const { return title_->text(); }

void FilePreviewScreen::download() {
  // Repeats the button's enabling condition because the viewer's onDownload gets here without the
  // button.
  if (!item_.s3Object) return;
  const QString name = item_.name && !item_.name->isEmpty() ? *item_.name : fileNameFromKey(item_.s3Object->key);
  // The coroutine owns copies of the object and the name, so it can go on after the screen is
  // closed; self serves the error toast alone.
  brenk::spawn([](QPointer<FilePreviewScreen> self, brenk::S3Object object, QString name) -> QCoro::Task<> {
    try {
      co_await downloadThroughCache(object, name);
    } catch (const std::exception& error) {
      if (self && self->isVisible()) showErrorToast(self, QStringLiteral("Download failed: ") + brenk::errorText(error));
    }
  }(QPointer<FilePreviewScreen>(this), *item_.s3Object, name));
}

}  // namespace kestrova
