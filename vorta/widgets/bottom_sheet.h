#pragma once

#include <QCoroTask>
#include <QWidget>
#include <functional>
#include <optional>

#include "brenk_common/widgets/overlay_dialog.h"

class QVBoxLayout;

namespace vorta {

// The surface of the module's bottom sheets: the theme's sheet colour with top corners of 16.
class BottomSheetSurface : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kTopRadius = 16;
  explicit BottomSheetSurface(QWidget* parent = nullptr);
  void setContent(QWidget* content);

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  QVBoxLayout* column_ = nullptr;
};

// Shows the builder's content in a modal sheet across the bottom of the context's window; a
// click above it dismisses it. Completes with the value it is closed with, or none.
template <typename T>
QCoro::Task<std::optional<T>> showBottomSheet(QWidget* context,
                                              std::function<QWidget*(QWidget* host, brenk::OverlayComplete<T> complete)> builder) {
  std::function<QWidget*(QWidget*, brenk::OverlayComplete<T>)> framed =
      [builder = std::move(builder)](QWidget* host, brenk::OverlayComplete<T> complete) -> QWidget* {
    if (auto* overlay = qobject_cast<brenk::OverlayDialogHost*>(host)) {
      overlay->setPlacement(brenk::OverlayDialogHost::Placement::bottomSheet);
    }
    auto* surface = new BottomSheetSurface(host);
    surface->setContent(builder(surface, std::move(complete)));
    return surface;
  };
  auto result = co_await brenk::showOverlayDialog<T>(context, std::move(framed));
  co_return result;
}

}  // namespace vorta
