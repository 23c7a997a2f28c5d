#pragma once

#include <QObject>
#include <QRect>

class QWidget;

namespace kestrova {

// Where the assistant's minimised round icon floats over the program's window (in the window's
// coordinates; empty while none shows). Views that sit at the window's bottom right (the totals of a scope) keep
// their figures and buttons clear of it by leaving room on their right.
class ChatIconClearance : public QObject {
  Q_OBJECT

 public:
  static ChatIconClearance& instance();

  QRect iconRect() const { return icon_; }
  void setIconRect(const QRect& icon);

  // The room a widget leaves at its right end so that none of its contents lies under the icon
  // (the icon's width where they meet, plus a gap); 0 when they do not meet.
  int trailingRoomFor(const QWidget& widget) const;
  // The room a scrolling view leaves below its contents so that its last row, scrolled to the end,
  // lies above the icon (from the view's bottom edge to over the icon's top, plus a gap); 0 when
  // they do not meet.
  int bottomRoomFor(const QWidget& widget) const;
  // Keeps the widget's right contents margin at that room from now on (as it moves, resizes or
  // the icon moves); its other margins stay.
  static void keepClear(QWidget* widget);

 signals:
  void changed();

 private:
  QRect icon_;
};

}  // namespace kestrova
