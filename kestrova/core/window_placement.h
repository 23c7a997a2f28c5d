#pragma once

#include <QList>
#include <QRect>
#include <QSize>
#include <QString>
#include <optional>

namespace kestrova {

// Where a main window stands: its normal (not maximised) geometry without the frame, and
// whether it is maximised over it.
struct WindowPlacement {
  QRect geometry;
  bool maximized = false;
  friend bool operator==(const WindowPlacement&, const WindowPlacement&) = default;
};

// Share of the screen's available area that a window takes on its first start.
inline constexpr double kFirstWindowShare = 0.9;

// The first start: most of the available area (kFirstWindowShare of each side), centred in it,
// never smaller than `minimum` unless the area itself is.
QRect firstWindowGeometry(const QRect& available, const QSize& minimum);

// Whether a saved placement still fits: its normal geometry lies wholly inside one of the
// screens' available areas and is at least `minimum`.
bool placementFits(const WindowPlacement& saved, const QList<QRect>& availableAreas, const QSize& minimum);

// The placement to open with: the saved one while it fits, else the first-start geometry on the
// primary screen's available area.
WindowPlacement chooseWindowPlacement(const std::optional<WindowPlacement>& saved, const QList<QRect>& availableAreas,
                                      const QRect& primaryAvailable, const QSize& minimum);

// The stored text of a placement (a small JSON object) and back; none for a text that is not one.
QString placementToText(const WindowPlacement& placement);
std::optional<WindowPlacement> placementFromText(const QString& text);

}  // namespace kestrova
