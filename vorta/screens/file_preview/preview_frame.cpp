/*
 * Puts a toolbar and a stack of pages into a viewer widget and switches the stack between loading,
 * error and content. The frame is no widget itself: what it builds belongs to the viewer, which
 * adds its own page later through setContent.
 */
#include "vorta/screens/file_preview/preview_frame.h"

#include <QStackedWidget>
#include <QVBoxLayout>

#include "brenk_common/theme/theme_data.h"
#include "brenk_common/widgets/progress_ring.h"
#include "brenk_common/widgets/theme_scope.h"
#include "brenk_common/widgets/viewer_states.h"

namespace vorta {

// The viewer must not have a layout yet, because the column created here becomes its layout.
PreviewFrame::PreviewFrame(QWidget* viewer, const FilePreviewItem& item, VortaFileType kind, std::optional<QString> badge,
                           std::function<void()> retry) {
  auto* column = new QVBoxLayout(viewer);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  toolbar_ = new PreviewToolbar(item, kind, std::move(badge), viewer);
  column->addWidget(toolbar_);
  stack_ = new QStackedWidget(viewer);
  column->addWidget(stack_, 1);
  loading_ = new QWidget(stack_);
  loading_->setObjectName(QStringLiteral("preview_loading"));
  auto* centre = new QVBoxLayout(loading_);
  centre->addWidget(new brenk::ProgressRing(36, 3.5, brenk::themeFor(viewer).colorScheme.primary, loading_), 0, Qt::AlignCenter);
  stack_->addWidget(loading_);
  error_ = new brenk::ViewerErrorState(std::move(retry), stack_);
  error_->setObjectName(QStringLiteral("preview_error"));
  stack_->addWidget(error_);
}

void PreviewFrame::setContent(QWidget* content) {
  content_ = content;
  stack_->addWidget(content);
}

void PreviewFrame::showLoading() {
  page_ = Page::loading;
  stack_->setCurrentWidget(loading_);
}

void PreviewFrame::showError(const QString& message) {
  page_ = Page::error;
  error_->setText(message);
  stack_->setCurrentWidget(error_);
}

void PreviewFrame::showContent() {
  page_ = Page::content;
  // Before setContent there is no page to raise, so the stack keeps its current one.
  if (content_) stack_->setCurrentWidget(content_);
}

// error_ keeps its last message after another page is raised, so page_ decides whether that text
// still counts.
QString PreviewFrame::errorText() const { return page_ == Page::error ? error_->text() : QString(); }

}  // namespace vorta
