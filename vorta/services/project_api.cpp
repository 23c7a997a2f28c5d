/*
 * Reads and changes projects and checks whether a slug is free. A method builds its address,
 * awaits a single request and passes the response to a strict reply helper, except for the delete,
 * which drops it. Ids that go into the path are checked while the address is built, so an empty
 * one fails before sending. No state is kept between calls; callers work with the records
 * returned.
 */
#include "vorta/services/project_api.h"

#include "vorta/services/request_parts.h"

using namespace brenk;

namespace vorta {

QCoro::Task<QList<Assessment>> ProjectApi::list() const {
  const QString address = url({"pm", "projects"});
  const HttpResponse response = co_await get(address, QStringLiteral("listProjects"));
  co_return reply::strictList<Assessment>(response, &Assessment::fromJson, "projects");
}

QCoro::Task<Assessment> ProjectApi::create(QString name, std::optional<QString> description,
                                           ProcessingStatus status) const {
  const QString address = url({"pm", "projects"});
  Json body = Json::object();
  body["name"] = name.toStdString();
  // An absent and an empty description are treated alike: both leave the key out, so the body
  // holds just "name" and "status".
  if (description && !description->isEmpty()) body["description"] = description->toStdString();
  body["status"] = toWire(status).toStdString();
  const HttpResponse response = co_await post(address, std::move(body), QStringLiteral("createProject"));
  co_return reply::record(response, &Assessment::fromJson, "created project");
}

QCoro::Task<Assessment> ProjectApi::update(QString projectId, Json changes) const {
  const QString address = url({"pm", "projects", projectPathId(projectId)});
  const HttpResponse response = co_await put(address, std::move(changes), QStringLiteral("updateProject"));
  co_return reply::record(response, &Assessment::fromJson, "updated project");
}

QCoro::Task<Assessment> ProjectApi::setStarred(QString projectId, bool starred) const {
  const QString address = url({"pm", "projects", projectPathId(projectId), "star"});
  // Declared ahead of the branches because either request fills it and the parsing below is
  // shared. Unlike the delete of a whole project, the DELETE reply here is read and must hold the
  // project.
  HttpResponse response;
  if (starred) {
    // The PUT carries an empty body; the address alone says what to star.
    response = co_await put(address, HttpBody(), QStringLiteral("starProject"));
  } else {
    response = co_await del(address, QStringLiteral("unstarProject"));
  }
  co_return reply::record(response, &Assessment::fromJson, "starred project");
}

QCoro::Task<> ProjectApi::remove(QString projectId) const {
  const QString address = url({"pm", "projects", projectPathId(projectId)});
  co_await del(address, QStringLiteral("deleteProject"));
}

QCoro::Task<bool> ProjectApi::isSlugAvailable(QString slug, QString excludeProjectId) const {
  ApiQuery query;
  query.add(QStringLiteral("slug"), slug).add(QStringLiteral("excludeId"), excludeProjectId);
  const QString address = url({"pm", "projects", "slug-availability"}, query);
  const HttpResponse response = co_await get(address, QStringLiteral("checkPMProjectSlug"));
  const Json answer = reply::object(response, "slug availability");
  const Json* available = json::find(answer, "available");
  // The order of the tests matters: the pointer is checked before it is used, and the type before
  // get<bool>(), which throws on a non-boolean. A missing key, null, 1 or the text "true"
  // therefore all give false, while a reply that is not an object has already failed above.
  co_return available && available->is_boolean() && available->get<bool>();
}

}  // namespace vorta
