#pragma once

class QWidget;

namespace brenk {

// Deletes `widget` on a later turn of the event loop (as deleteLater does). The toolkit repaints
// the area a child widget covers when the child is destroyed, whether it was on show or not; a
// widget that is hidden gives up its area first, so its going repaints nothing of its window and
// the window's next frame draws only what changed. A widget on show keeps its area and is
// painted over as before.
void retireWidget(QWidget* widget);

// Hides `widget` now and retires it once a frame of its window was painted while no REST exchange
// was under way (or after two seconds): the page that replaced it draws its first answers before
// this widget's teardown takes its turn. For a large page with nothing running that must stop
// when it leaves (the sign-in page a sign-in replaces).
void retireWidgetOnceAnswersPainted(QWidget* widget);

}  // namespace brenk
