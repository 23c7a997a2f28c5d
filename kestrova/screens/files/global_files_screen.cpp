#include "kestrova/screens/files/global_files_screen.h"

#include <QHideEvent>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

#include "kestrova/screens/screen_registry.h"
#include "kestrova/services/chat/files_chat_adapter.h"
#include "kestrova/services/utils/app_utils.h"

namespace kestrova {

GlobalFilesScreen::GlobalFilesScreen(brenk::ProviderContainer& container, const RouteMatch& match, QWidget* parent)
    : QWidget(parent), chatHost_(container, brenk::ChatPanelMode::primary, /*shellHosted=*/true) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  QWidget* body = makePlaceholderScreen(match);
  body->setObjectName(QStringLiteral("globalFilesBody"));
  column->addWidget(body);
}

GlobalFilesScreen::~GlobalFilesScreen() { chatHost_.deactivate(); }

void GlobalFilesScreen::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  scheduleChatSync();
}

void GlobalFilesScreen::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  // A minimised window hides the page too; it stays the page on show.
  if (event->spontaneous()) return;
  chatHost_.deactivate();
}

void GlobalFilesScreen::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  scheduleChatSync();
}

// Publishes after the frame, once per turn however many changes it saw.
void GlobalFilesScreen::scheduleChatSync() {
  if (chatSyncScheduled_) return;
  chatSyncScheduled_ = true;
  QPointer<GlobalFilesScreen> self(this);
  QTimer::singleShot(0, this, [self] {
    if (!self) return;
    self->chatSyncScheduled_ = false;
    self->syncChat();
  });
}

void GlobalFilesScreen::syncChat() {
  if (!isVisible()) return;
  chatHost_.sync(filesChatAdapter(), isMobileWidth(window()->width()));
}

}  // namespace kestrova
