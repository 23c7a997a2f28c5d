#pragma once

#include <QComboBox>
#include <QFont>

namespace brenk {

// A drop-down whose list of choices is made when it first opens. The toolkit's box makes its
// popup (a window with a list view, each styled by the application's sheet) on its first font
// change, and the sheet sends one to every box it styles even when the font stays as it was: a
// page's row of filters paid for lists that its first frame does not show. A change to another
// font is handled as the toolkit's box handles it.
class LazyPopupComboBox : public QComboBox {
  Q_OBJECT
 public:
  explicit LazyPopupComboBox(QWidget* parent = nullptr);
  void showPopup() override;
  // Whether the list of choices has been made.
  bool popupMade() const;

 protected:
  void changeEvent(QEvent* event) override;

 private:
  // The font the box was measured in: a font change that leaves it has nothing to measure again.
  QFont measuredFont_;
};

}  // namespace brenk
