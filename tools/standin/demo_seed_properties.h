#pragma once

#include <optional>

#include "tools/standin/document_store.h"

namespace standin {

// The portfolio of `user`: 45 properties, a third each residential, commercial and industrial,
// some without a name, an owner or an insurer, created a day apart from 1 March 2025 (the last
// one newest), all owned by `user`; and, with a teammate (a member of the user's company), two
// properties of the teammate's own.
void seedDemoProperties(DocumentStore& store, const Json& user, const std::optional<Json>& teammate);

}  // namespace standin
