#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

class QAbstractScrollArea;

namespace kestrova {

class RateBookEditor;

// The place of one open product editor in the rate book's list: the editor itself once the place
// comes within a screen of the shown part of the page, before that an empty widget of the
// editor's height, so a page of open editors makes the few that are seen. The editors of one list
// share the measure of their height (`RateBookEditorHeight`): the first place asked for its size
// makes its editor and measures it; the others take that height until they are built. A place
// can be given to another product (`showProduct`): an editor it has built shows that product in
// its fields, so another page of open rows reuses the places and editors of the page before.
class RateBookEditorSlot : public QWidget {
  Q_OBJECT

 public:
  // The height the editors of one list share; none until the first is measured.
  using SharedHeight = std::shared_ptr<int>;
  using MakeEditor = std::function<RateBookEditor*(QWidget* parent)>;
  RateBookEditorSlot(MakeEditor make, SharedHeight height, QWidget* parent = nullptr);

  // The place is another product's: `make` builds its editor from now on, and an editor already
  // built is given to `show` to show that product.
  void showProduct(MakeEditor make, const std::function<void(RateBookEditor&)>& show);

  // None while the place waits.
  RateBookEditor* editor() const { return editor_; }
  bool isBuilt() const { return editor_ != nullptr; }
  // Builds the editor when the place lies within a screen of the shown part of its scrolled page
  // (or of its window, outside one).
  void buildIfNearView();

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  bool event(QEvent* event) override;

 private:
  void build();
  void followScrolling();
  void checkWhenPlaced();

  MakeEditor make_;
  SharedHeight height_;
  RateBookEditor* editor_ = nullptr;
  bool checkQueued_ = false;
  QPointer<QAbstractScrollArea> scrolled_;
};

}  // namespace kestrova
