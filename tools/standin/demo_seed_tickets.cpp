/*
 * Gives the demo account four support tickets in different states, one of them filled out with bug
 * details, an attachment, a comment and a link to the photo assessment. Tickets are assembled in
 * memory and stored when complete. The ids of the tickets come from stamping, so a repeated run is
 * recognised by the creator of existing tickets and not by a fixed id. The photo assessment should
 * be seeded before this runs, or the bug goes without its link.
 */
#include "tools/standin/demo_seed_tickets.h"

#include "tools/standin/demo_seed.h"
#include "tools/standin/demo_seed_dashboard.h"
#include "tools/standin/route_support.h"
#include "tools/standin/ticket_records.h"

namespace standin {

namespace {

Json demoTicket(const Json& user, const char* name, const char* type, const char* status, const std::string& description,
                double createdDaysAgo, double updatedDaysAgo) {
  // No id is passed in, yet the callers read one from the result, so routes::stamped has to supply
  // it.
  Json doc = routes::stamped(Json{{"name", name},
                                  {"lineItemType", type},
                                  {"status", status},
                                  {"description", description},
                                  {"createdBy", routes::refTo(user)},
                                  {"messages", Json::array()},
                                  {"attachments", Json::array()}});
  // The ages are written after stamping, so they replace any times set there. Both count back from
  // now, so createdDaysAgo should be the larger of the two.
  doc["createdAt"] = demoTimeAgo(createdDaysAgo);
  doc["updatedAt"] = demoTimeAgo(updatedDaysAgo);
  return doc;
}

// The bug details as the client writes them: the text, one line feed and the fenced block.
std::string withBugDetails(const std::string& text, const Json& details) {
  // The block is an HTML comment, so a Markdown view does not show it. The details are dumped on a
  // single line between the two markers, for example {"severity":"medium"}.
  return text + "\n<!-- vorta-meta\n" + details.dump() + "\nvorta-meta -->";
}

}  // namespace

void seedDemoTickets(StandinServer& server, const Json& user) {
  DocumentStore& store = server.store();
  const std::string userId = user.value("id", std::string());
  // Any ticket created by the account stops the seed, also one the user wrote by hand.
  if (!routes::referring(store, kTicketCollection, "createdBy", userId).empty()) return;
  // Checked apart from the tickets: an existing support project of any id is kept and no second
  // one is added.
  if (store.list(kSupportProjectCollection).empty()) {
    const Json project = routes::stamped(Json{{"id", "demo-support"}, {"name", "Support"}, {"category", "PROJECT"}});
    store.put(kSupportProjectCollection, "demo-support", project);
  }

  Json bug = demoTicket(
      user, "Photos upload twice on a slow connection", "BUG", "NOT_STARTED",
      withBugDetails("Uploading the kitchen photos over the site's mobile connection stores each photo twice.",
                     Json{{"severity", "high"},
                          {"reproSteps", Json::array({"Open the kitchen assessment", "Add three photos on a slow connection"})},
                          {"expectedBehavior", "Each photo is stored once"},
                          {"actualBehavior", "Every photo shows up twice in the gallery"}}),
      6, 1);
  // A negative age lies ahead, so the ticket ends nine days from now.
  bug["timeEnd"] = demoTimeAgo(-9);
  if (auto assessment = store.get("assessments", "demo-photos")) bug["relatedAssessment"] = routes::refTo(*assessment);
  const std::string log = "12:01:07 upload kitchen-ceiling.jpg started\n12:01:39 retry after timeout\n"
                          "12:01:52 upload kitchen-ceiling.jpg stored (2 copies)\n";
  // The object has a fixed id, while the file record around it gets its id from stamping.
  const Json object = storeDemoBytes(server, "demo-ticket-upload-log", log, "text/plain");
  const Json file = routes::stamped(Json{{"name", "upload-log.txt"}, {"file", object}, {"status", "NOT_STARTED"}});
  store.put("assessment-files", file["id"].get<std::string>(), file);
  // The ticket holds a full copy of the file record, which is also stored on its own above.
  bug["attachments"].push_back(file);
  Json comment = routes::stamped(Json{{"content", "Thanks, we can see the duplicate uploads in our logs and are on it."},
                                      {"sender", "Support Team"}});
  // Two days ago falls between the ticket's creation six days ago and its last update one day ago,
  // which keeps the history in order.
  comment["createdAt"] = demoTimeAgo(2);
  comment["updatedAt"] = comment["createdAt"];
  bug["messages"].push_back(comment);
  // Stored last, when the attachment and the comment are in the ticket.
  store.put(kTicketCollection, bug["id"].get<std::string>(), bug);

  const Json task = demoTicket(user, "Add the company logo to quote PDFs", "TASK", "IN_PROGRESS",
                               "Our quotes should carry the company logo in the header.", 14, 3);
  const Json done = demoTicket(user, "Report export misses the cover page", "BUG", "SUCCEEDED",
                               withBugDetails("The exported report starts at the summary.", Json{{"severity", "medium"}}),
                               30, 20);
  const Json cancelled = demoTicket(user, "Dark mode for the sign-in page", "TASK", "CANCELLED",
                                    "The sign-in page stays light when the system is dark.", 40, 35);
  // Pointers avoid copying the three tickets into a list.
  for (const Json* ticket : {&task, &done, &cancelled}) {
    store.put(kTicketCollection, (*ticket)["id"].get<std::string>(), *ticket);
  }
  // The id differs from one seeding to the next, so the route takes it from the ticket just
  // stored.
  noteDemoRoute(store, "/tickets/:ticketId", Json{{"ticketId", bug["id"]}});
}

}  // namespace standin
