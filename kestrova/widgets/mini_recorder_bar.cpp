/*
 * Shows the voice recorder's state as a thin bar and hides it when there is nothing to show.
 * setState and setLocation store their input and call rebuild on a change; rebuild asks
 * miniRecorderBarView, which touches no widget, what to show and then replaces the whole row of
 * child widgets. A left click just emits the recording page's path and leaves navigation to the
 * receiver; once setLocation reports that page, the bar hides itself.
 */
#include "kestrova/widgets/mini_recorder_bar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

#include "brenk_common/widgets/decoration_painter.h"
#include "brenk_common/widgets/icon_font.h"
#include "brenk_common/widgets/theme_manager.h"

namespace kestrova {

bool RecorderBarState::hasAudio() const {
  const bool live = status == RecorderBarStatus::recording || status == RecorderBarStatus::paused ||
                    status == RecorderBarStatus::idle;
  return live && durationSec > 0;
}

// A negative count shows as "00:00". Minutes don't roll over into hours: 3725 gives "62:05".
QString formatRecorderElapsed(int seconds) {
  const int s = std::max(0, seconds);
  return QStringLiteral("%1:%2").arg(s / 60, 2, 10, QLatin1Char('0')).arg(s % 60, 2, 10, QLatin1Char('0'));
}

MiniRecorderBarView miniRecorderBarView(const RecorderBarState& state, const QString& location) {
  MiniRecorderBarView view;
  // Idle alone isn't enough: with 0 seconds there is nothing to save and the bar stays hidden.
  const bool readyToSave = state.status == RecorderBarStatus::idle && state.durationSec > 0 && state.hasAudio();
  const bool recording = state.status == RecorderBarStatus::recording;
  const bool paused = state.status == RecorderBarStatus::paused;
  if (!(recording || paused || readyToSave)) return view;
  // Compares just the part before "?", so "/voice-recording?id=3" hides the bar too, while a
  // longer path such as "/voice-recording/3" doesn't.
  if (location.section(QLatin1Char('?'), 0, 0) == QLatin1String("/voice-recording")) return view;
  view.visible = true;
  if (recording) {
    view.mark = MiniRecorderBarView::Mark::blinkingDot;
    view.text = QStringLiteral("Recording");
  } else if (readyToSave) {
    view.mark = MiniRecorderBarView::Mark::save;
    view.text = QStringLiteral("Ready to save");
  } else {
    view.mark = MiniRecorderBarView::Mark::pause;
    view.text = QStringLiteral("Paused");
  }
  view.elapsed = formatRecorderElapsed(state.durationSec);
  return view;
}

BlinkingDot::BlinkingDot(QColor color, QWidget* parent) : QWidget(parent), color_(std::move(color)) {
  setFixedSize(8, 8);
  animation_.setStartValue(0.3);
  animation_.setEndValue(1.0);
  animation_.setDuration(900);
  connect(&animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
    opacity_ = v.toDouble();
    update();
  });
  // One run lasts 900 ms and then stops, so the blink lives on this restart. Turning the direction
  // round first makes the next run begin at the value just reached, without a jump in opacity.
  connect(&animation_, &QVariantAnimation::finished, this, [this] {
    animation_.setDirection(animation_.direction() == QAbstractAnimation::Forward ? QAbstractAnimation::Backward
                                                                                : QAbstractAnimation::Forward);
    animation_.start();
  });
  animation_.start();
}

void BlinkingDot::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setOpacity(opacity_);
  brenk::paintDecoration(p, QRectF(rect()), brenk::dec(brenk::currentTheme()).coloredDot(color_));
}

MiniRecorderBar::MiniRecorderBar(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("miniRecorderBar"));
  setCursor(Qt::PointingHandCursor);
  // A QWidget subclass doesn't paint a style sheet background without this attribute. The style
  // sheet set in rebuild also finds the bar by the object name given above.
  setAttribute(Qt::WA_StyledBackground);
  // Becomes the widget's layout, which rebuild fetches and casts to QHBoxLayout, so it must be in
  // place before the first rebuild.
  new QHBoxLayout(this);
  rebuild();
}

// The new state is stored in either case, but the widgets are replaced just when a shown value may
// differ, so repeated reports within the same second cost nothing.
void MiniRecorderBar::setState(const RecorderBarState& state) {
  const bool same = state.status == state_.status && state.durationSec == state_.durationSec &&
                    state.hasAudio() == state_.hasAudio();
  state_ = state;
  if (!same) rebuild();
}

void MiniRecorderBar::setLocation(const QString& location) {
  if (location == location_) return;
  location_ = location;
  rebuild();
}

void MiniRecorderBar::rebuild() {
  ++rebuilds_;
  view_ = miniRecorderBarView(state_, location_);
  auto* row = static_cast<QHBoxLayout*>(layout());
  // takeAt hands over the layout item but not its widget, so each is released separately; spacings
  // and the stretch have no widget. deleteLater puts the widget's deletion off until control is
  // back in the event loop.
  while (QLayoutItem* item = row->takeAt(0)) {
    if (item->widget()) item->widget()->deleteLater();
    delete item;
  }
  if (!view_.visible) {
    setFixedHeight(0);
    hide();
    return;
  }
  const brenk::ColorScheme& cs = brenk::currentTheme().colorScheme;
  // A theme may leave the container colours unset; the plain error colours then stand in.
  const QColor background = cs.errorContainer.isValid() ? cs.errorContainer : cs.error;
  const QColor content = cs.onErrorContainer.isValid() ? cs.onErrorContainer : cs.onError;
  setStyleSheet(QStringLiteral("#miniRecorderBar { background: %1; } #miniRecorderBar QLabel { color: %2; }")
                    .arg(background.name(), content.name()));
  setFixedHeight(38);
  row->setContentsMargins(16, 0, 8, 0);
  row->setSpacing(0);
  switch (view_.mark) {
    case MiniRecorderBarView::Mark::blinkingDot: row->addWidget(new BlinkingDot(content, this)); break;
    case MiniRecorderBarView::Mark::save: {
      auto* icon = new QLabel(this);
      icon->setPixmap(brenk::iconFontIcon(0xF090 /* save_alt */, content, 14).pixmap(14, 14));
      row->addWidget(icon);
      break;
    }
    case MiniRecorderBarView::Mark::pause: {
      auto* icon = new QLabel(this);
      icon->setPixmap(brenk::iconFontIcon(0xE034 /* pause */, content, 14).pixmap(14, 14));
      row->addWidget(icon);
      break;
    }
  }
  row->addSpacing(8);
  auto* text = new QLabel(view_.text, this);
  text->setObjectName(QStringLiteral("recorderState"));
  QFont f = brenk::currentTheme().textTheme.labelMedium.toFont(text->font());
  f.setWeight(QFont::DemiBold);
  text->setFont(f);
  row->addWidget(text);
  row->addSpacing(8);
  auto* elapsed = new QLabel(view_.elapsed, this);
  elapsed->setObjectName(QStringLiteral("recorderElapsed"));
  row->addWidget(elapsed);
  // Takes up the spare width, which keeps the chevron at the right edge.
  row->addStretch(1);
  auto* chevron = new QLabel(this);
  chevron->setPixmap(brenk::iconFontIcon(brenk::IconGlyph::chevronRight, content, 18).pixmap(18, 18));
  row->addWidget(chevron);
  show();
}

void MiniRecorderBar::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && view_.visible) emit openRecordingRequested(QStringLiteral("/voice-recording"));
}

}  // namespace kestrova
