#pragma once

#include <QWidget>

#include "brenk_common/providers/chat/global_chat_context.h"
#include "brenk_common/providers/provider_container.h"
#include "kestrova/core/router/route_table.h"

namespace kestrova {

// The "/files" page. It offers the library's assistant: while the Files branch is the one on
// show and the window is not of mobile width it publishes the files adapter for the shell to
// host, and withdraws it when it goes out of sight. Its body is the page of a screen still to
// come.
class GlobalFilesScreen : public QWidget {
  Q_OBJECT

 public:
  GlobalFilesScreen(brenk::ProviderContainer& container, const RouteMatch& match, QWidget* parent = nullptr);
  ~GlobalFilesScreen() override;

  const brenk::GlobalChatHost& chatHost() const { return chatHost_; }

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void scheduleChatSync();
  void syncChat();

  brenk::GlobalChatHost chatHost_;
  bool chatSyncScheduled_ = false;
};

}  // namespace kestrova
