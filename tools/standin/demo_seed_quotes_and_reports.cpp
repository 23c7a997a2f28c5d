/*
 * Seeds quote requests, contractor quotes, customer quotes and reports for the "demo-photos"
 * assessment, and reports alone for "demo-tender". Both assessments should be in the store before
 * the first call, since the first quote request marks the work as done and stops later calls. Most
 * dates are counted back from the current time, so the records look recent whenever they are
 * seeded. Local lambdas add the ids, links and dates that records of a kind share.
 */
#include <chrono>
#include <ctime>
#include <string>

#include "tools/standin/demo_seed.h"
#include "tools/standin/route_support.h"

namespace standin {

namespace {

// "2025-03-07T09:30:00Z" for a time some hours before now.
std::string demoQuotesHoursAgo(int hours) {
  // A larger number of hours means an earlier time: with the clock at 12:30 UTC, 3 gives 09:30 on
  // the same day.
  const std::time_t at = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now() -
                                                                std::chrono::hours(hours));
  std::tm utc{};
  // Converts to UTC, which the literal Z in the format promises; local time here would shift every
  // date by the machine's offset. gmtime_r fills the caller's struct instead of a shared one.
  gmtime_r(&at, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
  return text;
}

Json demoQuotesRef(const std::string& id) { return Json{{"id", id}}; }

void seedDemoQuoteRequests(DocumentStore& store, const std::string& assessment) {
  // The scope is nested inside the request itself, with children under childLineItems, and no
  // "line-items" records are put. The quote lines below refer to these ids, so they must stay in
  // step.
  const Json scope = Json::array(
      {Json{{"id", "dq-scope-roof"},
            {"name", "Roof repairs"},
            {"lineItemType", "GROUP"},
            {"childLineItems",
             Json::array({Json{{"id", "dq-scope-tiles"}, {"name", "Replace cracked roof tiles"}, {"quantity", 24},
                               {"unit", "each"}},
                          Json{{"id", "dq-scope-flashing"}, {"name", "Re-seal ridge flashing"}, {"quantity", 8.5},
                               {"unit", "m"}}})}},
       Json{{"id", "dq-scope-gutter"}, {"name", "Clean and re-fix gutters"}, {"quantity", 1}, {"unit", "job"}}});
  // Stores a request whose uid equals its id and whose two dates come from one age, in hours.
  const auto request = [&](const std::string& id, const std::string& title, const std::string& status, int age) {
    store.put("quote-requests", id,
              Json{{"id", id}, {"uid", id}, {"title", title}, {"status", status}, {"assessment", demoQuotesRef(assessment)},
                   {"notes", "Access through the side gate; dog on site."}, {"scopeLineItems", scope},
                   {"createdAt", demoQuotesHoursAgo(age)}, {"updatedAt", demoQuotesHoursAgo(age)}});
  };
  request("demo-qr-roof", "Roof and gutter repairs", "OPEN", 30);
  // 24 * 12 hours makes this request twelve days old.
  request("demo-qr-fence", "Boundary fence", "CLOSED", 24 * 12);

  // `fields` is a copy, and the id and request link are set last, so they replace any such values
  // the caller put in.
  const auto contractor = [&](const std::string& id, const std::string& requestId, Json fields) {
    fields["id"] = id;
    fields["quoteRequest"] = demoQuotesRef(requestId);
    store.put("contractor-quotes", id, fields);
  };
  contractor("demo-cq-invited", "demo-qr-roof",
             Json{{"contractorName", "Harbour Roofing"}, {"contractorEmail", "quotes@harbour-roofing.test"},
                  {"status", "OPEN"}});
  // The total agrees with the lines: 2040 for the tiles, 140 x 8.5 = 1190 for the flashing and 900
  // for the gutters make 4130. Nothing computes it, so change a price and the total together.
  contractor("demo-cq-submitted", "demo-qr-roof",
             Json{{"contractorName", "Summit Builders"}, {"contractorEmail", "jobs@summit.test"}, {"status", "SUBMITTED"},
                  {"submittedAt", demoQuotesHoursAgo(20)}, {"totalAmount", 4130.0},
                  {"quoteLines", Json::array({Json{{"sourceLineItemUID", "dq-scope-tiles"}, {"unitPrice", 85.0},
                                                   {"quantity", 24}, {"totalPrice", 2040.0}},
                                              Json{{"sourceLineItemUID", "dq-scope-flashing"}, {"unitPrice", 140.0},
                                                   {"quantity", 8.5}},
                                              Json{{"sourceLineItemUID", "dq-scope-gutter"}, {"totalPrice", 900.0}}})}});
  // Here too the total follows from the lines: 80 x 24 = 1920, plus 1150 and 820, is 3890. The
  // ages must keep falling, from 30 for the request to 26 for submission and 22 for applying, or a
  // step would come before the one it depends on.
  contractor("demo-cq-applied", "demo-qr-roof",
             Json{{"contractorName", "Coastline Trades"}, {"contractorEmail", "office@coastline.test"},
                  {"status", "APPLIED"}, {"submittedAt", demoQuotesHoursAgo(26)}, {"appliedAt", demoQuotesHoursAgo(22)},
                  {"totalAmount", 3890.0},
                  {"quoteLines", Json::array({Json{{"sourceLineItemUID", "dq-scope-tiles"}, {"unitPrice", 80.0},
                                                   {"quantity", 24}},
                                              Json{{"sourceLineItemUID", "dq-scope-flashing"}, {"totalPrice", 1150.0}},
                                              Json{{"sourceLineItemUID", "dq-scope-gutter"}, {"totalPrice", 820.0}}})}});
  contractor("demo-cq-fence", "demo-qr-fence",
             Json{{"contractorName", "Northside Fencing"}, {"status", "SUBMITTED"}, {"totalAmount", 2200.0},
                  {"quoteLines", Json::array()}});
}

void seedDemoCustomerQuotes(DocumentStore& store, const std::string& assessment) {
  // `age` sets when the quote was created, in hours before now. It must be at least as large as
  // the ages of sentAt and respondedAt in `fields`, as with 72, 70 and 60 for the accepted quote.
  // lineItemUIDs is always an empty list here.
  const auto quote = [&](const std::string& id, Json fields, int age) {
    fields["id"] = id;
    fields["uid"] = id;
    fields["assessment"] = demoQuotesRef(assessment);
    fields["createdAt"] = demoQuotesHoursAgo(age);
    fields["updatedAt"] = demoQuotesHoursAgo(age);
    fields["lineItemUIDs"] = Json::array();
    store.put("customer-quotes", id, fields);
  };
  quote("demo-cust-sent",
        Json{{"title", "Roof repair quote"}, {"customerName", "Jane Smith"}, {"customerEmail", "jane.smith@example.test"},
             {"status", "SENT"}, {"revision", 2}, {"totalAmount", 1234.5}, {"currency", "NZD"},
             {"sentAt", demoQuotesHoursAgo(5)}, {"link", "https://app.kestrova.test/customer-quote/demo-cust-sent"}},
        48);
  quote("demo-cust-accepted",
        Json{{"title", "Gutter replacement"}, {"customerName", "Marco Rossi"}, {"customerEmail", "marco@example.test"},
             {"status", "ACCEPTED"}, {"revision", 1}, {"totalAmount", 1000.0}, {"currency", "EUR"},
             {"sentAt", demoQuotesHoursAgo(70)}, {"respondedAt", demoQuotesHoursAgo(60)}},
        72);
  quote("demo-cust-declined",
        Json{{"title", "Fence and gate"}, {"customerName", "Olivia Brown"}, {"status", "DECLINED"}, {"revision", 1},
             {"totalAmount", 2450.75}, {"currency", "GBP"}, {"declineReason", "Another builder was cheaper."},
             {"sentAt", demoQuotesHoursAgo(200)}, {"respondedAt", demoQuotesHoursAgo(150)}},
        220);
  // A draft has not been sent, so it has no sentAt, and it also lacks a total and a currency;
  // readers must accept their absence.
  quote("demo-cust-draft",
        Json{{"title", "Interior repaint"}, {"customerName", "Sam Lee"}, {"status", "DRAFT"}, {"revision", 1}}, 3);
}

void seedDemoReports(DocumentStore& store, const std::string& assessment, const std::string& name) {
  // Creation is put two hours before the last update, so an age of 30 gives a report created 32
  // hours ago. The assessment's name is copied in, so renaming the assessment later does not
  // change it here.
  const auto report = [&](const std::string& id, Json fields, int age) {
    fields["id"] = id;
    fields["assessment"] = Json{{"id", assessment}, {"name", name}};
    fields["contentFormat"] = "MARKDOWN";
    fields["createdAt"] = demoQuotesHoursAgo(age + 2);
    fields["updatedAt"] = demoQuotesHoursAgo(age);
    store.put("reports", id, fields);
  };
  // Keeps what follows the first hyphen: "demo-photos" gives "demo-report-photos". This keeps the
  // two assessments' reports apart. An id without a hyphen is used whole, because npos + 1 wraps
  // to 0.
  const std::string prefix = "demo-report-" + assessment.substr(assessment.find('-') + 1);
  // The full report. In renderedMarkdown the two spaces before a line break force a new line in
  // Markdown, so they must not be trimmed.
  report(prefix + "-final",
         Json{{"status", "SUCCEEDED"},
              {"overview", "## Storm damage to the roof\n\nHail broke 24 tiles on the north face."},
              {"details", "- Cracked tiles over the kitchen\n- Ridge flashing lifted for 8.5 m"},
              {"risks", "Water entry into the ceiling cavity if left over winter."},
              {"recommendations", "Replace the tiles and re-seal the flashing within two weeks."},
              {"exclusions", "Interior repainting."},
              {"conclusion", "The damage is consistent with the reported storm."},
              {"renderedMarkdown", "# " + name + " Report\n\n**Date:** 2025-03-07  \n**Assessment UID:** " + assessment +
                                       "\n\n## Overview\n\nHail broke 24 tiles on the north face."}},
         2);
  // The other three carry little beyond a status, so the text sections cannot be relied on to
  // exist.
  report(prefix + "-generating", Json{{"status", "IN_PROGRESS"}}, 30);
  report(prefix + "-review", Json{{"status", "UNDER_REVIEW"}, {"overview", "**Insurer summary**\n\nFor the claims team."}},
         24 * 4);
  report(prefix + "-draft", Json{{"status", "NOT_STARTED"}}, 24 * 20);
}

}  // namespace

void seedDemoQuotesAndReports(DocumentStore& store) {
  if (store.get("quote-requests", "demo-qr-roof")) return;
  if (store.get("assessments", "demo-photos")) {
    seedDemoQuoteRequests(store, "demo-photos");
    seedDemoCustomerQuotes(store, "demo-photos");
    // Safe to dereference without a second test, as the assessment was found just above and the
    // quote seeding writes to other collections.
    const auto photos = store.get("assessments", "demo-photos");
    seedDemoReports(store, "demo-photos", photos->value("name", std::string("Demo")));
    // The id must equal what seedDemoReports builds from the prefix and "-final".
    noteDemoRoute(store, "/reports/:reportId/edit", Json{{"reportId", "demo-report-photos-final"}});
    // The quote screens' demo pages are the demo tender's, whose request has a priced scope.
  }
  // Reads and tests in one step; the tender's reports are added whether or not the photos
  // assessment exists.
  if (const auto tender = store.get("assessments", "demo-tender")) {
    seedDemoReports(store, "demo-tender", tender->value("name", std::string("Demo")));
  }
}

}  // namespace standin
