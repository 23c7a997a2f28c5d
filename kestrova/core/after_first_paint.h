#pragma once

#include <QWidget>
#include <chrono>
#include <functional>

namespace kestrova {

// Calls `then` once, two turns of the event loop after the first paint of `window` or of a widget
// in it (what the paint itself set off goes first), or after `latest` when nothing of the window
// has painted by then (a window opened minimised). Nothing when the window goes first.
void callAfterFirstPaint(QWidget* window, std::function<void()> then,
                         std::chrono::milliseconds latest = std::chrono::seconds(2));

}  // namespace kestrova
