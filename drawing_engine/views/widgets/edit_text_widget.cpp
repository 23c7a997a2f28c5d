/*
 * Runs one editing session over the canvas: the constructor builds the field and ties it to a
 * focus node, open() fades the page in and asks for the focus, and losing the focus leads to
 * onEditingComplete(), which hands the result to the controller and closes the page. Focus passes
 * through the node both ways: the event filter reports the field's focus to it, and its requests
 * move the field's focus. disposed_ marks the session as over, so that later focus changes do not
 * finish it again.
 */
#include "drawing_engine/views/widgets/edit_text_widget.h"

#include <QFocusEvent>
#include <QGraphicsOpacityEffect>
#include <QGuiApplication>
#include <QInputMethod>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QTextEdit>
#include <QTimer>

#include "drawing_engine/controllers/painter_controller.h"

namespace drawing {

namespace {
constexpr int kFadeMs = 300;
}

EditTextWidget::EditTextWidget(PainterController* controller, std::shared_ptr<const TextDrawable> drawable,
                               Notify notify, QWidget* canvas)
    : QWidget(canvas), controller_(controller), drawable_(std::move(drawable)), notify_(std::move(notify)) {
  setAttribute(Qt::WA_NoSystemBackground);
  setGeometry(canvas ? canvas->rect() : QRect());

  field_ = new QTextEdit(this);
  field_->setAcceptRichText(false);
  field_->setFrameShape(QFrame::NoFrame);
  field_->document()->setDocumentMargin(0);
  field_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  field_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  field_->setLineWrapMode(QTextEdit::WidgetWidth);
  field_->viewport()->setAutoFillBackground(false);
  field_->setStyleSheet(QStringLiteral("QTextEdit { background: transparent; }"));
  field_->installEventFilter(this);

  auto* focusNode = controller_ ? controller_->settings()->text().focusNode.data() : nullptr;
  // A node from the settings is shared and may outlive this page; without one the page makes its
  // own, which dies with it as its child.
  if (focusNode) {
    node_ = focusNode;
  } else {
    node_ = new FocusNode(this);
    ownNode_ = true;
  }
  connect(node_, &FocusNode::focusChanged, this, &EditTextWidget::focusListener);
  connect(node_, &FocusNode::focusRequested, field_, [this] { field_->setFocus(Qt::OtherFocusReason); });
  connect(node_, &FocusNode::unfocusRequested, field_, [this] { field_->clearFocus(); });

  field_->setPlainText(drawable_->text());
  connect(field_, &QTextEdit::textChanged, this, [this] {
    const QString text = field_->toPlainText();
    if (text.size() > maxLength) {
      // Typing beyond the limit is refused.
      QSignalBlocker block(field_);
      // The field's signals are blocked here, otherwise setPlainText() would emit textChanged and
      // enter this handler again. The first maxLength characters are kept and the cursor goes to
      // the end.
      field_->setPlainText(text.left(maxLength));
      field_->moveCursor(QTextCursor::End);
    }
    layoutField();
  });
  connect(QGuiApplication::inputMethod(), &QInputMethod::keyboardRectangleChanged, this,
          &EditTextWidget::didChangeMetrics);

  opacity_ = new QGraphicsOpacityEffect(this);
  opacity_->setOpacity(0);
  setGraphicsEffect(opacity_);
  fade_ = new QPropertyAnimation(opacity_, "opacity", this);
  fade_->setDuration(kFadeMs);
  rebuild();
}

// The connections go first, so that setHasFocus(false) on a shared node cannot call back into a
// half-destroyed page. A node of its own needs no such reset.
EditTextWidget::~EditTextWidget() {
  disconnect(QGuiApplication::inputMethod(), nullptr, this, nullptr);
  if (node_) {
    disconnect(node_, nullptr, this, nullptr);
    disconnect(node_, nullptr, field_, nullptr);
    if (!ownNode_) node_->setHasFocus(false);
  }
}

void EditTextWidget::open() {
  show();
  raise();
  fade_->stop();
  fade_->setStartValue(opacity_->opacity());
  fade_->setEndValue(1.0);
  fade_->start();
  // Runs once control is back in the event loop; with `this` as context the call is dropped if the
  // page is destroyed before then.
  QTimer::singleShot(0, this, [this] {
    if (node_ && !disposed_) node_->requestFocus();
  });
}

void EditTextWidget::rebuild() {
  if (!controller_) return;
  const TextStyle& style = controller_->settings()->text().textStyle;
  field_->setFont(style.font());
  QPalette palette = field_->palette();
  palette.setColor(QPalette::Text, style.color);
  palette.setColor(QPalette::Base, Qt::transparent);
  field_->setPalette(palette);
  QTextOption option = field_->document()->defaultTextOption();
  option.setAlignment(Qt::AlignHCenter);
  field_->document()->setDefaultTextOption(option);
  layoutField();
}

// Height of the canvas that the on-screen keyboard covers: keyboard height less the space beneath
// the canvas. With a screen of 800, a canvas of 600 starting at y 100 and a keyboard of 300, 100
// lies beneath, so 200 is covered.
double EditTextWidget::bottomPadding() const {
  const QScreen* screen = this->screen();
  const double s = screen ? screen->geometry().height() : height();
  const double k = QGuiApplication::inputMethod()->isVisible()
                       ? QGuiApplication::inputMethod()->keyboardRectangle().height()
                       : 0;
  const QWidget* body = parentWidget();
  const double y = body ? body->mapToGlobal(QPoint(0, 0)).y() : 0;
  const double h = body ? body->height() : s;
  return qBound(0.0, k - (s - h - y), s);
}

// Centres the field in the area above the keyboard. Setting the page's geometry can bring a resize
// event that runs this again; the rectangle is then unchanged, so it ends there.
void EditTextWidget::layoutField() {
  if (parentWidget()) setGeometry(parentWidget()->rect());
  const double padding = bottomPadding();
  const QRectF area(0, 0, width(), qMax(0.0, height() - padding));
  const QFontMetricsF metrics(field_->font());
  // The wrap width must be set before the height is read, since the number of lines depends on it.
  field_->document()->setTextWidth(area.width());
  const double lineHeight = metrics.lineSpacing();
  const double contentHeight = field_->document()->size().height();
  // From one line to maxLines, plus 2: at a line spacing of 20, content of 60 gives 62 and content
  // of 300 gives 202, beyond which the field scrolls.
  const double height = qBound(lineHeight, contentHeight, lineHeight * maxLines) + 2;
  field_->setGeometry(QRectF(0, area.center().y() - height / 2, area.width(), height).toRect());
}

void EditTextWidget::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), QColor(0, 0, 0, qRound(0.38 * 255)));
}

