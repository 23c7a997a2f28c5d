#pragma once

#include <QWidget>
#include <chrono>
#include <functional>

namespace brenk {

// Calls `then` once, two turns of the event loop after the first paint of `window` or of a widget
// in it (what the paint itself set off goes first), or after `latest` when nothing of the window
// has painted by then (a window opened minimised). Nothing when the window goes first.
void callAfterFirstPaint(QWidget* window, std::function<void()> then,
                         std::chrono::milliseconds latest = std::chrono::seconds(2));

// Calls `then` once, on the turn after a frame of `widget`'s window was painted while no REST
// exchange was under way: the answers the page on show asked for first have come and are drawn.
// Work a page needs only later (a lookup for a button, the update check, the notification feed)
// starts there, behind what the page shows first, instead of in the turns that read and draw
// those answers. After `latest` it runs regardless (an exchange that stays open, a window that
// never paints). Nothing when the widget goes first.
void callAfterAnswersPainted(QWidget* widget, std::function<void()> then,
                             std::chrono::milliseconds latest = std::chrono::seconds(2));

}  // namespace brenk
