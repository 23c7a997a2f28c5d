/*
 * Intercepts reselected text drawables on their way to the canvas and opens one editor at a time
 * for them; other notifications pass through to notify_.
 */
#include "drawing_engine/views/widgets/text_layer.h"

#include <QWidget>

#include "drawing_engine/views/widgets/painter_controller_widget.h"

namespace drawing {

TextLayer::TextLayer(QWidget* canvas, Notify notify) : canvas_(canvas), notify_(std::move(notify)) {}

bool TextLayer::onNotification(const PainterCanvasNotification& notification) {
  if (auto* reselected = dynamic_cast<const ObjectDrawableReselectedNotification*>(&notification))
    if (onObjectDrawableNotification(*reselected)) return true;
  return notify_(notification);
}

bool TextLayer::onObjectDrawableNotification(const ObjectDrawableReselectedNotification& notification) {
  auto text = std::dynamic_pointer_cast<const TextDrawable>(notification.objectDrawable());
  // False sends a reselected drawable that is not text on to notify_.
  if (!text) return false;
  openTextEditor(text);
  return true;
}

void TextLayer::openTextEditor(const std::shared_ptr<const TextDrawable>& drawable, std::function<void()> onClosed) {
  if (editor_) return;  // the open editor covers the canvas
  auto* editor = new EditTextWidget(&PainterControllerWidget::controllerOf(canvas_), drawable, notify_, canvas_);
  editor_ = editor;
  // With canvas_ as context, the callback is dropped if the canvas is destroyed before the editor.
  if (onClosed) QObject::connect(editor, &QObject::destroyed, canvas_, [onClosed = std::move(onClosed)] { onClosed(); });
  editor->open();
}

void TextLayer::rebuild() {
  // The QPointer clears itself when the editor is deleted, so no close handling is needed here.
  if (editor_) editor_->rebuild();
}

}  // namespace drawing
