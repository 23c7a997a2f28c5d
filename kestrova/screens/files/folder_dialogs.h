#pragma once

#include <QCoroTask>
#include <QDialog>
#include <QStringList>
#include <optional>

class QLineEdit;
class QListWidget;

namespace kestrova {

// "New Folder": one field ("Folder name"); "Create" or Enter closes with the text trimmed.
class NewFolderDialog final : public QDialog {
  Q_OBJECT
 public:
  explicit NewFolderDialog(QWidget* parent = nullptr);
  QLineEdit* field() const { return field_; }
  std::optional<QString> result() const { return result_; }
  void submit();

 private:
  QLineEdit* field_;
  std::optional<QString> result_;
};

// "Upload File": the destination folder, typed or chosen from the current folders (filtered as
// typed); "Choose File" or Enter closes with the text trimmed when it is not empty.
class UploadFolderDialog final : public QDialog {
  Q_OBJECT
 public:
  UploadFolderDialog(QStringList folderPaths, QWidget* parent = nullptr);
  QLineEdit* field() const { return field_; }
  QStringList shownSuggestions() const;
  void chooseSuggestion(int row);
  std::optional<QString> result() const { return result_; }
  void submit();

 private:
  void onTextChanged(const QString& text);

  QStringList paths_;
  QLineEdit* field_;
  QListWidget* suggestions_;
  std::optional<QString> result_;
};

// Opens the dialog over `context`'s window and gives its result once it closes.
QCoro::Task<std::optional<QString>> askNewFolderName(QWidget* context);
QCoro::Task<std::optional<QString>> askUploadFolder(QWidget* context, QStringList folderPaths);

}  // namespace kestrova
