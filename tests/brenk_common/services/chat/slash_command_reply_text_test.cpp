/*
 * Gives JSON replies of slash commands to formatSlashCommandResult and compares the whole text
 * that comes back. Rows of ReplyCase drive one parameterised test for the replies that can be
 * shown. Two plain tests take the rest: replies that raise TypeError, and formatThousands at the
 * edges of its range. The rows share no state, so their order does not matter.
 */
#include <gtest/gtest.h>

#include "brenk_common/error/errors.h"
#include "brenk_common/services/chat/slash_command_reply_text.h"

using namespace brenk;

namespace {

// Holds pointers to string literals, which live as long as the program, so gtest can copy the rows
// freely.
struct ReplyCase {
  // Becomes the last part of the test's name, so it must be unique in the suite and made of ASCII
  // letters, digits or underscores, or gtest rejects it.
  const char* name;
  // Raw JSON, parsed in the test body and not while the suite is being registered.
  const char* reply;
  // The complete expected output, so line order, blank lines and a missing final newline are
  // checked as well.
  const char* text;
};

class SlashCommandReplyText : public ::testing::TestWithParam<ReplyCase> {};

// toStdString gives UTF-8, so the middle dots in the expected text match as long as this source is
// compiled with UTF-8 literals.
TEST_P(SlashCommandReplyText, WritesTheReplyAsTheConversationShowsIt) {
  EXPECT_EQ(formatSlashCommandResult(Json::parse(GetParam().reply)).toStdString(), GetParam().text);
}

// Counts lose their fraction (12.9 gives 12, 1234567.8 gives 1,234,567) and costs have four
// decimals (0.01234 gives $0.0123). 50,000 of 200,000 gives 25.0%, but a count that is not a
// number shows as ? and drops the percentage. Zero total tokens print "no usage data yet" for
// context and no line for status. A job's id and cron_expr fall back to uid and cronExpr, and
// empty or null fields vanish with their separator. Context and status replace the message with
// their own heading, while a status without lines falls back to it.
INSTANTIATE_TEST_SUITE_P(
    Replies, SlashCommandReplyText,
    ::testing::Values(
        ReplyCase{"plain", R"({"success":true,"command":"help","message":"Commands: /help","data":{}})",
                  "Commands: /help"},
        ReplyCase{"noMessageSuccess", R"({"success":true,"command":"compact"})", "/compact complete."},
        ReplyCase{"noMessageFailure", R"({"success":false,"command":"compact"})", "/compact failed."},
        ReplyCase{"noCommand", R"({"success":"yes"})", "/command failed."},
        ReplyCase{"loopEmpty", R"({"success":true,"command":"loop","message":"Jobs","data":{"jobs":[]}})",
                  "Jobs\n\nNo cron tasks."},
        ReplyCase{"loopOnlyNonMaps", R"({"success":true,"command":"loop","message":"Jobs","data":{"jobs":[1,"x"]}})",
                  "Jobs\n\nNo cron tasks."},
        ReplyCase{"loopJobs",
                  R"({"success":true,"command":"loop","message":"Jobs","data":{"jobs":[
                       {"id":"j1","status":"active","cron_expr":"0 9 * * 1","timezone":"UTC","prompt":"Weekly summary"},
                       7,
                       {"uid":"j2","cronExpr":"*/5 * * * *","status":"","prompt":null}]}})",
                  "Jobs\n\nj1 · active · 0 9 * * 1 · UTC · Weekly summary\nj2 · */5 * * * *"},
        ReplyCase{"loopJobsNotAList", R"({"success":true,"command":"loop","message":"Jobs","data":{"jobs":{}}})", "Jobs"},
        ReplyCase{"goalNone", R"({"success":true,"command":"goal","message":"No goal.","data":{"exists":false,"objective":"x"}})",
                  "No goal."},
        ReplyCase{"goalFull",
                  R"({"success":true,"command":"goal","message":"Goal","data":{"exists":true,"objective":"Price the roof",
                       "status":"usage_limited","completed":3,"total":5,"blocker":"waiting for photos"}})",
                  "Goal\nPrice the roof\nUsage limit reached · 3/5\nblocked: waiting for photos"},
        ReplyCase{"goalCountsOnly", R"({"success":true,"command":"goal","message":"Goal","data":{"exists":true,"objective":"",
                       "completed":"2","total":4.5}})",
                  "Goal\n2/4.5"},
        ReplyCase{"contextExample",
                  R"({"success":true,"command":"context","message":"ignored","data":{"model_name":"m1","context_limit":200000,
                       "last_input_tokens":50000,"total_tokens":0,"cost_usd":0.5}})",
                  "Context usage\nModel: m1\nContext: 50,000 / 200,000 (25.0%)\nTokens: no usage data yet\nCost: $0.5000"},
        ReplyCase{"contextFull",
                  R"({"success":true,"command":"context","data":{"model_name":"m2","model_override":"user","message_count":12.9,
                       "context_limit":128000,"last_input_tokens":"many","total_tokens":1234567.8,"input_tokens":1000000,
                       "compaction_threshold":100000,"compaction_count":2}})",
                  "Context usage\nModel: m2 (override)\nMessages: 12\nContext: ? / 128,000\nInput: 1,000,000 tokens (cumulative)\n"
                  "Output: ? tokens (cumulative)\nTotal: 1,234,567 tokens (cumulative)\nCompact at: 100,000 tokens\nCompactions: 2"},
        ReplyCase{"contextOnlyTokenLine", R"({"success":true,"command":"context","message":"Nothing yet","data":{"total_tokens":0}})",
                  "Context usage\nTokens: no usage data yet"},
        ReplyCase{"status",
                  R"({"success":true,"command":"status","message":"ignored","data":{"status":"idle","agent_type":"build",
                       "model_name":"m1","model_override":"x","message_count":3,"worker_connected":true,"total_tokens":45000,
                       "cost_usd":0.01234}})",
                  "Session status\nStatus: idle\nAgent: build\nModel: m1\nMessages: 3\nWorker: connected\n"
                  "Total tokens: 45,000\nCost: $0.0123"},
        ReplyCase{"statusWorkerNotTrue", R"({"success":true,"command":"status","data":{"worker_connected":"yes"}})",
                  "Session status\nWorker: disconnected"},
        ReplyCase{"statusNoLines", R"({"success":true,"command":"status","message":"All quiet","data":{"total_tokens":0,
                       "cost_usd":0}})",
                  "All quiet"},
        ReplyCase{"statusDataNotAMap", R"({"success":true,"command":"status","message":"All quiet","data":[1]})",
                  "All quiet"}),
    [](const ::testing::TestParamInfo<ReplyCase>& info) { return std::string(info.param.name); });

