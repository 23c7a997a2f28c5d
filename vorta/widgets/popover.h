#pragma once

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include "brenk_common/widgets/overlay_dialog.h"

namespace vorta {

// Where a popover of `width` and at most `maxHeight` sits over an overlay of `overlay` size for
// an anchor box (both in the overlay's coordinates): left-aligned with the anchor, or
// right-aligned when it would pass 8 pixels before the right edge, kept 8 pixels inside;
// below the anchor (4 pixels apart), or above when less than 80 pixels remain below and more
// above.
struct PopoverPlacement {
  int left = 0;
  int top = 0;
  int heightLimit = 0;
  bool above = false;
  friend bool operator==(const PopoverPlacement&, const PopoverPlacement&) = default;
};
PopoverPlacement placePopover(QSize overlay, QRect anchor, int width, int maxHeight);

// The overlay of one popover over the anchor's window: a barrier in the theme's shadow colour
// at alpha 30 (a click on it dismisses the popover; its accessible name is "Dismiss") and the
// content on a raised surface with medium rounded corners.
class PopoverHost : public QWidget {
  Q_OBJECT
 public:
  PopoverHost(QWidget* window, PopoverPlacement placement, int width);
  void setContent(QWidget* content);
  QWidget* content() const { return content_; }
  QWidget* surface() const { return surface_; }
  const PopoverPlacement& placement() const { return placement_; }

 signals:
  void dismissed();

 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  PopoverPlacement placement_;
  int width_;
  QWidget* surface_ = nullptr;
  QWidget* content_ = nullptr;
};

namespace detail {
// Opens the host for the anchor; none when the anchor has no laid-out box.
PopoverHost* openPopoverHost(QWidget* anchor, int width, int maxHeight);
}  // namespace detail

// Shows the builder's content anchored to `anchor` and completes once with the value it is
// closed with, or none when it is dismissed; an anchor that is not laid out shows the content
// in the program's modal dialog instead.
template <typename T>
QCoro::Task<std::optional<T>> showPopover(QWidget* anchor,
                                          std::function<QWidget*(QWidget* host, brenk::OverlayComplete<T> complete)> builder,
                                          int width, int maxHeight = 380) {
  PopoverHost* host = detail::openPopoverHost(anchor, width, maxHeight);
  if (!host) {
    auto result = co_await brenk::showOverlayDialog<T>(anchor, std::move(builder));
    co_return result;
  }
  auto result = co_await brenk::detail::runOverlay<T>(host, host->surface(), &PopoverHost::dismissed, std::move(builder));
  co_return result;
}

}  // namespace vorta
