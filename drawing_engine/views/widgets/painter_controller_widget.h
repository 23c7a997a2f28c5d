#pragma once

#include <QPointer>
#include <QWidget>

#include "drawing_engine/controllers/painter_controller.h"

namespace drawing {

// Carries a controller for every view below it; its one child fills it. Views find the nearest
// holder above them with `of`.
class PainterControllerWidget : public QWidget {
  Q_OBJECT
 public:
  explicit PainterControllerWidget(PainterController* controller, QWidget* parent = nullptr);

  PainterController* controller() const { return controller_; }
  // Emits controllerChanged only when `controller` is another object.
  void setController(PainterController* controller);

  // The nearest holder above `view` (or `view` itself); raises StateError when there is none.
  static PainterControllerWidget& of(const QWidget* view);
  // The controller of the nearest holder above `view`.
  static PainterController& controllerOf(const QWidget* view);

 signals:
  void controllerChanged();

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void childEvent(QChildEvent* event) override;

 private:
  QPointer<PainterController> controller_;
};

}  // namespace drawing
