#pragma once

#include "tools/standin/document_store.h"

namespace standin {

// The people around the demo account's first property and assessment: colleagues of its
// company and an outsider with a telephone as contacts of several roles, and a colleague on the
// assessment's team. One colleague is left without a role on the property, to be picked.
void seedDemoPeople(DocumentStore& store);

}  // namespace standin
