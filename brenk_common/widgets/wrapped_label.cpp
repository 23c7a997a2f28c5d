#include "brenk_common/widgets/wrapped_label.h"

#include <QEvent>

namespace brenk {

WrappedLabel::WrappedLabel(const QString& text, QWidget* parent) : QLabel(text, parent) { setWordWrap(true); }

WrappedLabel::Measured WrappedLabel::measuredNow() const {
  return Measured{text(),   font(), contentsMargins(), margin(), indent(), static_cast<int>(alignment()),
                  static_cast<int>(textFormat()), wordWrap()};
}

int WrappedLabel::heightForWidth(int width) const {
  Measured now = measuredNow();
  if (!(now == measured_)) {
    measured_ = std::move(now);
    kept_.fill(KeptHeight{});
    next_ = 0;
  }
  for (const KeptHeight& k : kept_) {
    if (k.width == width) return k.height;
  }
  const int height = QLabel::heightForWidth(width);
  kept_[static_cast<size_t>(next_)] = KeptHeight{width, height};
  next_ = (next_ + 1) % static_cast<int>(kept_.size());
  return height;
}

void WrappedLabel::changeEvent(QEvent* event) {
  // A style sheet or style can change the text's room without changing anything kept above.
  if (event->type() == QEvent::StyleChange || event->type() == QEvent::FontChange) {
    kept_.fill(KeptHeight{});
    next_ = 0;
  }
  QLabel::changeEvent(event);
}

}  // namespace brenk