// A text key may be absent, and a null prompt is skipped in loopJobs, but a value of another kind
// throws. Number keys are more lenient: "many" as last_input_tokens shows as ? instead. A list in
// place of the whole reply throws too, whereas a list as the data of status falls back to the
// message.
TEST(SlashCommandReplyTextFailures, TextKeysOfAnotherKindCannotBeShown) {
  for (const char* reply : {
           R"({"success":true,"command":7})",
           R"({"success":true,"command":"help","message":["a"]})",
           R"({"success":true,"command":"goal","data":{"exists":true,"objective":3}})",
           R"({"success":true,"command":"goal","data":{"exists":true,"blocker":false}})",
           R"({"success":true,"command":"context","data":{"model_name":1}})",
           R"({"success":true,"command":"status","data":{"agent_type":{}}})",
           R"({"success":true,"command":"loop","data":{"jobs":[{"prompt":5}]}})",
           R"([])",
       }) {
    // EXPECT_THROW lets the loop go on after a failure, and the streamed reply tells which row it
    // was.
    EXPECT_THROW(formatSlashCommandResult(Json::parse(reply)), TypeError) << reply;
  }
}

// The minus sign does not count as a digit, so -45000 groups as -45,000 and 999 gets no comma. The
// smallest qint64 is the hard case: its magnitude is one more than the largest qint64, so it
// cannot be negated within the type.
TEST(SlashCommandReplyTextFailures, ThousandsGroupThreeDigitsFromTheRight) {
  const std::pair<qint64, const char*> cases[] = {
      {0, "0"}, {999, "999"}, {1000, "1,000"}, {1234567, "1,234,567"}, {-45000, "-45,000"},
      {std::numeric_limits<qint64>::min(), "-9,223,372,036,854,775,808"}};
  for (const auto& [value, text] : cases) EXPECT_EQ(formatThousands(value).toStdString(), text) << value;
}

}  // namespace
