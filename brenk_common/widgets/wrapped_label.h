#pragma once

#include <QFont>
#include <QLabel>
#include <QMargins>
#include <QString>
#include <array>

namespace brenk {

// A word-wrapped label that keeps the heights it measured for its last eight widths until its
// text, font, margins, indent, alignment, format or style change. Layouts ask a wrapped label for
// its height on every pass, at several widths when a row beside it wraps (a heading beside a
// flow of buttons is asked at six or seven), and each answer of a plain label lays the paragraph
// out again.
class WrappedLabel : public QLabel {
 public:
  explicit WrappedLabel(const QString& text = QString(), QWidget* parent = nullptr);

  int heightForWidth(int width) const override;

 protected:
  void changeEvent(QEvent* event) override;

 private:
  // What the kept heights were measured for.
  struct Measured {
    QString text;
    QFont font;
    QMargins contents;
    int margin = 0;
    int indent = 0;
    int alignment = 0;
    int format = 0;
    bool wrap = false;
    bool operator==(const Measured&) const = default;
  };
  Measured measuredNow() const;

  struct KeptHeight {
    int width = -1;
    int height = 0;
  };
  mutable Measured measured_;
  mutable std::array<KeptHeight, 8> kept_{};
  mutable int next_ = 0;  // the place the next measured width takes
};

}  // namespace brenk
