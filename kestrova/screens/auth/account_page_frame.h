#pragma once

#include <QWidget>

class QScrollArea;
class QVBoxLayout;

namespace brenk {
class GradientPanel;
}

namespace kestrova {

// The page of the program's own account forms: narrower than 900 the form stands alone,
// centred and scrollable (inset 24); from 900 two equal panes, the form on the surface colour
// (inset 48) and a panel with the theme's primary gradient holding the page's message.
class AccountPageFrame : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kWideFrom = 900;

  struct Widths {
    int wide = 500;
    int narrow = 400;
  };
  // `form` and `panelContent` become children of the frame.
  AccountPageFrame(QWidget* form, QWidget* panelContent, Widths widths, bool scrollBars, QWidget* parent = nullptr);

  bool isWide() const { return wide_; }
  brenk::GradientPanel* panel() const { return panel_; }

 signals:
  void wideChanged(bool wide);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void apply(bool wide);

  QWidget* form_;
  Widths widths_;
  QScrollArea* scroll_;
  QWidget* surface_;
  brenk::GradientPanel* panel_;
  bool wide_ = false;
  bool applied_ = false;
};

// The panel's content: an optional icon (size 120) above a text (36, weight 700, line height
// 1.4, centred) in the on-primary colour of the theme the page is drawn in.
QWidget* makeAccountPanelContent(char16_t iconGlyph, const QString& text, QWidget* parent);

}  // namespace kestrova
