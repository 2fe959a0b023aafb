// File: files/store/schema.h
//
// The meta tables of the files database and their migrations. InitSchema runs
// at every open and is idempotent: on a current file every creation is a
// no-op, every added column already exists and no loose chat row remains.
#pragma once

#include "files/store/store.h"

namespace ks::files::store {

// Creates the meta tables, adds the columns later versions introduced, gathers
// chat rows without a conversation into one "Earlier messages" conversation,
// then creates the side tables. Stops at the first failure.
void InitSchema(Conn& conn);

}  // namespace ks::files::store
