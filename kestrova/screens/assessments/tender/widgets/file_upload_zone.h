#pragma once

#include <QStringList>
#include <QWidget>
#include <functional>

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
class FileUploadZone : public QWidget {
  Q_OBJECT

 public:
  FileUploadZone(std::function<void()> onUploadFiles, DroppedFilesAction onFilesDropped, bool acceptsDrops,
                 QWidget* parent = nullptr);

  bool isDragging() const { return dragging_; }
  QString title() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dragLeaveEvent(QDragLeaveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void setDragging(bool dragging);
  void handleDroppedFiles(const QStringList& paths);

  std::function<void()> onUploadFiles_;
  DroppedFilesAction onFilesDropped_;
  bool dragging_ = false;
  QLabel* title_;
};

// The large zone of the empty state: "Drag & drop files here" ("Drop files here" while a drag
// hovers) and "or click to browse". Every drop, an empty one too, goes to `onFilesDropped`.
class FileUploadDropZone : public QWidget {
  Q_OBJECT

 public:
  FileUploadDropZone(std::function<void()> onUploadFiles, DroppedFilesAction onFilesDropped,
                     QWidget* parent = nullptr);

  bool isDragging() const { return dragging_; }
  QString title() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dragLeaveEvent(QDragLeaveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void setDragging(bool dragging);

  std::function<void()> onUploadFiles_;
  DroppedFilesAction onFilesDropped_;
  bool dragging_ = false;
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
class FileDropArea : public QWidget {
  Q_OBJECT

 public:
  explicit FileDropArea(QWidget* content, QWidget* parent = nullptr);

  void setDropHandler(DroppedFilesAction handler);
  bool isDragging() const { return dragging_; }
  QWidget* content() const { return content_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dragLeaveEvent(QDragLeaveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void setDragging(bool dragging);

  QWidget* content_;
  QWidget* highlight_;
  DroppedFilesAction handler_;
  bool dragging_ = false;
};

}  // namespace kestrova
