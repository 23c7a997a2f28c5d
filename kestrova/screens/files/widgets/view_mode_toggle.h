#pragma once

#include <QWidget>

#include "brenk_common/providers/provider_container.h"
#include "brenk_common/providers/providers.h"

class QToolButton;

namespace kestrova {

// The list-or-grid switch of every files view: two segments, the current one checked; choosing
// the other sets the shared view mode.
class ViewModeToggle final : public QWidget {
  Q_OBJECT
 public:
  explicit ViewModeToggle(brenk::ProviderContainer& container, QWidget* parent = nullptr);

  QToolButton* listButton() const { return list_; }
  QToolButton* gridButton() const { return grid_; }

 private:
  void show(int mode);

  QToolButton* list_;
  QToolButton* grid_;
  brenk::ProviderSubscription subscription_;
};

}  // namespace kestrova
