#include "store/migrations.h"

#include <array>

namespace ks::store {

std::span<const char* const> Migrations() {
  // Built on first use, so no other file's static initialisation can see it
  // before the texts it points to.
  static const std::array<const char*, 14> kMigrations = {
      internal::kMigration1,  internal::kMigration2,  internal::kMigration3,
      internal::kMigration4,  internal::kMigration5,  internal::kMigration6,
      internal::kMigration7,  internal::kMigration8,  internal::kMigration9,
      internal::kMigration10, internal::kMigration11, internal::kMigration12,
      internal::kMigration13, internal::kMigration14,
  };
  return kMigrations;
}

int SchemaVersionOfProgram() { return static_cast<int>(Migrations().size()); }

}  // namespace ks::store
