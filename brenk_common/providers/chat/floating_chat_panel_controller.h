#pragma once

#include <QHash>
#include <QPointF>
#include <QSet>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <optional>

#include "brenk_common/providers/providers.h"

namespace brenk {

// Where and how the assistant panel is drawn, shared by every panel view of the run, plus the
// line items selected for a session's chat and the context chips dismissed in it. Nothing of it
// is stored: every run starts from the defaults.
struct FloatingChatPanelState {
  static constexpr double kIconSize = 56;
  static constexpr double kCornerMargin = 24;
  static constexpr double kKeepVisibleMargin = 50;
  static constexpr double kMinWidth = 400;
  static constexpr double kMaxWidth = 800;
  static constexpr double kMinHeight = 300;
  static constexpr double kMaxHeightShare = 0.8;  // of the window height
  static constexpr double kMinDockedWidth = 300;
  static constexpr double kMaxDockedShare = 0.7;  // of the available width
  static constexpr double kDefaultDockedWidth = 420;
  static constexpr double kAutoDockWidth = 1600;

  QPointF position{qInf(), qInf()};  // infinite: not placed yet
  // The size the panel was given (the default or the user's resize) and the size it is shown at:
  // the given size kept within the height limit of the area it was last placed in. A placement
  // in a short area shrinks only the shown size, so a later, taller area gets the given size back.
  QSizeF givenSize{500, 650};
  QSizeF size = givenSize;
  bool isMinimized = false;
  bool isDocked = false;
  double dockedWidth = kDefaultDockedWidth;
  // Docking follows the available width: the panel docks whenever the width reaches
  // kAutoDockWidth unless the user undocked it, and a docked panel gives way to its round icon
  // when the width falls below it (`minimizedByWidth`), to dock again once the room is back.
  bool docksWhenWide = true;
  bool minimizedByWidth = false;
  // The available area the last placement was worked out for, and the width of the window it
  // lay in. Views of the panel in areas of their own place it anew when they show it in another
  // area; the docking is decided again only when the window's or the view's own width changed.
  QSizeF anchoredArea{0, 0};
  double anchoredWindowWidth = 0;
  QHash<QString, QStringList> selectedLineItemUidsBySessionKey;
  QHash<QString, QSet<QString>> dismissedContextKeysBySessionKey;

  struct Change {
    std::optional<QPointF> position;
    std::optional<QSizeF> givenSize;
    std::optional<QSizeF> size;
    std::optional<bool> isMinimized;
    std::optional<bool> isDocked;
    std::optional<double> dockedWidth;
    std::optional<bool> docksWhenWide;
    std::optional<bool> minimizedByWidth;
    std::optional<QSizeF> anchoredArea;
    std::optional<double> anchoredWindowWidth;
    std::optional<QHash<QString, QStringList>> selectedLineItemUidsBySessionKey;
    std::optional<QHash<QString, QSet<QString>>> dismissedContextKeysBySessionKey;
  };
  FloatingChatPanelState copyWith(const Change& change) const;

  // The top-left that puts `box` 24 px from the right and bottom edges of `area`.
  static QPointF bottomRightPosition(const QSizeF& area, const QSizeF& box);
  // The given size kept within the height limit of `area` (80 % of its height, never below the
  // smallest height).
  QSizeF shownSizeIn(const QSizeF& area) const;
  // The default docked width for an available width.
  static double computeDockedWidth(double availableWidth);
  bool needsPositionInit() const;
  QStringList selectedLineItemUidsFor(const QString& sessionKey) const;
  bool isContextDismissed(const QString& sessionKey, const QString& contextKey) const;
};

// What a view of the panel tells about a placement: the width of its own area at its last
// placement (0: it has placed nothing yet) and the width of its window.
struct ChatPanelViewWidths {
  double previousAreaWidth = 0;
  double windowWidth = 0;
};

// The one holder of the panel's placement. Sizes that cannot hold the limits (tiny windows)
// keep the panel at the lower limit rather than failing.
class FloatingChatPanelController : public StateController<FloatingChatPanelState> {
 public:
  FloatingChatPanelController() : StateController<FloatingChatPanelState>(FloatingChatPanelState{}) {}

  void setMinimized(bool minimized, std::optional<QSizeF> availableSize = std::nullopt);
  void expandFromMinimized(const QSizeF& availableSize);
  void updateSize(const QSizeF& size, const QPointF& position, const QSizeF& windowSize);
  void updatePosition(const QPointF& position, const QSizeF& windowSize);
  void updateDockedWidth(double delta, double availableWidth);
  void toggleDocked();
  // After the available area changed: back to the bottom-right corner, the given size kept within
  // the area's height limit. The docking is decided again by the area's width (see
  // `docksWhenWide`) when the view's own area got a new width or the window did; a view that shows
  // the panel in another area of a window of the same width keeps the docking as it is.
  void reAnchorBottomRight(const QSizeF& availableSize, bool minimized, const ChatPanelViewWidths& view);
  // The same for a view whose area is its whole window and was the last placement's area.
  void reAnchorBottomRight(const QSizeF& availableSize, bool minimized);
  void initializeDefaultPosition(const QSizeF& availableSize, double windowWidth);
  // The same for an area that is its whole window.
  void initializeDefaultPosition(const QSizeF& availableSize);
  void setSelectedLineItemUidsForChat(const QString& sessionKey, const QStringList& uids);
  void dismissChatContext(const QString& sessionKey, const QString& contextKey);

 private:
  void update(const FloatingChatPanelState::Change& change) { setState(state().copyWith(change)); }
};

// Made on first use and kept for the run.
extern const StateControllerProvider<FloatingChatPanelController> floatingChatPanelControllerProvider;

}  // namespace brenk
