#pragma once

#include <QString>
#include <QWidget>
#include <functional>
#include <memory>

#include "brenk_common/models/message.h"
#include "brenk_common/providers/provider_container.h"
#include "brenk_common/widgets/app_card.h"

class QLabel;
class QPlainTextEdit;
class QToolButton;
class QVBoxLayout;

namespace vorta {

// One comment: the sender's initial in a round avatar, the sender, the age, a small cross that
// runs `onDelete`, and the text below (both shown as plain text, line breaks kept).
class CommentTile : public QWidget {
  Q_OBJECT
 public:
  CommentTile(std::shared_ptr<brenk::Message> comment, std::function<void()> onDelete, QWidget* parent = nullptr);
  QLabel* senderLabel() const { return sender_; }
  QLabel* ageLabel() const { return age_; }
  QLabel* contentLabel() const { return content_; }
  QString initial() const { return initial_; }

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  QString initial_;
  QLabel* sender_ = nullptr;
  QLabel* age_ = nullptr;
  QLabel* content_ = nullptr;
};

// The comments of one issue: the thread as the issue's comment holder has it, an input and
// "Send". A send signs the comment with the signed-in user's name; a failure keeps the text and
// says "Failed to send: …". A tile's cross deletes its comment at once.
class CommentThread : public brenk::AppCard {
  Q_OBJECT
 public:
  CommentThread(brenk::ProviderContainer& container, QString issueId, QWidget* parent = nullptr);
  QPlainTextEdit* input() const { return input_; }
  QToolButton* sendButton() const { return send_; }
  bool isSending() const { return sending_; }
  QList<CommentTile*> tiles() const;
  void send();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void showComments();
  void setSending(bool sending);

  brenk::ProviderContainer& container_;
  QString issueId_;
  bool sending_ = false;
  QVBoxLayout* list_ = nullptr;
  QPlainTextEdit* input_ = nullptr;
  QToolButton* send_ = nullptr;
  brenk::ProviderSubscription comments_;
};

}  // namespace vorta
