/*
 * Answers the agent's slash commands and its inline completion from fixed tables and the session's
 * stored messages. slashCommand splits the input into a name and arguments, takes mutex_ and runs
 * the first branch whose name matches; goal, loop, clear and compact can change the session's
 * Runtime, the others only read. usageOf works out the token figures from the messages on each
 * command, so no counter has to be kept in step with the history. The catalogue describes the
 * commands to clients and to help, but does not dispatch them.
 */
#include <sstream>
#include <vector>

#include "tools/standin/agent_script.h"
#include "tools/standin/route_support.h"
#include "tools/standin/standin_server.h"

namespace standin {

namespace {

// Phrases the inline completion continues.
const char* const kAgentCompletionPhrases[] = {
    "Summarise the damage found so far",
    "Suggest line items for the water damage in the kitchen",
    "List the photos that still need a description",
    "What is the total of the scope of works?",
};

// slashCommand tests names and aliases by hand, so a new command or alias needs an entry here and
// a branch there.
Json agentCommandCatalogue() {
  return Json::array({
      Json{{"name", "help"}, {"aliases", Json::array({"?"})}, {"description", "Show the available commands"},
           {"argument_hint", ""}, {"hidden", false}, {"scope", "session"}},
      Json{{"name", "status"}, {"aliases", Json::array()}, {"description", "Show the session status"},
           {"argument_hint", ""}, {"hidden", false}, {"scope", "session"}},
      Json{{"name", "context"}, {"aliases", Json::array({"ctx"})}, {"description", "Show the context usage"},
           {"argument_hint", ""}, {"hidden", false}, {"scope", "session"}},
      Json{{"name", "compact"}, {"aliases", Json::array()}, {"description", "Compact the conversation"},
           {"argument_hint", ""}, {"hidden", false}, {"scope", "session"}},
      Json{{"name", "clear"}, {"aliases", Json::array({"reset"})}, {"description", "Clear the conversation"},
           {"argument_hint", ""}, {"hidden", false}, {"scope", "session"}},
      Json{{"name", "goal"}, {"aliases", Json::array()}, {"description", "Show or set the session goal"},
           {"argument_hint", "[objective]"}, {"hidden", false}, {"scope", "session"}},
      Json{{"name", "loop"}, {"aliases", Json::array({"cron"})}, {"description", "List or schedule recurring prompts"},
           {"argument_hint", "[minute hour day month weekday prompt]"}, {"hidden", false}, {"scope", "session"}},
      Json{{"name", "debug"}, {"aliases", Json::array()}, {"description", "Service diagnostics"},
           {"argument_hint", ""}, {"hidden", true}, {"scope", "admin"}},
  });
}

// Token figures of a conversation: a token for every four characters, what the user wrote as
// input and what the assistant wrote as output.
struct AgentCommandUsage {
  long long input = 0;
  long long output = 0;
  long long total() const { return input + output; }
  // A thousand tokens each way give 1000 * 0.000003 + 1000 * 0.000015 = 0.018.
  double costUsd() const { return static_cast<double>(input) * 0.000003 + static_cast<double>(output) * 0.000015; }
};

// Whatever is not from the user counts as output, also a message without a role.
AgentCommandUsage usageOf(const Json& messages) {
  AgentCommandUsage usage;
  for (const Json& message : messages) {
    // Adding 3 before the division rounds up: 5 bytes give 8 / 4 = 2 tokens, 4 bytes give 1 and an
    // empty message gives 0.
    const long long tokens = static_cast<long long>(message.value("content", std::string()).size() + 3) / 4;
    (message.value("role", std::string()) == "user" ? usage.input : usage.output) += tokens;
  }
  return usage;
}

// Splits at runs of white space, so repeated blanks give no empty words and a blank text gives an
// empty list.
std::vector<std::string> wordsOf(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> words;
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

}  // namespace

void AgentScript::slashCommands(httplib::Response& res) {
  StandinServer::sendJson(res, 200, Json{{"commands", agentCommandCatalogue()}});
}

// Returns just the rest of the first phrase that starts with the prefix, case included: "List"
// gives " the photos that still need a description".
std::string AgentScript::completionOf(const std::string& prefix) {
  for (const char* phrase : kAgentCompletionPhrases) {
    const std::string p = phrase;
    // An empty prefix would match the first phrase, so it is ruled out; a phrase typed in full has
    // nothing left to add.
    if (!prefix.empty() && p.size() > prefix.size() && p.compare(0, prefix.size(), prefix) == 0) {
      return p.substr(prefix.size());
    }
  }
  return {};
}

// Holds mutex_ for the whole command, so the caller must not hold it. A refused or unknown command
// still returns a normal result, told apart by its success member.
Json AgentScript::slashCommand(const std::string& id, const std::string& input) {
  std::string text = input;
  if (!text.empty() && text[0] == '/') text = text.substr(1);
  // "/goal Dry the kitchen" gives the name "goal" and the arguments "Dry the kitchen". Only the
  // first space splits; without one the whole text is the name.
  const std::string name = text.substr(0, text.find(' '));
  const std::string args = text.find(' ') == std::string::npos ? "" : text.substr(text.find(' ') + 1);
  std::lock_guard lock(mutex_);
  Runtime& rt = runtimeLocked(id);
  const Json messages = messagesOf(id);
  const size_t messageCount = messages.size();
  const AgentCommandUsage usage = usageOf(messages);
  if (name == "status") {
    const auto doc = sessionDoc(id);
    Json data{{"status", rt.state.value("status", std::string("idle"))},
              {"agent_type", doc ? doc->value("agent_type", std::string("build")) : "build"},
              {"model_name", "standin-model"},
              {"message_count", messageCount},
              {"worker_connected", !doc || doc->value("worker_connected", true)},
              {"total_tokens", usage.total()}};
    // Without tokens cost_usd is left out rather than sent as zero.
    if (usage.total() > 0) data["cost_usd"] = usage.costUsd();
    return Json{{"success", true}, {"command", "status"}, {"message", "Session status"}, {"data", std::move(data)}};
  }
  if (name == "context" || name == "ctx") {
    Json data{{"model_name", "standin-model"},
              {"message_count", messageCount},
              {"context_limit", 200000},
              {"last_input_tokens", usage.total()},
              {"total_tokens", usage.total()},
              {"input_tokens", usage.input},
              {"output_tokens", usage.output},
              {"compaction_threshold", 160000},
              {"compaction_count", 0}};
    if (usage.total() > 0) data["cost_usd"] = usage.costUsd();
    return Json{{"success", true}, {"command", "context"}, {"message", "Context usage"}, {"data", std::move(data)}};
  }
  if (name == "goal") {
    // Arguments replace the goal first, and the code below then reports it; a goal that is not a
    // string counts as unset.
    if (!args.empty()) rt.goal = args;
    if (!rt.goal.is_string()) {
      return Json{{"success", true}, {"command", "goal"}, {"message", "No goal set."}, {"data", {{"exists", false}}}};
    }
    return Json{{"success", true},
                {"command", "goal"},
                {"message", args.empty() ? "Current goal" : "Goal set."},
                {"data", {{"exists", true}, {"objective", rt.goal}, {"status", "active"}, {"completed", 0}, {"total", 1}}}};
  }
  if (name == "loop" || name == "cron") {
    const std::vector<std::string> words = wordsOf(args);
    std::string message = "Scheduled prompts";
    if (!words.empty()) {
      // Five schedule fields and at least one word of prompt make six; with fewer nothing is
      // stored. No words at all just lists the jobs.
      if (words.size() < 6) {
        return Json{{"success", false},
                    {"command", "loop"},
                    {"message", "Usage: /loop <minute> <hour> <day> <month> <weekday> <prompt>"},
                    {"data", {{"jobs", rt.cronJobs}}}};
      }
      // "0 9 * * 1 Check the photos" gives the expression "0 9 * * 1" and the prompt "Check the
      // photos". Words are joined with single spaces, so wider gaps in the input are lost.
      std::string expression = words[0];
      for (size_t i = 1; i < 5; ++i) expression += " " + words[i];
      std::string prompt = words[5];
      for (size_t i = 6; i < words.size(); ++i) prompt += " " + words[i];
      rt.cronJobs.push_back(Json{{"id", "cron-" + std::to_string(rt.nextCronJob++)},
                                 {"status", "scheduled"},
                                 {"cron_expr", expression},
                                 {"timezone", "UTC"},
                                 {"prompt", prompt}});
      message = "Prompt scheduled.";
    }
    return Json{{"success", true}, {"command", "loop"}, {"message", message}, {"data", {{"jobs", rt.cronJobs}}}};
  }
  if (name == "help" || name == "?") {
    std::string lines = "Commands:";
    for (const auto& entry : agentCommandCatalogue()) {
      if (!entry["hidden"].get<bool>()) lines += " /" + entry["name"].get<std::string>();
    }
    return Json{{"success", true}, {"command", "help"}, {"message", lines}, {"data", Json::object()}};
  }
  if (name == "clear" || name == "reset") {
    // messagesOf reads these documents as the history, so removing them empties the conversation;
    // the unfinished reply is in the runtime state and is blanked separately.
    for (const auto& message : server_.store().findBy("agent-messages", "session_id", Json(id))) {
      server_.store().remove("agent-messages", message["id"].get<std::string>());
    }
    rt.state["streaming_text"] = "";
    ++rt.version;
    pushLocked(id, "clear_chat", Json::object());
    return Json{{"success", true}, {"command", "clear"}, {"message", "Conversation cleared."}, {"data", Json::object()}};
  }
  if (name == "compact") {
    ++rt.version;
    return Json{{"success", true},
                {"command", "compact"},
                {"message", "Conversation compacted."},
                {"data", {{"messages_before", messageCount}, {"messages_after", messageCount}}}};
  }
  return Json{{"success", false}, {"command", name}, {"message", "Unknown command: /" + name}, {"data", Json::object()}};
}

}  // namespace standin