void EditTextWidget::mousePressEvent(QMouseEvent* event) {
  // A tap outside the field ends the editing.
  if (node_) node_->unfocus();
  // An accepted press does not travel on to the canvas below.
  event->accept();
}

void EditTextWidget::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  layoutField();
}

bool EditTextWidget::eventFilter(QObject* watched, QEvent* event) {
  if (watched == field_ && node_) {
    if (event->type() == QEvent::FocusIn) node_->setHasFocus(true);
    if (event->type() == QEvent::FocusOut) node_->setHasFocus(false);
  }
  return QWidget::eventFilter(watched, event);
}

void EditTextWidget::focusListener(bool hasFocus) {
  if (!disposed_ && !hasFocus) onEditingComplete();
}

// Any decrease of the keyboard's height counts as closing, so 300 to 250 ends the editing just as
// 300 to 0 does.
void EditTextWidget::didChangeMetrics() {
  const double inset = QGuiApplication::inputMethod()->isVisible()
                           ? QGuiApplication::inputMethod()->keyboardRectangle().height()
                           : 0;
  // The keyboard was closed: editing ends.
  if (inset < bottomViewInsets_ && node_ && node_->hasFocus()) node_->unfocus();
  bottomViewInsets_ = inset;
  layoutField();
}

void EditTextWidget::onEditingComplete() {
  if (!controller_) return;
  const QString text = field_->toPlainText().trimmed();
  if (!text.isEmpty()) {
    auto edited = drawable_->copyWith({.style = controller_->settings()->text().textStyle, .text = text});
    updateDrawable(drawable_, edited);
  } else {
    controller_->removeDrawable(drawable_);
    notify_(DrawableDeletedNotification(drawable_));
  }
  if (!disposed_) {
    // Set before close(), because disabling the field takes its focus away and would lead back
    // here through focusListener().
    disposed_ = true;
    close();
  }
}

void EditTextWidget::updateDrawable(const DrawablePtr& oldDrawable, const DrawablePtr& newDrawable) {
  controller_->replaceDrawable(oldDrawable, newDrawable, true);
}

void EditTextWidget::close() {
  field_->setEnabled(false);
  fade_->stop();
  fade_->setStartValue(opacity_->opacity());
  fade_->setEndValue(0.0);
  // Connected only now, so that the end of the fade-in does not delete the page.
  connect(fade_, &QPropertyAnimation::finished, this, &QObject::deleteLater);
  fade_->start();
}

}  // namespace drawing
