#pragma once

#include <QCoroTask>
#include <QList>
#include <QString>
#include <memory>

#include "brenk_common/models/message.h"
#include "brenk_common/providers/providers.h"

namespace vorta {

using CommentList = QList<std::shared_ptr<brenk::Message>>;

// An issue's comment thread. Changes work on the present list (an empty one while loading or
// after an error); failures reach the caller and leave the list as it was.
class CommentNotifier : public brenk::AsyncController<CommentList> {
 public:
  explicit CommentNotifier(QString issueId) : issueId_(std::move(issueId)) {}

  QCoro::Task<CommentList> build(brenk::Ref& ref) override;
  // The returned comment is appended.
  QCoro::Task<std::shared_ptr<brenk::Message>> addComment(QString content, QString sender);
  // Every comment with the message's id leaves the list.
  QCoro::Task<> deleteComment(std::shared_ptr<brenk::Message> message);

 private:
  CommentList currentList() const;
  QString issueId_;
};

// Keyed by issue id; kept for the run.
extern const brenk::ControllerProviderFamily<CommentNotifier, QString> commentProvider;

}  // namespace vorta
