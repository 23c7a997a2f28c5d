/*
 * Runs changes to the drawables as actions that are performed first and recorded afterwards, then
 * moved between two queues by undo and redo; the back of each queue is the next step to take.
 * Selection and settings changes bypass the queues and go through setValue, so undo has no entry
 * for them. Events travel separately, through the event loop, to the listeners registered when
 * they were sent.
 */
#include "drawing_engine/controllers/painter_controller.h"

#include <QTimer>

#include "drawing_engine/controllers/actions/add_drawables_action.h"
#include "drawing_engine/controllers/actions/clear_drawables_action.h"
#include "drawing_engine/controllers/actions/merge_drawables_action.h"
#include "drawing_engine/controllers/actions/remove_drawable_action.h"
#include "drawing_engine/controllers/actions/replace_drawable_action.h"

namespace drawing {

// Clearing the flag also silences deliveries already queued, because they share this entry. An
// empty or moved-from subscription has nothing to cancel.
void PainterController::EventSubscription::cancel() {
  if (listener_) listener_->active = false;
  listener_.reset();
}

PainterController::PainterController(PainterControllerValue value, QObject* parent)
    : QObject(parent), value_(std::move(value)) {}

PainterController::~PainterController() {
  for (auto& l : listeners_) l->active = false;
}

void PainterController::setValue(PainterControllerValue value) {
  if (value == value_) return;
  // The new value is in place before the signal, so a slot that reads the controller sees the new
  // state.
  value_ = std::move(value);
  emit valueChanged();
}

PainterController::EventSubscription PainterController::listenEvents(EventListener listener) {
  auto entry = std::make_shared<EventSubscription::Listener>();
  entry->callback = std::move(listener);
  listeners_.push_back(entry);
  return EventSubscription(entry);
}

void PainterController::sendEvent(PainterEventPtr event) {
  // Cancelled entries stay in the list until the next send sweeps them out here.
  std::erase_if(listeners_, [](const auto& l) { return !l->active; });
  if (listeners_.empty()) return;  // nobody listens: the event is dropped
  auto recipients = listeners_;
  // The captured list fixes the recipients, so a listener added later doesn't get this event.
  // Using the controller as context drops the pending call if the controller is destroyed first.
  QTimer::singleShot(0, this, [recipients = std::move(recipients), event = std::move(event)] {
    for (const auto& l : recipients)
      if (l->active) l->callback(event);
  });
}

void PainterController::addAction(ControllerActionPtr action, bool newAction) {
  undoQueue_.push_back(std::move(action));
  if (!newAction) mergeAction();
  // The undone steps were made for a state that this new step has replaced, so they can't be
  // redone.
  redoQueue_.clear();
}

// Replaces the two newest entries by their merged action. With a single entry there is nothing to
// merge into and it stays as its own step; a null merge result leaves neither of the two in the
// queue.
void PainterController::mergeAction() {
  if (undoQueue_.size() < 2) return;
  auto last = undoQueue_.back();
  undoQueue_.pop_back();
  auto previous = undoQueue_.back();
  undoQueue_.pop_back();
  if (auto merged = last->merge(previous)) undoQueue_.push_back(std::move(merged));
}

void PainterController::addDrawables(DrawableList drawables, bool newAction) {
  auto action = std::make_shared<AddDrawablesAction>(std::move(drawables));
  action->perform(*this);
  addAction(std::move(action), newAction);
}

bool PainterController::replaceDrawable(const DrawablePtr& oldDrawable, const DrawablePtr& newDrawable,
                                        bool newAction) {
  auto action = std::make_shared<ReplaceDrawableAction>(oldDrawable, newDrawable);
  // An action that returns no result counts as not found.
  const bool found = action->perform(*this).value_or(false);
  if (found) addAction(std::move(action), newAction);
  return found;
}

bool PainterController::removeDrawable(const DrawablePtr& drawable) {
  auto action = std::make_shared<RemoveDrawableAction>(drawable);
  const bool found = action->perform(*this).value_or(false);
  addAction(std::move(action), true);
  return found;
}

void PainterController::clearDrawables() {
  auto action = std::make_shared<ClearDrawablesAction>();
  action->perform(*this);
  addAction(std::move(action), true);
}

void PainterController::groupDrawables() {
  auto action = std::make_shared<MergeDrawablesAction>();
  action->perform(*this);
  addAction(std::move(action), true);
}

// With A and B recorded, one undo leaves A in the undo queue and puts B in the redo queue.
void PainterController::undo() {
  if (undoQueue_.empty()) return;
  auto action = undoQueue_.back();
  undoQueue_.pop_back();
  action->unperform(*this);
  redoQueue_.push_back(std::move(action));
}

void PainterController::redo() {
  if (redoQueue_.empty()) return;
  auto action = redoQueue_.back();
  redoQueue_.pop_back();
  action->perform(*this);
  // Pushed directly, since addAction would clear the redo steps that remain.
  undoQueue_.push_back(std::move(action));
}

void PainterController::selectObjectDrawable(const ObjectDrawablePtr& drawable) {
  if (drawable == value_.selectedObjectDrawable()) return;
  // Null skips the membership check, which is how the selection gets cleared.
  if (drawable && !containsDrawable(value_.drawables(), drawable.get())) return;
  setValue(value_.copyWith(std::nullopt, drawable));
}

void PainterController::deselectObjectDrawable(bool isRemoved) {
  // The test must precede the deselection, which empties what it looks at. The event itself
  // arrives later, after this call has returned.
  if (isRemoved && value_.selectedObjectDrawable())
    sendEvent(std::make_shared<SelectedObjectDrawableRemovedEvent>());
  selectObjectDrawable(nullptr);
}

void PainterController::setSettings(PainterSettingsPtr settings) {
  // Settings are the last argument, so the current selection is passed explicitly to keep it.
  setValue(value_.copyWith(std::nullopt, value_.selectedObjectDrawable(), std::move(settings)));
}

void PainterController::setShapeFactory(ShapeFactoryPtr factory) {
  setSettings(settings()->copyWith(settings()->shape().copyWith(factory)));
}

}  // namespace drawing
