#pragma once

#include <optional>
#include <string>

#include "tools/standin/standin_server.h"

namespace standin {

// The module's projects are assessments of this category; their issues are line items of the
// project, their custom field definitions records of their own.
inline constexpr const char* kProjectCategory = "PROJECTMANAGEMENT";
inline constexpr const char* kIssueCollection = "line-items";
inline constexpr const char* kCustomFieldCollection = "pm-custom-fields";

// Whether the record carries a "deletedAt" (lists leave it out).
bool isDeletedRecord(const Json& doc);

// An issue the comment and attachment routes reach: a support ticket or a project's issue.
struct IssueRecord {
  std::string collection;
  Json doc;
};
// The issue `id` when the caller has `need` on it; otherwise answers 404 (403 when the caller
// may read it) and gives none. A deleted project issue is not found.
std::optional<IssueRecord> issueForCaller(StandinServer& server, const Request& req, Response& res,
                                          const std::string& id, Right need);

// A project issue as the service answers it: assignees, creator and dependencies in full, the
// chain of parents nested, and the children at every depth (deleted ones left out).
Json presentIssue(DocumentStore& store, const Json& issue);

// Applies an issue update body ({"set": ..., "remove": ...}); "" when done, else the reason it
// is refused (a parent outside the project, the issue itself or one of its descendants).
std::string applyIssueUpdate(DocumentStore& store, Json& issue, const Json& body);

// The comment and attachment routes of project issues (and tickets).
void registerPmIssueContentRoutes(StandinServer& server);

}  // namespace standin
