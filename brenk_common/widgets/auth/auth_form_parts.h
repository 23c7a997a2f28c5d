#pragma once

#include <QColor>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <optional>

#include "brenk_common/theme/extensions/app_decorations.h"
#include "brenk_common/theme/gradient_config.h"
#include "brenk_common/theme/theme_data.h"
#include "brenk_common/widgets/progress_ring.h"

class QHBoxLayout;

namespace brenk {

// A push button that shows a progress ring in place of its label while busy (and is disabled
// then).
class BusyButton : public QPushButton {
  Q_OBJECT

 public:
  BusyButton(const QString& text, int ringSize, QWidget* parent = nullptr);
  void setBusy(bool busy);
  bool isBusy() const { return busy_; }
  void setRingColor(const QColor& color) { ring_->setColor(color); }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  QString label_;
  ProgressRing* ring_;
  bool busy_ = false;
};

// A labelled text field with its message line under it. The label may carry a red " *"; a
// helper line can stand under the field; a check's message replaces nothing else.
class FormTextField : public QWidget {
  Q_OBJECT

 public:
  FormTextField(const QString& label, QWidget* parent = nullptr, bool required = false);
  QLineEdit* lineEdit() const { return edit_; }
  QString text() const { return edit_->text(); }
  void setText(const QString& text) { edit_->setText(text); }
  void setHint(const QString& hint) { edit_->setPlaceholderText(hint); }
  void setLabel(const QString& label);
  QString labelText() const { return labelText_; }
  void setObscured(bool obscured);
  void setHelperText(const QString& text);
  // Shows the message under the field (and the error border), or clears it.
  void setError(const std::optional<QString>& message);
  std::optional<QString> error() const;

 private:
  void refreshLabel();
  void styleErrorMessage();

  QString labelText_;
  bool required_;
  QLabel* label_;
  QLineEdit* edit_;
  QLabel* helper_;
  QLabel* error_;
};

// A box for a form's failure message, drawn with a decoration of the theme; hidden while there
// is no message. The message is plain text.
class MessageBanner : public QWidget {
  Q_OBJECT

 public:
  using DecorationPick = std::function<BoxDecoration(const ThemeData&)>;
  using ColorPick = std::function<QColor(const ThemeData&)>;
  MessageBanner(DecorationPick decoration, ColorPick textColor, QWidget* parent = nullptr);
  void setMessage(const std::optional<QString>& message);
  std::optional<QString> message() const;
  QLabel* label() const { return label_; }

 protected:
  void paintEvent(QPaintEvent*) override;
  void changeEvent(QEvent* event) override;

 private:
  void refreshColors();

  DecorationPick decoration_;
  ColorPick textColor_;
  QLabel* label_;
};

// The sign-in pages' error box: the theme's tinted surface in the error colour with a border
// at 0.3, the message in the error colour.
MessageBanner* makeTintedErrorBanner(QWidget* parent);

// A link-styled text button (primary colour, optionally underlined, pointing-hand cursor).
QPushButton* makeLinkButton(const QString& text, QWidget* parent, bool underlined = false, int fontPixelSize = 0);
// The style sheet of such a button (font size 0: the inherited one).
QString linkButtonStyle(const QColor& color, bool underlined, int fontPixelSize);
// A centred row: a plain text followed directly by a link-styled button; the text wraps when
// the row is narrower than both.
QWidget* makePromptRow(const QString& prompt, QPushButton* link, QWidget* parent);

// A label in a text size and weight (pixel sizes), word-wrapped, plain text.
QLabel* makeTextLabel(const QString& text, int pixelSize, int weight, QWidget* parent,
                      Qt::Alignment alignment = Qt::AlignLeft);

// The logo at a height: the image asset when it loads, else the product name as text in the
// primary colour (size 0.6 × height unless given, weight 700, letter spacing 1.2).
class BrandLogo : public QWidget {
  Q_OBJECT

 public:
  BrandLogo(const QString& assetPath, int height, QWidget* parent = nullptr, std::optional<int> textPixelSize = std::nullopt);
  bool showsImage() const { return !pixmap_.isNull(); }
  void setLogoHeight(int height, std::optional<int> textPixelSize = std::nullopt);
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  // The picture `height_` high in device pixels at `ratio`.
  void loadPixmap(qreal ratio);

  QString assetPath_;
  QPixmap pixmap_;  // device pixels, its ratio set: drawn unscaled
  QPixmap darkPixmap_;  // the logo with its dark ink in `darkInk_`, for dark themes
  QColor darkInk_;
  int height_;
  int textSize_;
};

// A panel filled with a linear gradient; children lay out over it.
class GradientPanel : public QWidget {
  Q_OBJECT

 public:
  explicit GradientPanel(LinearGradient gradient, QWidget* parent = nullptr);
  // A panel whose gradient is taken from the theme it is drawn in, each time it paints.
  explicit GradientPanel(std::function<LinearGradient(const ThemeData&)> source, QWidget* parent = nullptr);
  void setGradient(LinearGradient gradient);
  LinearGradient gradient() const;

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  LinearGradient gradient_;
  std::function<LinearGradient(const ThemeData&)> source_;
};

// Top-left to bottom-right from the theme's primary colour to its primary container.
LinearGradient primaryDiagonalGradient(const ThemeData& theme);

}  // namespace brenk
