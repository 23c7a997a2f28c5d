#pragma once

#include <QWidget>

#include "brenk_common/providers/provider_container.h"
#include "kestrova/services/providers/user_files_providers.h"

class QComboBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace kestrova {

class ViewModeToggle;

// The library's toolbar: the path search bar (Back, breadcrumb, search field), the sort controls
// and the actions. Its form follows its own width: below 600 the mobile form (icons only), below
// 1100 the stacked form, else one row.
class FilesToolbar final : public QWidget {
  Q_OBJECT
 public:
  enum class Form { mobile, stacked, desktop };
  static Form formFor(int width);

  FilesToolbar(brenk::ProviderContainer& container, QString searchText, QWidget* parent = nullptr);

  // The open folder's path as stored, or none at the root.
  void setFolder(const std::optional<QString>& path);
  void setUploading(bool uploading);
  Form form() const { return form_; }

  QLineEdit* searchField() const { return search_; }
  QToolButton* backButton() const { return back_; }
  QToolButton* clearButton() const { return clear_; }
  QComboBox* sortField() const { return sortField_; }
  QToolButton* sortDirection() const { return sortDirection_; }
  QPushButton* newFolderButton() const { return newFolder_; }
  QPushButton* uploadButton() const { return upload_; }
  QToolButton* deleteFolderButton() const { return deleteFolder_; }
  QString breadcrumbText() const;

 signals:
  void backPressed();
  void searchEdited(const QString& text);
  void clearPressed();
  void newFolderPressed();
  void uploadPressed();
  void deleteFolderPressed();

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void applyForm(Form form);
  void restyle();
  void refreshSearchLook();
  void showSort();

  brenk::ProviderContainer* container_;
  Form form_ = Form::desktop;
  bool formApplied_ = false;
  std::optional<QString> folder_;
  QVBoxLayout* column_;
  QWidget* searchBar_;
  QWidget* searchBox_;
  QToolButton* back_;
  QLabel* leadIcon_;
  QLabel* crumbRoot_;
  QLabel* crumbFolder_;
  QLabel* inWord_;
  QLineEdit* search_;
  QToolButton* clear_;
  QHBoxLayout* searchRow_;
  QWidget* controls_;
  QHBoxLayout* controlsRow_;
  QComboBox* sortField_;
  QToolButton* sortDirection_;
  ViewModeToggle* toggle_;
  QPushButton* newFolder_;
  QPushButton* upload_;
  QToolButton* deleteFolder_;
  brenk::ProviderSubscription fieldSubscription_;
  brenk::ProviderSubscription directionSubscription_;
};

}  // namespace kestrova
