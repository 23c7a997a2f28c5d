#pragma once

#include <QPointer>
#include <QPropertyAnimation>
#include <QWidget>
#include <functional>

#include "drawing_engine/controllers/drawables/text_drawable.h"
#include "drawing_engine/controllers/notifications/painter_canvas_notification.h"
#include "drawing_engine/controllers/settings/focus_node.h"

class QGraphicsOpacityEffect;
class QTextEdit;

namespace drawing {

class PainterController;

// The text editor page: a dimmed cover over the canvas with one centred field holding the words
// of a text drawable. When the field loses the focus the trimmed words replace the drawable's
// (in the current text style) as one undo step; emptied words remove the drawable.
class EditTextWidget : public QWidget {
  Q_OBJECT
 public:
  static constexpr int maxLength = 1000;
  static constexpr int maxLines = 10;

  using Notify = std::function<bool(const PainterCanvasNotification&)>;
  EditTextWidget(PainterController* controller, std::shared_ptr<const TextDrawable> drawable, Notify notify,
                 QWidget* canvas);
  ~EditTextWidget() override;

  // Shows the page (fading in) and gives the field the focus after the first frame.
  void open();
  // Follows the controller's current text style.
  void rebuild();

  QTextEdit* field() const { return field_; }
  FocusNode* focusNode() const { return node_; }
  bool isClosing() const { return disposed_; }

  void onEditingComplete();
  void didChangeMetrics();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void focusListener(bool hasFocus);
  void updateDrawable(const DrawablePtr& oldDrawable, const DrawablePtr& newDrawable);
  void layoutField();
  double bottomPadding() const;
  void close();

  QPointer<PainterController> controller_;
  std::shared_ptr<const TextDrawable> drawable_;
  Notify notify_;
  QTextEdit* field_;
  QPointer<FocusNode> node_;
  bool ownNode_ = false;
  double bottomViewInsets_ = 0;
  bool disposed_ = false;
  QGraphicsOpacityEffect* opacity_;
  QPropertyAnimation* fade_;
};

}  // namespace drawing
