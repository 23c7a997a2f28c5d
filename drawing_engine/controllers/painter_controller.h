#pragma once

#include <QObject>
#include <deque>
#include <functional>
#include <memory>

#include "drawing_engine/controllers/actions/controller_action.h"
#include "drawing_engine/controllers/events/painter_event.h"
#include "drawing_engine/controllers/global_key.h"
#include "drawing_engine/controllers/painter_controller_value.h"
#include "drawing_engine/controllers/transformation_controller.h"

namespace drawing {

// Holds the whole state of one drawing canvas as a PainterControllerValue. Every change of the
// drawable list is an action that the controller performs and records for undo and redo.
// Assigning a value equal to the current one does nothing; any other value replaces it and emits
// valueChanged at once (listeners in connection order). Events reach their listeners after the
// operation that sent them has returned. UI thread only.
class PainterController : public QObject {
  Q_OBJECT
 public:
  using EventListener = std::function<void(const PainterEventPtr&)>;

  // Ends its event listener when destroyed.
  class EventSubscription {
   public:
    EventSubscription() = default;
    EventSubscription(EventSubscription&&) noexcept = default;
    EventSubscription& operator=(EventSubscription&& other) noexcept {
      cancel();
      listener_ = std::move(other.listener_);
      return *this;
    }
    ~EventSubscription() { cancel(); }
    void cancel();

   private:
    friend class PainterController;
    struct Listener {
      EventListener callback;
      bool active = true;
    };
    explicit EventSubscription(std::shared_ptr<Listener> listener) : listener_(std::move(listener)) {}
    std::shared_ptr<Listener> listener_;
  };

  // Starts from `value` with empty queues, a new event stream, canvas key and an identity
  // viewport transformation.
  explicit PainterController(PainterControllerValue value, QObject* parent = nullptr);
  ~PainterController() override;

  const PainterControllerValue& value() const { return value_; }
  void setValue(PainterControllerValue value);

  // Listens to the events sent from now on.
  [[nodiscard]] EventSubscription listenEvents(EventListener listener);

  GlobalKey& canvasKey() { return canvasKey_; }
  TransformationController* transformationController() { return &transformation_; }
  const std::deque<ControllerActionPtr>& undoQueue() const { return undoQueue_; }
  const std::deque<ControllerActionPtr>& redoQueue() const { return redoQueue_; }

  // Appends drawables; with `newAction` false the step merges into the previous undo entry.
  void addDrawables(DrawableList drawables, bool newAction = true);
  // Replaces `oldDrawable` by `newDrawable`; records the step only when the old one was found.
  bool replaceDrawable(const DrawablePtr& oldDrawable, const DrawablePtr& newDrawable, bool newAction = true);
  // Removes one drawable; records a step whether or not it was found, and gives whether it was.
  bool removeDrawable(const DrawablePtr& drawable);
  void clearDrawables();
  // Merges all drawables into one group.
  void groupDrawables();

  void undo();
  void redo();
  bool canUndo() const { return !undoQueue_.empty(); }
  bool canRedo() const { return !redoQueue_.empty(); }

  // Selects `drawable` (null: none) when it differs from the selection and the list holds it.
  void selectObjectDrawable(const ObjectDrawablePtr& drawable);
  // Selects none; with `isRemoved`, first tells the layers that the selected drawable has gone.
  void deselectObjectDrawable(bool isRemoved = false);
  const ObjectDrawablePtr& selectedObjectDrawable() const { return value_.selectedObjectDrawable(); }

  // Helpers over the value.
  DrawableList drawables() const { return value_.drawables(); }
  const PainterSettingsPtr& settings() const { return value_.settings(); }
  void setSettings(PainterSettingsPtr settings);
  ShapeFactoryPtr shapeFactory() const { return value_.settings()->shape().factory(); }
  // Always makes a new settings bundle, so the listeners hear of it even for the same factory.
  void setShapeFactory(ShapeFactoryPtr factory);

 signals:
  void valueChanged();

 private:
  void addAction(ControllerActionPtr action, bool newAction);
  void mergeAction();
  void sendEvent(PainterEventPtr event);

  PainterControllerValue value_;
  std::vector<std::shared_ptr<EventSubscription::Listener>> listeners_;
  GlobalKey canvasKey_;
  TransformationController transformation_;
  std::deque<ControllerActionPtr> undoQueue_;
  std::deque<ControllerActionPtr> redoQueue_;
};

}  // namespace drawing
