/*
 * Lays out a toolbar above a page stack inside a viewer and switches between the pages. The public
 * constructors share a private one that makes the toolbar and the loading page, then each adds its
 * own kind of error page. The widgets belong to the viewer through Qt's parent links, not to this
 * object.
 */
#include "kestrova/screens/assessments/tender/widgets/viewers/viewer_pages.h"

#include <QLabel>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "kestrova/screens/assessments/tender/widgets/viewers/file_viewer_toolbar.h"
#include "brenk_common/widgets/viewer_states.h"

namespace kestrova {

ViewerPages::ViewerPages(QWidget* viewer, const QString& loadingText) {
  auto* column = new QVBoxLayout(viewer);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  toolbar_ = new FileViewerToolbar({}, viewer);
  column->addWidget(toolbar_);
  stack_ = new QStackedWidget(viewer);
  column->addWidget(stack_, 1);
  loadingPage_ = brenk::makeLoadingState(loadingText, stack_);
  // The first page added to a QStackedWidget becomes the current one, so loading shows from the
  // start.
  stack_->addWidget(loadingPage_);
}

ViewerPages::ViewerPages(QWidget* viewer, const QString& loadingText, std::function<void()> retry)
    : ViewerPages(viewer, loadingText) {
  auto* state = new brenk::ViewerErrorState(std::move(retry), stack_);
  addErrorPage(state, [state](const QString& text) { state->setText(text); });
}

ViewerPages::ViewerPages(QWidget* viewer, const QString& loadingText, QLabel* errorLabel) : ViewerPages(viewer, loadingText) {
  addErrorPage(errorLabel, [errorLabel](const QString& text) { errorLabel->setText(text); });
}

// The setter is stored along with the page because the two kinds of error page share no base class
// with a setText().
void ViewerPages::addErrorPage(QWidget* page, std::function<void(const QString&)> setText) {
  errorPage_ = page;
  setErrorText_ = std::move(setText);
  stack_->addWidget(errorPage_);
}

brenk::ViewerErrorState* ViewerPages::errorState() const { return qobject_cast<brenk::ViewerErrorState*>(errorPage_); }

void ViewerPages::add(std::initializer_list<QWidget*> pages) {
  for (QWidget* page : pages) stack_->addWidget(page);
}

void ViewerPages::show(QWidget* page) { stack_->setCurrentWidget(page); }

void ViewerPages::showLoadPage(const brenk::ViewerLoad& load) {
  if (load.loading()) {
    show(loadingPage_);
    return;
  }
  // Reached only through showLoadState(), which has already made sure that a load not under way
  // has an error to read.
  setErrorText_(*load.error());
  show(errorPage_);
}

}  // namespace kestrova
