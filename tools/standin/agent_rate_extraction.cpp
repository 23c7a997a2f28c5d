/*
 * Builds the turn for a session whose category is rate extraction: it stores made-up rates for the
 * named files and returns the steps that report them. runTurns calls it with mutex_ held when no
 * scripted turn waits, and uses defaultTurn when it returns nothing. The rates are stored while
 * the turn is built, before its first step plays, so a cancel during the steps does not take them
 * back. A refusal goes through the same steps with no rates and the reason as the reply.
 */
#include <string>

#include "tools/standin/agent_script.h"
#include "tools/standin/membership_rules.h"
#include "tools/standin/route_support.h"
#include "tools/standin/standin_server.h"

namespace standin {

namespace {

// One row of the table below; price is the base to which the number of the file is added.
struct ExtractedRate {
  const char* name;
  const char* category;
  const char* unit;
  double price;
};
// What a staged rate file "contains": three rates each, priced a little apart per file.
const ExtractedRate kExtractedRates[] = {
    {"Colorbond roof sheet 0.42 BMT", "Roofing", "m", 38.5},
    {"Ridge capping supply and fit", "Roofing", "lm", 27.0},
    {"Labour - roof plumber", "Labour", "hour", 95.0},
};

}  // namespace

std::optional<AgentTurn> AgentScript::rateExtractionTurn(const std::string& id, const Json& metadata) {
  const auto doc = sessionDoc(id);
  // createSession stores null for a text that was not given, so the value is fetched as Json;
  // asking for a string would throw on null.
  if (!doc || doc->value("assessment_category", Json()) != "rate-extraction") return std::nullopt;
  const Json files = metadata.is_object() ? metadata.value("rate_extraction_file_uids", Json()) : Json();
  if (!files.is_array() || files.empty()) return std::nullopt;

  DocumentStore& store = server_.store();
  const std::string caller = doc->value("user_uid", std::string());
  const bool company = doc->value("rate_scope", Json()) == "company";
  // The caller owns the rates unless the session has company scope; then the first company found
  // owns them, provided the caller manages it.
  std::string owner = "user:" + caller;
  std::string refusal;
  if (company) {
    const auto companies = routes::companiesOf(store, caller);
    if (companies.empty()) {
      refusal = "You do not belong to a company, so there is no company rate book to add to.";
    } else if (!membership::managesEntity(store, caller, *companies.begin())) {
      refusal = "Only company owners and admins can extract or edit company rates.";
    } else {
      owner = "company:" + *companies.begin();
    }
  }
  int added = 0;
  if (refusal.empty()) {
    int fileNumber = 0;
    for (const Json& file : files) {
      // Entries that are not text are passed over and take no number.
      if (!file.is_string()) continue;
      // The number is added to each price: a base of 38.5 becomes 39.5 for the first file and 40.5
      // for the second.
      ++fileNumber;
      for (const ExtractedRate& rate : kExtractedRates) {
        Json product = routes::stamped(Json{{"name", std::string(rate.name) + " (" + file.get<std::string>() + ")"},
                                            {"category", rate.category},
                                            {"unit", rate.unit},
                                            {"price", rate.price + fileNumber},
                                            {"country", "AU"},
                                            {"description", "Extracted from rate file " + file.get<std::string>()},
                                            {"citation", "rate-book/" + file.get<std::string>()}});
        product["owner"] = owner;
        store.put("user-products", product["id"].get<std::string>(), product);
        ++added;
      }
    }
  }
  const std::string reply = refusal.empty() ? "I read " + std::to_string(files.size()) + " staged file(s) and added " +
                                                  std::to_string(added) + " rates to the rate book."
                                            : refusal;
  AgentTurn turn;
  turn.push_back({"thinking", Json{{"content", "Reading the staged rate files"}}});
  turn.push_back({"tool_call", Json{{"tool_call", {{"name", "create_user_rates"}, {"arguments", {{"file_uids", files}}}}}}});
  turn.push_back({"tool_result", Json{{"tool_result", {{"name", "create_user_rates"},
                                                       {"output", std::to_string(added) + " rates created"}}}}});
  // The reply goes last because runTurns stores the last message when it is the assistant's;
  // storing it here too would double it.
  Json messages = messagesOf(id);
  messages.push_back(Json{{"role", "assistant"}, {"content", reply}});
  turn.push_back({"state_changed", Json{{"state_diff",
                                         {{"messages", messages},
                                          {"streaming_text", ""},
                                          {"status", "idle"},
                                          {"agent_status", "idle"},
                                          {"current_tool", nullptr}}}}});
  turn.push_back({"complete", Json{{"finish_reason", "stop"}}});
  return turn;
}

}  // namespace standin
