#pragma once

#include <QString>

#include "brenk_common/api/service_url.h"
#include "brenk_common/utils/json.h"

namespace vorta {

// Path segments of the module's requests (an empty id is refused before anything is sent).
inline brenk::PathId projectPathId(const QString& id) { return brenk::PathId(id, "project id"); }
inline brenk::PathId issuePathId(const QString& id) { return brenk::PathId(id, "issue id"); }

// {key: value}. Bodies built inside coroutines use this rather than a braced JSON literal, which
// this compiler cannot keep in a coroutine frame.
inline brenk::Json jsonWith(const char* key, brenk::Json value) {
  brenk::Json object = brenk::Json::object();
  object[key] = std::move(value);
  return object;
}
// {"id": id}
inline brenk::Json idRef(const QString& id) { return jsonWith("id", id.toStdString()); }

}  // namespace vorta
