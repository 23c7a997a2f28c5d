#pragma once

#include <QStackedWidget>
#include <QString>
#include <functional>
#include <initializer_list>

#include "brenk_common/widgets/viewer_load.h"

class QLabel;

namespace brenk {
class ViewerErrorState;
}

namespace kestrova {

class FileViewerToolbar;

// The body most file viewers share: the file toolbar over a stack of pages that starts with the
// loading page and the error page; the viewer adds its own pages after them.
class ViewerPages {
 public:
  // The error page is a `brenk::ViewerErrorState`, with "Retry" when `retry` is given.
  ViewerPages(QWidget* viewer, const QString& loadingText, std::function<void()> retry);
  // The error page is the viewer's own label.
  ViewerPages(QWidget* viewer, const QString& loadingText, QLabel* errorLabel);

  FileViewerToolbar* toolbar() const { return toolbar_; }
  QStackedWidget* stack() const { return stack_; }
  // Null when the viewer has its own error label.
  brenk::ViewerErrorState* errorState() const;

  void add(std::initializer_list<QWidget*> pages);
  void show(QWidget* page);

  // Shows the loading page while `load` is under way and the error page once it failed, setting
  // `shown` to the viewer's `loading` or `error`; false when neither holds and a page of the
  // viewer's own is due.
  template <typename Shown>
  bool showLoadState(const brenk::ViewerLoad& load, Shown& shown) {
    if (!load.loading() && !load.error()) return false;
    shown = load.loading() ? Shown::loading : Shown::error;
    showLoadPage(load);
    return true;
  }

 private:
  ViewerPages(QWidget* viewer, const QString& loadingText);
  void addErrorPage(QWidget* page, std::function<void(const QString&)> setText);
  void showLoadPage(const brenk::ViewerLoad& load);

  FileViewerToolbar* toolbar_;
  QStackedWidget* stack_;
  QWidget* loadingPage_;
  QWidget* errorPage_ = nullptr;
  std::function<void(const QString&)> setErrorText_;
};

}  // namespace kestrova
