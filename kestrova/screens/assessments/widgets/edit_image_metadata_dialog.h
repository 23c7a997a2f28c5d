#pragma once

#include <QDialog>
#include <QPointer>
#include <QStringList>
#include <functional>

#include "brenk_common/providers/provider_container.h"
#include "kestrova/screens/assessments/workspace_neighbour_views.h"

class QCompleter;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace kestrova {

// Edits a photo's name, description and location and saves them with one PATCH; the photo the
// service answered goes to `onSaved`. A failure keeps the dialog open with the input.
class EditImageMetadataDialog : public QDialog {
  Q_OBJECT
 public:
  EditImageMetadataDialog(brenk::ProviderContainer& container, ImagePtr image, std::function<void(ImagePtr)> onSaved,
                          QWidget* parent = nullptr);

  // The rooms offered for the location, in this order.
  static const QStringList& locationSuggestions();

  QLineEdit* nameField() const { return name_; }
  QLineEdit* locationField() const { return location_; }
  QPlainTextEdit* descriptionField() const { return description_; }
  QCompleter* locationCompleter() const { return completer_; }
  QPushButton* saveButton() const { return save_; }
  QLabel* nameError() const { return nameError_; }
  bool isSaving() const { return saving_; }

  void submit();

 signals:
  // A save has ended, saved or not (tests wait for it).
  void saveFinished();

 private:
  QCoro::Task<> save(brenk::Json body);
  void setSaving(bool saving);

  QPointer<brenk::ProviderContainer> container_;
  ImagePtr image_;
  std::function<void(ImagePtr)> onSaved_;
  QLineEdit* name_;
  QLabel* nameError_;
  QLineEdit* location_;
  QCompleter* completer_;
  QPlainTextEdit* description_;
  QPushButton* cancel_;
  QPushButton* save_;
  bool saving_ = false;
};

}  // namespace kestrova
