#pragma once

#include <QCoroTask>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

namespace brenk {

// A modal dialog placed over a window instead of in a window of its own: a black barrier at
// 54 % opacity (a click on it completes without a result) with the builder's view centred above
// it. The builder receives the overlay and a complete function; the first call of that
// function removes the overlay and completes the task, later calls do nothing.
template <typename T>
using OverlayComplete = std::function<void(std::optional<T>)>;

// The overlay widget of one dialog (tests find it by this class).
class OverlayDialogHost : public QWidget {
  Q_OBJECT

 public:
  // Where the view sits: centred, or across the bottom edge (a sheet), as wide as the window.
  enum class Placement { centre, bottomSheet };

  explicit OverlayDialogHost(QWidget* window);
  // Takes effect for the content set after it (builders call it on the host they are given).
  void setPlacement(Placement placement) { placement_ = placement; }
  void setContent(QWidget* content);
  QWidget* content() const { return content_; }

 signals:
  void barrierClicked();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  QWidget* content_ = nullptr;
  Placement placement_ = Placement::centre;
};

namespace detail {
// Shows the host over the window of `context` and gives a callback that removes it.
OverlayDialogHost* openOverlayHost(QWidget* context);
}  // namespace detail

template <typename T>
QCoro::Task<std::optional<T>> showOverlayDialog(QWidget* context,
                                                std::function<QWidget*(QWidget* host, OverlayComplete<T> complete)> builder);

// "Clear chat?" over the window: true for "Clear", false for "Cancel" or a click outside.
QCoro::Task<bool> showOverlayConfirmation(QWidget* context);

}  // namespace brenk

#include "brenk_common/widgets/overlay_dialog_impl.h"
