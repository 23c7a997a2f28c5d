/*
 * Draws a row of checkable buttons and keeps exactly the chosen one checked by hand, without a
 * button group. A press goes through setSelected() and then to the callback, while a call to
 * setSelected() from outside moves the mark silently. The buttons animate their own selection
 * whenever their checked state changes.
 */
#include "kestrova/screens/properties/properties_tab_switcher.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QVariantAnimation>

#include "brenk_common/theme/theme_data.h"
#include "brenk_common/widgets/app_card.h"
#include "brenk_common/widgets/decoration_painter.h"
#include "brenk_common/widgets/theme_manager.h"
#include "kestrova/widgets/dialog_support.h"

namespace kestrova {

namespace {

// One tab: its label centred, on the selected-card look while selected (faded in over 200 ms).
class PropertiesTabButton : public QAbstractButton {
 public:
  PropertiesTabButton(const QString& text, bool compact, QWidget* parent) : QAbstractButton(parent), compact_(compact) {
    setText(text);
    setObjectName(QStringLiteral("propertiesTab"));
    setCursor(Qt::PointingHandCursor);
    setCheckable(true);
    fade_.setDuration(200);
    fade_.setStartValue(0.0);
    fade_.setEndValue(1.0);
    connect(&fade_, &QVariantAnimation::valueChanged, this, [this] { update(); });
    // The same animation runs forward for on and backward for off. Turned round midway it
    // continues from the present opacity: a tab deselected 80 ms into its fade takes about 80 ms
    // to fade out.
    connect(this, &QAbstractButton::toggled, this, [this](bool on) {
      fade_.setDirection(on ? QAbstractAnimation::Forward : QAbstractAnimation::Backward);
      fade_.start();
    });
  }

  // Measured in the heavier selected font for both states, so a tab does not change width when it
  // is chosen. A compact label 60 wide and 17 high gives 88 by 33; the wide form gives 84 by 41.
  QSize sizeHint() const override {
    QFont f = labelFont(true);
    const QFontMetrics fm(f);
    return compact_ ? QSize(fm.horizontalAdvance(text()) + 28, fm.height() + 16)
                    : QSize(fm.horizontalAdvance(text()) + 24, fm.height() + 24);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    const brenk::ThemeData& t = brenk::currentTheme();
    const brenk::ColorScheme& cs = t.colorScheme;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The animation's value counts while it runs; at rest the checked state decides.
    const double on = fade_.state() == QAbstractAnimation::Running ? fade_.currentValue().toDouble()
                                                                    : (isChecked() ? 1.0 : 0.0);
    if (on > 0) {
      p.setOpacity(on);
      brenk::paintDecoration(p, QRectF(rect()).adjusted(2, 2, -2, -2), brenk::dec(t).cardSelected());
      // Full opacity is restored so the fade does not reach the label.
      p.setOpacity(1);
    }
    if (underMouse() && !isChecked()) {
      p.setPen(Qt::NoPen);
      p.setBrush(faded(cs.onSurface, 0.05));
      p.drawRoundedRect(QRectF(rect()).adjusted(2, 2, -2, -2), brenk::AppShape::sm, brenk::AppShape::sm);
    }
    p.setFont(labelFont(isChecked()));
    const QColor variant = cs.onSurfaceVariant.isValid() ? cs.onSurfaceVariant : cs.onSurface;
    p.setPen(isChecked() ? cs.primary : variant);
    p.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, text());
  }
  void enterEvent(QEnterEvent* event) override {
    QAbstractButton::enterEvent(event);
    // The hover tint is painted from underMouse(), so entering and leaving must each ask for a
    // repaint.
    update();
  }
  void leaveEvent(QEvent* event) override {
    QAbstractButton::leaveEvent(event);
    update();
  }

 private:
  QFont labelFont(bool selected) const {
    QFont f = font();
    if (compact_) f.setPixelSize(13);
    f.setWeight(selected ? QFont::DemiBold : QFont::Normal);
    return f;
  }

  bool compact_;
  QVariantAnimation fade_;
};

}  // namespace

PropertiesTabSwitcher::PropertiesTabSwitcher(const QStringList& labels, int selected, bool compact,
                                             std::function<void(int)> onChanged, QWidget* parent)
    : QWidget(parent), selected_(selected), onChanged_(std::move(onChanged)) {
  setObjectName(QStringLiteral("propertiesTabSwitcher"));
  const brenk::ColorScheme& cs = brenk::currentTheme().colorScheme;
  const QColor lowest = cs.surfaceContainerLowest.isValid() ? cs.surfaceContainerLowest : cs.surface;
  auto* outer = new QHBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  QHBoxLayout* row = nullptr;
  // The strip scrolls sideways with its bars hidden, so labels that do not fit keep their full
  // size.
  if (compact) {
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("propertiesTabScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* strip = new QWidget(scroll);
    strip->setObjectName(QStringLiteral("propertiesTabStrip"));
    strip->setAttribute(Qt::WA_StyledBackground);
    strip->setStyleSheet(QStringLiteral("#propertiesTabStrip { background: %1; border-radius: 8px; }").arg(cssColor(lowest)));
    row = new QHBoxLayout(strip);
    row->setContentsMargins(8, 6, 8, 6);
    row->setSpacing(6);
    scroll->setWidget(strip);
    outer->addWidget(scroll);
  } else {
    auto* card = new brenk::AppCard(this);
    card->setFillColor(lowest);
    card->setPadding(QMargins(4, 4, 4, 4));
    row = new QHBoxLayout;
    row->setSpacing(4);
    card->contentLayout()->addLayout(row);
    outer->addWidget(card);
  }
  for (int i = 0; i < labels.size(); ++i) {
    auto* button = new PropertiesTabButton(labels[i], compact, this);
    button->setChecked(i == selected_);
    // A click first toggles a checkable button, so pressing the selected tab would clear it;
    // setSelected() checks it again. setChecked() does not emit clicked, so the callback can
    // safely call setSelected() without a loop.
    connect(button, &QAbstractButton::clicked, this, [this, i] {
      setSelected(i);
      if (onChanged_) onChanged_(i);
    });
    // Wide tabs get equal stretch and compact ones none; the stretch added after the loop keeps
    // those to the left.
    row->addWidget(button, compact ? 0 : 1);
    buttons_ << button;
  }
  if (compact) {
    row->addStretch(1);
    // The 12 is the strip's top and bottom margin of 6 each: a button 33 high gives 45. Without
    // labels the height is 40.
    const int height = buttons_.isEmpty() ? 40 : buttons_.front()->sizeHint().height() + 12;
    setFixedHeight(height);
  }
}

// Does not call onChanged_. An index with no button leaves all of them unchecked.
void PropertiesTabSwitcher::setSelected(int index) {
  selected_ = index;
  for (int i = 0; i < buttons_.size(); ++i) buttons_[i]->setChecked(i == index);
}

QStringList PropertiesTabSwitcher::labels() const {
  QStringList out;
  for (QAbstractButton* button : buttons_) out << button->text();
  return out;
}

}  // namespace kestrova
