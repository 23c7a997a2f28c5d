#pragma once

#include <QCoroTask>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>

#include "brenk_common/ai/interfaces/ai_service_access.h"
#include "brenk_common/ai/interfaces/ai_service_interface.h"
#include "brenk_common/ai/openai/openai_chat_service.h"
#include "brenk_common/models/prompt.h"

namespace brenk {

// A gateway client built for one use from a stored prompt, with the prompt it was built from.
struct PromptedClient {
  std::shared_ptr<OpenAIChatService> client;
  Prompt prompt;
};

// Builds a client from the prompt `promptName` for the signed-in user: refreshes the session's
// token, fetches the prompt, takes the token once (the client keeps it), and bills the calls to
// `usageTaskType` and to the user signed in at the time of each request. Fails with a plain
// Error naming the prompt when it is missing or lacks a model; the session's failures pass on.
QCoro::Task<PromptedClient> buildClientForCurrentUser(std::shared_ptr<AIServiceAccess> access, QString promptName,
                                                      QString usageTaskType);

// Rewrites one short text with the stored prompt "rewrite_prompt".
class RewriteService {
 public:
  using Progress = std::function<void(const QString&)>;
  static constexpr std::chrono::milliseconds kDefaultTimeLimit{std::chrono::seconds(60)};

  // `access` is used to fetch the prompt again when the held one has no content.
  RewriteService(std::shared_ptr<AIServiceInterface> client, Prompt prompt, std::shared_ptr<AIServiceAccess> access,
                 std::chrono::milliseconds timeLimit = kDefaultTimeLimit);

  static QCoro::Task<RewriteService> forCurrentUser(std::shared_ptr<AIServiceAccess> access,
                                                   std::chrono::milliseconds timeLimit = kDefaultTimeLimit);

  // The rewritten text (may be ""). The gateway call gets the time limit (past it:
  // TimeoutFailure "Text rewrite timed out" and the request is stopped). Every failure is logged
  // and passed on unchanged.
  QCoro::Task<QString> rewriteText(QString text, Progress progress = {}) const;

  const std::shared_ptr<AIServiceInterface>& client() const { return client_; }
  const Prompt& prompt() const { return prompt_; }

 private:
  std::shared_ptr<AIServiceInterface> client_;
  Prompt prompt_;
  std::shared_ptr<AIServiceAccess> access_;
  std::chrono::milliseconds timeLimit_;
};

}  // namespace brenk
