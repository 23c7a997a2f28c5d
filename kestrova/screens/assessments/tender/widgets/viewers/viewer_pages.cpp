#include "kestrova/screens/assessments/tender/widgets/viewers/viewer_pages.h"

#include <QLabel>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "kestrova/screens/assessments/tender/widgets/viewers/file_viewer_toolbar.h"
#include "kestrova/screens/assessments/tender/widgets/viewers/viewer_states.h"

namespace kestrova {

ViewerPages::ViewerPages(QWidget* viewer, const QString& loadingText) {
  auto* column = new QVBoxLayout(viewer);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  toolbar_ = new FileViewerToolbar({}, viewer);
  column->addWidget(toolbar_);
  stack_ = new QStackedWidget(viewer);
  column->addWidget(stack_, 1);
  loadingPage_ = makeLoadingState(loadingText, stack_);
  stack_->addWidget(loadingPage_);
}

ViewerPages::ViewerPages(QWidget* viewer, const QString& loadingText, std::function<void()> retry)
    : ViewerPages(viewer, loadingText) {
  errorState_ = new ViewerErrorState(std::move(retry), stack_);
  stack_->addWidget(errorState_);
}

ViewerPages::ViewerPages(QWidget* viewer, const QString& loadingText, QLabel* errorLabel) : ViewerPages(viewer, loadingText) {
  errorLabel_ = errorLabel;
  stack_->addWidget(errorLabel_);
}

void ViewerPages::add(std::initializer_list<QWidget*> pages) {
  for (QWidget* page : pages) stack_->addWidget(page);
}

void ViewerPages::show(QWidget* page) { stack_->setCurrentWidget(page); }

void ViewerPages::showLoadPage(const ViewerLoad& load) {
  if (load.loading()) {
    stack_->setCurrentWidget(loadingPage_);
    return;
  }
  if (errorState_) {
    errorState_->setText(*load.error());
    stack_->setCurrentWidget(errorState_);
  } else {
    errorLabel_->setText(*load.error());
    stack_->setCurrentWidget(errorLabel_);
  }
}

}  // namespace kestrova
