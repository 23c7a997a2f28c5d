#pragma once

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>
#include <functional>

#include "brenk_common/providers/provider_container.h"

class QWidget;

namespace brenk {
class FloatingChatPanel;
}

namespace kestrova {

// The program-wide assistant panel over one area: the window's pages (the publications that are
// not shell-hosted) or the shell's content column (the shell-hosted ones). It follows the
// published context, the shared panel placement and the area's size, shows the panel from a
// window width of 768, and tells its owner the width to keep free beside the content while the
// panel is docked. The panel is made on the first publication it shows and then only hidden, so
// its session link and view state survive a release and a later publication.
class GlobalChatPanelSlot : public QObject {
  Q_OBJECT

 public:
  GlobalChatPanelSlot(brenk::ProviderContainer& container, QWidget* area, QString viewKey, bool shellHosted,
                      std::function<void(int)> onReservedWidth);
  // The round icon it published goes with it.
  ~GlobalChatPanelSlot() override;

  brenk::FloatingChatPanel* panel() const;
  // How often the panel was made or given new options.
  int panelBuilds() const { return panelBuilds_; }
  int reservedWidth() const { return reserved_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void refresh();

  brenk::ProviderContainer& container_;
  QWidget* area_;
  QString viewKey_;
  bool shellHosted_;
  std::function<void(int)> onReservedWidth_;
  QPointer<brenk::FloatingChatPanel> panel_;
  int panelBuilds_ = 0;
  int reserved_ = 0;
  QRect publishedIcon_;  // in the window's coordinates; empty while none shows
  brenk::ProviderSubscription context_;
  brenk::ProviderSubscription placement_;
};

}  // namespace kestrova
