// File: store/migrations.h
//
// The numbered schema migrations of app.db. Migration i (from 1) is
// `Migrations()[i - 1]`; the count is the program's schema version. Each text
// holds several statements and runs as one transaction (see store/store.h).
#pragma once

#include <span>

namespace ks::store {

// The migration texts in order; never changes at run time.
std::span<const char* const> Migrations();

// The program's schema version: the number of migrations.
int SchemaVersionOfProgram();

namespace internal {
extern const char* const kMigration1;
extern const char* const kMigration2;
extern const char* const kMigration3;
extern const char* const kMigration4;
extern const char* const kMigration5;
extern const char* const kMigration6;
extern const char* const kMigration7;
extern const char* const kMigration8;
extern const char* const kMigration9;
extern const char* const kMigration10;
extern const char* const kMigration11;
extern const char* const kMigration12;
extern const char* const kMigration13;
extern const char* const kMigration14;
}  // namespace internal

}  // namespace ks::store
