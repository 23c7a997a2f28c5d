// Fuzz target of the records the program reads from the service: JSON text through the program's
// reader, then every record's fromJson on the value (and on each member of an array or object).
// A record either reads or refuses with the program's own error; nothing else may escape.
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <vector>

#include "brenk_common/error/errors.h"
#include "brenk_common/models/assessment.h"
#include "brenk_common/models/assessment_file.h"
#include "brenk_common/models/assessment_image.h"
#include "brenk_common/models/customer_quote.h"
#include "brenk_common/models/line_item.h"
#include "brenk_common/models/message.h"
#include "brenk_common/models/property.h"
#include "brenk_common/models/quote_request.h"
#include "brenk_common/models/report.h"
#include "brenk_common/models/system_notification.h"
#include "brenk_common/models/user.h"
#include "brenk_common/services/chat/agent_records.h"
#include "brenk_common/utils/json.h"

namespace {

// Wraps a record type's fromJson in one common function type, so that unrelated records fit into a
// single list. The record itself is thrown away: only whether and how fromJson fails matters here.
template <typename Record>
std::function<void(const brenk::Json&)> reader() {
  return [](const brenk::Json& json) { (void)Record::fromJson(json); };
}

// The list is built on the first call and reused for every later input. A record type is covered
// only if it is named here.
const std::vector<std::function<void(const brenk::Json&)>>& readers() {
  static const std::vector<std::function<void(const brenk::Json&)>> all = {
      reader<brenk::Assessment>(), reader<brenk::AssessmentFile>(), reader<brenk::PDFPage>(), reader<brenk::AssessmentImage>(),
      reader<brenk::CustomerQuote>(), reader<brenk::CustomerQuoteSummary>(), reader<brenk::LineItem>(), reader<brenk::Message>(),
      reader<brenk::Property>(), reader<brenk::QuoteLine>(), reader<brenk::ContractorQuote>(), reader<brenk::QuoteRequest>(),
      reader<brenk::Report>(), reader<brenk::SystemNotification>(), reader<brenk::User>(),
      // The agent's records.
      reader<brenk::AgentSession>(), reader<brenk::ClientMessage>(), reader<brenk::AgentMessage>(), reader<brenk::ToolPartData>(),
      reader<brenk::Part>(), reader<brenk::PendingQuestion>(), reader<brenk::PermissionRequestPayload>(),
      reader<brenk::PermissionResultPayload>(), reader<brenk::QueuedMessageData>(), reader<brenk::GoAgentPlanSummary>(),
      reader<brenk::GoAgentGoalSummary>(), reader<brenk::GoAgentTodoItem>(), reader<brenk::SessionStateBuffer>(),
      reader<brenk::AgentSlashCommandSpec>(), reader<brenk::QueueMessageResult>()};
  return all;
}

// The try stands inside the loop, so a record that refuses the value does not keep the following
// ones from seeing it. A refusal must carry a text; an exception of another type is not caught and
// ends the run.
void readAll(const brenk::Json& json) {
  for (const auto& read : readers()) {
    try {
      read(json);
    } catch (const brenk::Error& e) {
      if (e.toString().isEmpty()) std::abort();
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  brenk::Json json;
  try {
    json = brenk::json::parse(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
  } catch (const brenk::Error&) {
    return 0;
  }
  readAll(json);
  if (json.is_array() || json.is_object()) {
    // Goes one level down and no further: for {"a":[1,2]} the readers see the whole object and
    // then [1,2], but not 1 or 2. That way a list of records reaches fromJson both as a list and
    // record by record.
    for (const auto& member : json) readAll(member);
  }
  return 0;
}
