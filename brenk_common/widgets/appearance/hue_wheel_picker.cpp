/*
 * Lets the user choose an opaque colour, as a plain widget or inside a dialog. Clicks and drags on
 * the wheel become a hue angle and a saturation, the slider holds the value, and color() joins the
 * three. Either input repaints the wheel and emits colorChanged, which the dialog copies into its
 * current colour. Hue and saturation are stored apart from the result, so moving the slider to
 * black and back keeps the hue.
 */
#include "brenk_common/widgets/appearance/hue_wheel_picker.h"

#include <QConicalGradient>
#include <QDialogButtonBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadialGradient>
#include <QScrollArea>
#include <QSlider>
#include <QVBoxLayout>
#include <QtMath>
#include <algorithm>

namespace brenk {

// Holds no colour of its own: it paints the owner's state and hands mouse positions to pickAt.
class HueWheelPicker::Wheel : public QWidget {
 public:
  explicit Wheel(HueWheelPicker* owner) : QWidget(owner), owner_(owner) {
    setFixedSize(kAreaWidth, kAreaHeight);
    setCursor(Qt::CrossCursor);
  }
  QPointF centre() const { return QPointF(width() / 2.0, height() / 2.0); }
  // 224 / 2 - 4 = 108 at the fixed size. Painting, pointFor and pickAt share it, so the marker
  // lands where the click was.
  double radius() const { return std::min(width(), height()) / 2.0 - 4; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF c = centre();
    const double r = radius();
    QConicalGradient hues(c, 0);
    // The gradient runs counterclockwise from three o'clock, as the angles in pointFor and pickAt
    // do. The last stop is almost red again, which closes the circle.
    for (int i = 0; i <= 6; ++i) hues.setColorAt(i / 6.0, QColor::fromHsvF(std::min(i / 6.0, 0.9999), 1, 1));
    p.setPen(Qt::NoPen);
    p.setBrush(hues);
    p.drawEllipse(c, r, r);
    // White fading towards the rim mixes as HSV saturation does: half way out, half white and half
    // pure hue.
    QRadialGradient white(c, r);
    white.setColorAt(0, Qt::white);
    white.setColorAt(1, QColor(255, 255, 255, 0));
    p.setBrush(white);
    p.drawEllipse(c, r, r);
    const double value = owner_->value_->value() / 255.0;
    // Black over the disc darkens it by the value: a slider at 64 gives an alpha of 191.
    p.setBrush(QColor(0, 0, 0, qRound((1 - value) * 255)));
    p.drawEllipse(c, r, r);
    const QPointF marker = owner_->pointFor(owner_->hue_, owner_->saturation_);
    p.setBrush(owner_->color());
    p.setPen(QPen(Qt::white, 2));
    p.drawEllipse(marker, 7, 7);
    p.setPen(QPen(QColor(0, 0, 0, 90), 1));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(marker, 8.5, 8.5);
  }
  void mousePressEvent(QMouseEvent* event) override { owner_->pickAt(event->position()); }
  void mouseMoveEvent(QMouseEvent* event) override {
    if (event->buttons() & Qt::LeftButton) owner_->pickAt(event->position());
  }

 private:
  HueWheelPicker* owner_;
};

HueWheelPicker::HueWheelPicker(const QColor& initial, QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("hueWheelPicker"));
  const QColor start = initial.isValid() ? initial.toHsv() : QColor(Qt::white).toHsv();
  // Greys have no hue and report -1, which becomes 0 here; their saturation of 0 puts the marker
  // at the centre.
  hue_ = std::max(0.0, double(start.hsvHueF())) * 360.0;
  saturation_ = double(start.hsvSaturationF());
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(12);
  value_ = new QSlider(Qt::Horizontal, this);
  value_->setObjectName(QStringLiteral("colorValueSlider"));
  value_->setRange(0, 255);
  value_->setValue(start.value());
  value_->setFixedWidth(kAreaWidth);
  wheel_ = new Wheel(this);
  wheel_->setObjectName(QStringLiteral("hueWheel"));
  column->addWidget(wheel_, 0, Qt::AlignHCenter);
  column->addWidget(value_, 0, Qt::AlignHCenter);
  // Connected after the start value is set, so construction emits nothing.
  connect(value_, &QSlider::valueChanged, this, [this] {
    wheel_->update();
    emit colorChanged(color());
  });
}

QColor HueWheelPicker::color() const {
  return QColor::fromHsvF(std::clamp(hue_ / 360.0, 0.0, 0.9999), saturation_, value_->value() / 255.0);
}

QPointF HueWheelPicker::pointFor(double hue, double saturation) const {
  const double angle = qDegreesToRadians(hue);
  const double distance = saturation * wheel_->radius();
  return wheel_->centre() + QPointF(std::cos(angle) * distance, -std::sin(angle) * distance);
}

void HueWheelPicker::pickAt(const QPointF& point) {
  const QPointF d = point - wheel_->centre();
  // Screen y grows downwards, so it is negated. A point straight below the centre gives -90,
  // stored as 270.
  double angle = qRadiansToDegrees(std::atan2(-d.y(), d.x()));
  if (angle < 0) angle += 360;
  hue_ = angle;
  // A drag may leave the disc: 54 units out gives 0.5, and 108 or more gives 1.
  saturation_ = std::min(1.0, std::hypot(d.x(), d.y()) / wheel_->radius());
  wheel_->update();
  emit colorChanged(color());
}

ColorPickerDialog::ColorPickerDialog(const QColor& initial, const QString& title, const QString& acceptText,
                                     QWidget* parent)
    : QDialog(parent), current_(initial) {
  setObjectName(QStringLiteral("colorPickerDialog"));
  setWindowTitle(title);
  current_.setAlpha(255);
  auto* column = new QVBoxLayout(this);
  auto* heading = new QLabel(title, this);
  heading->setProperty("textRole", "titleLarge");
  column->addWidget(heading);
  auto* scroll = new QScrollArea(this);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  picker_ = new HueWheelPicker(current_, scroll);
  scroll->setWidget(picker_);
  scroll->setMinimumSize(picker_->sizeHint() + QSize(4, 4));
  column->addWidget(scroll, 1);
  // Cancelling does not restore the start colour, so callers must check the dialog's result before
  // using currentColor.
  connect(picker_, &HueWheelPicker::colorChanged, this, [this](const QColor& c) { current_ = c; });
  auto* buttons = new QDialogButtonBox(this);
  QPushButton* cancel = buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
  QPushButton* accept = buttons->addButton(acceptText, QDialogButtonBox::AcceptRole);
  cancel->setObjectName(QStringLiteral("colorCancel"));
  accept->setObjectName(QStringLiteral("colorSelect"));
  cancel->setProperty("buttonKind", QStringLiteral("text"));
  accept->setProperty("buttonKind", QStringLiteral("filled"));
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  column->addWidget(buttons);
}

}  // namespace brenk
