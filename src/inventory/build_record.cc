/*
 * Turns the build's JSON record into a BuildRecord and keeps one for the whole process.
 * ParseBuildRecord reads a module and its replacement through the same ModuleFromJson. ThisBuild
 * parses the built-in text once, falling back to the compiler's name and version when that text is
 * refused.
 */
#include "inventory/build_record.h"

#include "base/errors.h"
#include "base/json.h"
#include "inventory/json_read.h"

namespace ks::inventory {
namespace {

Module ModuleFromJson(const Json& j) {
  return Module{.ecosystem = TextOf(j, "ecosystem"),
                .path = TextOf(j, "path"),
                .version = TextOf(j, "version"),
                .checksum = TextOf(j, "checksum"),
                .licence = TextOf(j, "licence")};
}

std::string CompilerVersion() {
#if defined(__clang__)
  return "Clang " __clang_version__;
#elif defined(__GNUC__)
  return "GNU " __VERSION__;
#else
  return "";
#endif
}

}  // namespace

BuildRecord ParseBuildRecord(std::string_view text) {
  const Json j = ParseOrderedJson(text);
  if (!j.is_object()) throw InvalidArgument("buildinfo.json is not a JSON object");
  BuildRecord r{.toolchain = TextOf(j, "compiler"), .flags = TextOf(j, "flags")};
  r.modules = ListOf<UsedModule>(j, "modules", [](const Json& m) {
    UsedModule used{ModuleFromJson(m)};
    if (const Json* replace = Member(m, "replace")) used.replace = ModuleFromJson(*replace);
    return used;
  });
  return r;
}

const BuildRecord& ThisBuild() {
  // The language runs this initialiser once, even when several threads call first together; later
  // calls return the same object, so references to it stay valid.
  static const BuildRecord record = [] {
    try {
      return ParseBuildRecord(BuildInfoJson());
    } catch (const InvalidArgument&) {  // a damaged record: the compiler alone stands in
      return BuildRecord{.toolchain = CompilerVersion()};
    }
  }();
  return record;
}

}  // namespace ks::inventory
