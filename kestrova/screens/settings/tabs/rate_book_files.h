#pragma once

#include <QFrame>
#include <QList>
#include <QPixmap>
#include <QPoint>
#include <QString>
#include <QTimer>
#include <functional>

#include "brenk_common/models/assessment_file.h"

class QMimeData;

namespace kestrova {

// The MIME type of a rate file dragged inside the rate book: its library id as UTF-8.
inline constexpr const char* kRateFileMimeType = "application/x-kestrova-rate-file-id";

// The rate book's drop zone: a click picks files; local files dropped on it are handed on; a
// listed rate file dropped on it is handed on by id. It is tinted while either is held over it.
class RateBookDropZone : public QFrame {
  Q_OBJECT

 public:
  struct Actions {
    std::function<void()> pick;
    std::function<void(const QMimeData*)> dropFiles;
    std::function<void(const QString& fileId)> dropListedFile;
    std::function<void(bool filesOver, bool listedFileOver)> hover;
  };
  RateBookDropZone(bool highlighted, Actions actions, QWidget* parent = nullptr);

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dragLeaveEvent(QDragLeaveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  Actions actions_;
};

// One listed rate file: its type icon, name and size, and a delete button. A history tile is
// lifted by a press held 200 ms and dragged as the tile raised on a 320 px card; the tile left
// behind is drawn at 40 % opacity while it is dragged.
class RateBookFileTile : public QFrame {
  Q_OBJECT

 public:
  RateBookFileTile(const brenk::AssessmentFile& file, bool isHistory, std::function<void()> onDelete,
                   QWidget* parent = nullptr);
  const QString& fileId() const { return fileId_; }
  bool isDragging() const { return dragging_; }
  // The picture the drag shows.
  QPixmap dragPixmap();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void lift();

  QString fileId_;
  bool history_;
  bool dragging_ = false;
  QTimer hold_;
};

// The type glyph of a file name: PDF, spreadsheet ("xlsx", "xls", "csv") or document.
char16_t rateFileGlyph(const std::optional<QString>& name);

}  // namespace kestrova
