#pragma once

#include <QStringList>
#include <QWidget>
#include <functional>

#include "kestrova/screens/assessments/widgets/upload_zone_parts.h"

class QLabel;
class QMimeData;
class QPushButton;

namespace kestrova {

// The local files of one desktop drop as paths, in the order the drop carries them. Addresses
// that are no local file are no dropped files.
QStringList droppedLocalFiles(const QMimeData* mime);

using DroppedFilesAction = std::function<void(QStringList paths)>;

// The compact "Upload more files" strip above the file grid: a dashed, tinted strip that opens
// the picker on a click. As a drop target of its own (`acceptsDrops`) it hands a drop's files to
// `onFilesDropped`, or opens the picker when there is none; an empty drop does nothing.
class FileUploadZone : public UploadDropTarget<QWidget> {
  Q_OBJECT

 public:
  FileUploadZone(std::function<void()> onUploadFiles, DroppedFilesAction onFilesDropped, bool acceptsDrops,
                 QWidget* parent = nullptr);

  QString title() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void handleDroppedFiles(const QStringList& paths);

  std::function<void()> onUploadFiles_;
  DroppedFilesAction onFilesDropped_;
  QLabel* title_;
};

// The large zone of the empty state: "Drag & drop files here" ("Drop files here" while a drag
// hovers) and "or click to browse". Every drop, an empty one too, goes to `onFilesDropped`.
class FileUploadDropZone : public UploadDropTarget<QWidget> {
  Q_OBJECT

 public:
  FileUploadDropZone(std::function<void()> onUploadFiles, DroppedFilesAction onFilesDropped,
                     QWidget* parent = nullptr);

  QString title() const;

 protected:
  void draggingChanged() override;
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  std::function<void()> onUploadFiles_;
  DroppedFilesAction onFilesDropped_;
  QLabel* title_;
};

// What fills the Overview tab while the assessment has no document: a card with the drop zone,
// the size note and, when adding from the library or a voice record is offered, "or" and those
// buttons.
class EmptyStateFileUploadWidget : public QWidget {
  Q_OBJECT

 public:
  EmptyStateFileUploadWidget(std::function<void()> onUploadFiles, DroppedFilesAction onFilesDropped,
                             std::function<void()> onAppendFromFiles, std::function<void()> onAppendFromRecords,
                             QWidget* parent = nullptr);

  FileUploadDropZone* dropZone() const { return dropZone_; }
  bool showsSeparator() const { return separatorShown_; }
  // The append buttons shown, in their order.
  QList<QPushButton*> appendButtons() const;

 private:
  FileUploadDropZone* dropZone_;
  bool separatorShown_ = false;
};

// An area that takes desktop drops for its content: while a drag hovers, a primary-tinted
// highlight lies in front of the content; a drop, also an empty one, goes to the handler. With
// no handler the area is no drop target.
class FileDropArea : public UploadDropTarget<QWidget> {
  Q_OBJECT

 public:
  explicit FileDropArea(QWidget* content, QWidget* parent = nullptr);

  void setDropHandler(DroppedFilesAction handler);
  QWidget* content() const { return content_; }

 protected:
  bool takesDrag(const QMimeData* mime) const override;
  void draggingChanged() override;
  void resizeEvent(QResizeEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  QWidget* content_;
  QWidget* highlight_;
  DroppedFilesAction handler_;
};

}  // namespace kestrova
