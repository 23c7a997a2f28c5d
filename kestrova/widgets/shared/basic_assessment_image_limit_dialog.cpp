/*
 * Tells the user that an upload hit the image cap, and lets upload code reach the screen through a
 * widget that may go away at any time. WidgetUploadView holds the widget weakly, turns an upload's
 * requests into an alert or a toast, and shows nothing once the widget is gone. The alert's
 * coroutine waits for the dialog's finished signal, which OK, Esc and the window's close button
 * lead to alike.
 */
#include "kestrova/widgets/shared/basic_assessment_image_limit_dialog.h"

#include <QCoroSignal>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "brenk_common/widgets/app_indicators.h"
#include "kestrova/widgets/toast.h"

namespace kestrova {

BasicAssessmentImageLimitDialog::BasicAssessmentImageLimitDialog(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("basicAssessmentImageLimitDialog"));
  setWindowTitle(QStringLiteral("Image limit reached"));
  setModal(true);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(24, 24, 24, 20);
  column->setSpacing(16);
  auto* title = new QLabel(QStringLiteral("Image limit reached"), this);
  title->setProperty("textRole", QStringLiteral("title"));
  auto* message = new QLabel(QStringLiteral("Only 3 images are allowed for basic assessment."), this);
  message->setWordWrap(true);
  column->addWidget(title);
  column->addWidget(message);
  auto* buttons = new QHBoxLayout();
  buttons->addStretch(1);
  ok_ = new QPushButton(QStringLiteral("OK"), this);
  brenk::setButtonKind(ok_, brenk::ButtonKind::filled);
  ok_->setDefault(true);
  buttons->addWidget(ok_);
  column->addLayout(buttons);
  connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
  setMinimumWidth(320);
}

QCoro::Task<> showBasicAssessmentImageLimitDialog(QWidget* view) {
  if (!view || !view->isVisible()) co_return;
  // The view's window owns the dialog and may be destroyed during the wait, so a QPointer tracks
  // it and the delete below runs only if it still exists.
  QPointer<BasicAssessmentImageLimitDialog> dialog = new BasicAssessmentImageLimitDialog(view->window());
  dialog->open();
  co_await qCoro(dialog.data(), &QDialog::finished);
  if (dialog) dialog->deleteLater();
}

bool WidgetUploadView::isShown() const { return widget_ && widget_->isVisible(); }

QCoro::Task<> WidgetUploadView::showImageLimitDialog() {
  QPointer<QWidget> widget = widget_;
  if (!widget) co_return;
  QCoro::Task<> showing = showBasicAssessmentImageLimitDialog(widget);
  co_await std::move(showing);
}

void WidgetUploadView::showError(const QString& text) {
  // isShown() is also false for a destroyed widget, so the toast gets a live, visible one.
  if (isShown()) showErrorToast(widget_, text);
}

}  // namespace kestrova
