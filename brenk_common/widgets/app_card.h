#pragma once

#include <QFrame>
#include <QMargins>
#include <QVBoxLayout>
#include <optional>

#include "brenk_common/theme/extensions/app_decorations.h"

namespace brenk {

// The common card: the theme's card decoration (selected, elevated or plain, optionally with
// another fill) around its content. Room for the decoration's shadows is kept around the box.
// Clickable cards (setInteractive) show a hover layer and emit tapped / longPressed.
class AppCard : public QFrame {
  Q_OBJECT

 public:
  explicit AppCard(QWidget* parent = nullptr);

  // Lays out content inside the card's padding (the card owns a vertical layout).
  QVBoxLayout* contentLayout() const { return layout_; }
  void setPadding(const QMargins& padding);
  void setSelected(bool selected);
  void setElevated(bool elevated);
  void setFillColor(std::optional<QColor> color);
  void setInteractive(bool interactive);
  bool isSelected() const { return selected_; }

  // The decoration drawn now: selected wins over elevated; a fill colour replaces the fill.
  BoxDecoration decoration() const;

 signals:
  void tapped();
  void longPressed();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void refreshMargins();

  QVBoxLayout* layout_;
  QMargins padding_{16, 16, 16, 16};
  bool selected_ = false;
  bool elevated_ = false;
  bool interactive_ = false;
  bool hovered_ = false;
  bool pressed_ = false;
  qint64 pressStartMs_ = 0;
  std::optional<QColor> fill_;
};

}  // namespace brenk
