#pragma once

#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

#include "vorta/models/file_preview_item.h"
#include "vorta/models/vorta_file_type.h"
#include "vorta/screens/file_preview/preview_toolbar.h"

class QStackedWidget;

namespace brenk {
class ViewerErrorState;
}

namespace vorta {

// The body every file viewer shares: its toolbar over one page at a time: a centred progress
// ring while loading, the error view (icon, message, "Retry") or the viewer's content.
class PreviewFrame {
 public:
  enum class Page { loading, error, content };

  PreviewFrame(QWidget* viewer, const FilePreviewItem& item, VortaFileType kind, std::optional<QString> badge,
               std::function<void()> retry);

  PreviewToolbar* toolbar() const { return toolbar_; }
  // Adds the content page (shown by showContent).
  void setContent(QWidget* content);
  void showLoading();
  void showError(const QString& message);
  void showContent();

  Page page() const { return page_; }
  // The error message shown, empty when none.
  QString errorText() const;
  brenk::ViewerErrorState* errorView() const { return error_; }

 private:
  PreviewToolbar* toolbar_;
  QStackedWidget* stack_;
  QWidget* loading_;
  brenk::ViewerErrorState* error_;
  QWidget* content_ = nullptr;
  Page page_ = Page::loading;
};

}  // namespace vorta
