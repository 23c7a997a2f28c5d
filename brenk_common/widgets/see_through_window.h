#pragma once

#include <QPainterPath>
#include <QRect>
#include <functional>

class QWidget;

namespace brenk {

// The part of a window that is drawn (its card), in window coordinates.
using WindowShape = std::function<QPainterPath(const QWidget& window)>;

// Sets up a top-level window that has see-through parts (rounded corners, a shadow round its
// card). Where a compositing manager runs (`CompositingWatch`) the window is translucent.
// Without one it is drawn opaque and, when `shape` is given, cut to that shape by a window
// mask kept up to date as the window changes size; without a shape it is a plain rectangle.
// Either way nothing shows black. Decided when called: set up each window before it is first
// shown.
void setUpSeeThroughWindow(QWidget* window, WindowShape shape = {});

// The bounding rectangle of a see-through window's card in window coordinates; an invalid
// rectangle for a window that was not set up with a shape.
QRect seeThroughCardRect(const QWidget& window);

// A rounded rectangle as a window shape: the window's rectangle inset by `margins` (left, top,
// right, bottom) with corners of `radius`.
WindowShape roundedWindowShape(qreal radius, QMarginsF margins = {});
// The rounded rectangle of one child widget (a card inside room for its shadow).
WindowShape roundedChildShape(const QWidget* child, qreal radius);

}  // namespace brenk
