/*
 * Works out where popups, floating messages and dialogs go. popupPositionFor gathers global
 * rectangles from live widgets for the arithmetic in placePopup, and an application-wide event
 * filter does the same for placeDialog when a dialog is shown. clearOfButtons stands apart and
 * works in window coordinates. QRect's right() and bottom() name the last pixel inside the
 * rectangle, which is why the sums carry + 1 and - 1.
 */
#include "brenk_common/widgets/popup_placement.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QGuiApplication>
#include <QList>
#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace brenk {

QPoint placePopup(const QRect& anchor, const QSize& popup, const QRect& window, const QRect& screen, int gap,
                  PopupAlign align) {
  const int endAligned = anchor.right() + 1 - popup.width();
  int x = align == PopupAlign::end ? endAligned : anchor.left();
  // An invalid rectangle sets no limit, so either one may be missing. A window wholly off the
  // screen leaves an empty intersection, and the popup then keeps its start alignment.
  const QRect bounds = window.isValid() ? window.intersected(screen.isValid() ? screen : window) : screen;
  // For example, an anchor at 700 to 779 with a popup 200 wide and a right bound of 799: 700 + 199
  // passes 799, so x becomes 780 - 200 = 580.
  if (align == PopupAlign::start && bounds.isValid() && x + popup.width() - 1 > bounds.right()) x = endAligned;
  int y = anchor.bottom() + 1 + gap;
  if (screen.isValid() && y + popup.height() - 1 > screen.bottom()) {
    const int above = anchor.top() - gap - popup.height();
    // The popup flips only if it fits above in full; otherwise it stays below and the clamp that
    // follows pushes it up, possibly over the anchor.
    if (above >= screen.top()) y = above;
  }
  if (screen.isValid()) {
    x = std::max(screen.left(), std::min(x, screen.right() + 1 - popup.width()));
    y = std::max(screen.top(), std::min(y, screen.bottom() + 1 - popup.height()));
  }
  return {x, y};
}

QPoint popupPositionFor(const QWidget* anchor, const QSize& popup, int gap, PopupAlign align) {
  if (!anchor) return {};
  const QRect rect(anchor->mapToGlobal(QPoint(0, 0)), anchor->size());
  const QWidget* window = anchor->window();
  const QRect frame = window ? QRect(window->mapToGlobal(QPoint(0, 0)), window->size()) : QRect();
  const QScreen* screen = anchor->screen() ? anchor->screen() : QGuiApplication::primaryScreen();
  return placePopup(rect, popup, frame, screen ? screen->availableGeometry() : QRect(), gap, align);
}

QRect clearOfButtons(const QWidget* window, const QWidget* message, QRect rect, bool upward, int gap) {
  if (!window) return rect;
  QList<QRect> buttons;
  for (const QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
    // A button scrolled out of its viewport still counts as visible, but its visible region is
    // empty and there is nothing to keep uncovered.
    if (!button->isVisible() || button->visibleRegion().isEmpty()) continue;
    if (message && (button == message || message->isAncestorOf(button))) continue;
    buttons << QRect(button->mapTo(window, QPoint(0, 0)), button->size());
  }
  const QRect original = rect;
  // Each move can meet another button: a few rounds settle it.
  for (int round = 0; round < 8; ++round) {
    bool moved = false;
    for (const QRect& button : buttons) {
      // Tested against the rectangle as already moved in this round, so one move can carry it onto
      // a button checked earlier; the next round catches that.
      if (!button.intersects(rect)) continue;
      if (upward) {
        rect.moveBottom(button.top() - gap);
      } else {
        // A message with its top at 500 over a button at 510 to 549 moves to 558 with a gap of 8.
        rect.moveTop(button.bottom() + 1 + gap);
      }
      moved = true;
    }
    if (!moved) break;
  }
  return window->rect().contains(rect) ? rect : original;
}

QRect placeDialog(const QSize& dialog, const QSize& minimum, const QRect& window, const QRect& screen, int margin) {
  if (!window.isValid()) return QRect(QPoint(0, 0), dialog);
  // Tested before the margin is taken off, which would otherwise shrink a full-page dialog. One
  // larger than the window in both directions comes back at the window's size.
  if (dialog.width() >= window.width() && dialog.height() >= window.height()) return window;
  const QSize room(window.width() - 2 * margin, window.height() - 2 * margin);
  // The minimum wins over the room: in an 800 by 600 window with a margin of 24 the room is 752 by
  // 552, so a 1000 by 500 dialog becomes 752 by 500 unless its minimum is larger.
  const QSize size(std::max(minimum.width(), std::min(dialog.width(), room.width())),
                   std::max(minimum.height(), std::min(dialog.height(), room.height())));
  QRect placed(QPoint(0, 0), size);
  placed.moveCenter(window.center());
  if (screen.isValid()) {
    placed.moveLeft(std::max(screen.left(), std::min(placed.left(), screen.right() + 1 - size.width())));
    placed.moveTop(std::max(screen.top(), std::min(placed.top(), screen.bottom() + 1 - size.height())));
  }
  return placed;
}

namespace {

constexpr int kDialogMargin = 24;
constexpr const char* kPlacedHere = "brenkDialogPlaced";

// Places each dialog as it is shown, before it reaches the screen.
class DialogPlacement : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show) {
      auto* dialog = qobject_cast<QDialog*>(watched);
      // A dialog its code moved itself (Qt's own centring leaves the flag clear) stays put; one
      // placed here before is placed again.
      if (dialog && dialog->isWindow() && dialog->parentWidget() &&
          (!dialog->testAttribute(Qt::WA_Moved) || dialog->property(kPlacedHere).toBool())) {
        place(dialog);
      }
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  static void place(QDialog* dialog) {
    const QWidget* window = dialog->parentWidget()->window();
    // With its window hidden there is nothing to centre on, so Qt's own placement stands.
    if (!window || !window->isVisible()) return;
    const QRect frame(window->mapToGlobal(QPoint(0, 0)), window->size());
    const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    const QRect placed = placeDialog(dialog->size(), dialog->minimumSize().expandedTo(dialog->minimumSizeHint()), frame,
                                     screen ? screen->availableGeometry() : QRect(), kDialogMargin);
    if (placed.size() != dialog->size()) dialog->resize(placed.size());
    dialog->move(placed.topLeft());
    // move() sets WA_Moved, so without this mark the next show would take the dialog for one moved
    // by its own code.
    dialog->setProperty(kPlacedHere, true);
  }
};

}  // namespace

void installDialogPlacement() {
  static QObject* installed = nullptr;
  // Called before the application object exists, this does nothing and leaves `installed` null, so
  // a later call can still install the filter.
  if (installed || !qApp) return;
  installed = new DialogPlacement(qApp);
  qApp->installEventFilter(installed);
}

}  // namespace brenk
