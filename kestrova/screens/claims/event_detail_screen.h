#pragma once

#include <QList>
#include <QWidget>
#include <memory>

#include "brenk_common/models/event.h"
#include "brenk_common/providers/provider_container.h"
#include "brenk_common/services/chat/chat_message.h"
#include "kestrova/screens/screen_navigation_support.h"
#include "kestrova/services/handlers/assessment_creation_handler.h"

namespace kestrova {

// One claim ("/claims/:eventId"): its overview, texts, extracted details, evidence photos and
// the agent's conversation about it, from the record the claims list handed over; without a
// record, the not-found view.
class EventDetailScreen : public QWidget {
  Q_OBJECT

 public:
  EventDetailScreen(brenk::ProviderContainer& container, std::shared_ptr<brenk::Event> event, ShellRouting routing,
                    QWidget* parent = nullptr);

  bool isLoadingMessages() const { return loading_; }
  const QList<brenk::ChatMessage>& messages() const { return messages_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void rebuild();
  QWidget* buildHeader();
  QWidget* buildContent(bool narrow);
  QWidget* buildMessagesPanel();
  QWidget* buildInlineMessages();
  QWidget* buildConversationBody(QWidget* parent);
  QCoro::Task<> loadAgentMessages();
  QCoro::Task<> createAssessment();

  brenk::ProviderContainer& container_;
  std::shared_ptr<brenk::Event> event_;
  ShellRouting routing_;
  QWidget* body_ = nullptr;
  bool narrow_ = false;
  bool built_ = false;
  bool loading_ = false;
  QList<brenk::ChatMessage> messages_;
};

}  // namespace kestrova
