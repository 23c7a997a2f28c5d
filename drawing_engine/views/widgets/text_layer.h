#pragma once

#include <QPointer>
#include <functional>

#include "drawing_engine/controllers/drawables/text_drawable.h"
#include "drawing_engine/controllers/notifications/painter_canvas_notification.h"
#include "drawing_engine/views/widgets/edit_text_widget.h"

class QWidget;

namespace drawing {

// Opens the text editor over the canvas when the selected text drawable is tapped again.
class TextLayer {
 public:
  using Notify = std::function<bool(const PainterCanvasNotification&)>;
  // `canvas` is the page the editor covers; `notify` carries notifications on to the canvas.
  TextLayer(QWidget* canvas, Notify notify);

  // Handles a notification coming up from the layers below: a reselected text opens the editor
  // (handled); everything else goes on.
  bool onNotification(const PainterCanvasNotification& notification);
  bool onObjectDrawableNotification(const ObjectDrawableReselectedNotification& notification);
  // Opens the editor for `drawable`; `onClosed` runs when its page has closed.
  void openTextEditor(const std::shared_ptr<const TextDrawable>& drawable, std::function<void()> onClosed = {});
  // Called with the canvas's value at every change: the open editor follows the current style.
  void rebuild();

  EditTextWidget* editor() const { return editor_; }

 private:
  QWidget* canvas_;
  Notify notify_;
  QPointer<EditTextWidget> editor_;
};

}  // namespace drawing
