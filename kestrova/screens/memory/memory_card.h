#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include "brenk_common/models/memory.h"

namespace kestrova {

// "Updated " and the memory's local time as "MMM d, yyyy h:mm AM" (English month names).
QString memoryUpdatedText(const brenk::Memory& memory);

// One memory of the grid: its title, up to four lines of its content as plain text (the Markdown's
// words without its markers), the update time and (when the user may edit) a delete button. A
// click opens it; while the pointer is over the card its content shows rendered just below it,
// until a page around the card scrolls.
class MemoryCard : public QWidget {
  Q_OBJECT

 public:
  MemoryCard(brenk::Memory memory, bool editable, QWidget* parent = nullptr);
  ~MemoryCard() override;

  const brenk::Memory& memory() const { return memory_; }
  // The hover preview while it is shown.
  QWidget* preview() const { return preview_; }
  void showPreview();
  void removePreview();

 signals:
  void opened();
  void deleteRequested();

 protected:
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  brenk::Memory memory_;
  QPointer<QWidget> preview_;
};

}  // namespace kestrova
