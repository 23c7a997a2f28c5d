/*
 * Shows an id as a small muted label and copies it on a left click, confirming with a toast in the
 * label's window.
 */
#include "kestrova/widgets/uid_label.h"

#include <QFontDatabase>
#include <QMouseEvent>

#include "brenk_common/utils/spawn.h"
#include "brenk_common/widgets/theme_manager.h"
#include "kestrova/services/utils/clipboard.h"
#include "kestrova/widgets/dialog_support.h"
#include "kestrova/widgets/toast.h"

namespace kestrova {

UidLabel::UidLabel(QString id, QWidget* parent) : QLabel(parent), id_(std::move(id)) {
  setObjectName(QStringLiteral("uid_label"));
  setTextFormat(Qt::PlainText);
  // The parameter has been moved from by now, so the text is built from the member.
  setText(textFor(id_));
  QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  // The theme may size fonts in pixels, which leaves no point size to scale.
  const QFont base = font();
  // A font sized in pixels reports a point size of -1. At 20 px the label gets 17 px, and qMax
  // keeps a tiny base from rounding to 0.
  if (base.pointSizeF() > 0) mono.setPointSizeF(base.pointSizeF() * 0.85);
  else mono.setPixelSize(qMax(1, qRound(base.pixelSize() * 0.85)));
  setFont(mono);
  setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(brenk::currentTheme().colorScheme.onSurfaceVariant)));
  if (!id_.isEmpty()) {
    setCursor(Qt::PointingHandCursor);
    setToolTip(QStringLiteral("Copy UID"));
  }
}

QString UidLabel::textFor(const QString& id) { return QStringLiteral("UID: ") + (id.isEmpty() ? QStringLiteral("-") : id); }

void UidLabel::mouseReleaseEvent(QMouseEvent* event) {
  // Releasing outside the label cancels the click, as with a button.
  if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint())) {
    QLabel::mouseReleaseEvent(event);
    return;
  }
  // Accepted before the check for an empty id, so a click on "UID: -" is consumed too.
  event->accept();
  if (id_.isEmpty()) return;
  brenk::spawn(copyToClipboard(id_));
  showInfoToast(this, QStringLiteral("UID copied: ") + id_);
}

}  // namespace kestrova
