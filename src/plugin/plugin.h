// File: plugin/plugin.h
//
// The contract every kind of data source implements. A kind is a `Plugin`: it describes
// itself, checks a configuration and opens a configured source. An opened source is a
// `Source`: it is tested, lists its tables, samples column values and runs one reading query at
// a time under limits. A kind may also be an `Endpointer`, listing the network endpoints a
// configured source contacts.
//
// Thread safety: one open Source is shared by every request that uses its configured source,
// so every Source method must be safe to call from several threads at once. Describe is called
// while the registry's lock is held and must never touch the registry.
//
// Errors: failures are exceptions. Query gives `Refused` when a check refused the query before
// it ran, NotTestedError, QueryTimeoutError, SourceBusyError (bare or wrapped) or
// NotReadOnlyError as listed in plugin/errors.h; anything else is the database's own error.
//
// Example:
//   const ks::plugin::Plugin* kind = ks::plugin::Get("files");
//   std::unique_ptr<ks::plugin::Source> source = kind->Open(config);
//   ks::plugin::Result result = source->Query(ctx, "SELECT 1", {});
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "base/context.h"
#include "plugin/errors.h"
#include "plugin/records.h"

namespace ks::plugin {

class Source {
 public:
  virtual ~Source() = default;

  // Releases what the source holds.
  virtual void Close() = 0;

  // How query writers and the language model write SQL for this source.
  virtual Dialect GetDialect() const = 0;

  // Never fails: a problem is a "failing" health with its detail.
  virtual Health GetHealth(const Context& ctx) const = 0;

  // The tables the source exposes, with personal columns marked.
  virtual Catalog Introspect(const Context& ctx) const = 0;

  // Runs one reading query. The result holds at most the row limit of rows; `truncated` and a
  // note say when more existed.
  virtual Result Query(const Context& ctx, const std::string& sql,
                       const QueryOptions& options) const = 0;

  // Up to n of the column's most frequent non-null values as texts, most frequent first. An n
  // from 1 to 100 is taken unchanged, any other n means 25. A personal column gives
  // PersonalColumnError.
  virtual std::vector<std::string> Sample(const Context& ctx, const std::string& table,
                                          const std::string& column, int n) const = 0;

  // Never fails as an operation: every problem is a failed step of the report. `ok` only when no
  // step failed, and then `snapshot` is present.
  virtual TestReport Test(const Context& ctx) const = 0;
};

class Plugin {
 public:
  virtual ~Plugin() = default;

  // Cheap, without side effects; depends only on the program.
  virtual Description Describe() const = 0;

  // Validates the settings first (failing as Validate does) and contacts nothing.
  virtual std::unique_ptr<Source> Open(const Config& config) const = 0;

  // Throws (as a rule an Invalid naming the field) when the settings are unusable.
  virtual void Validate(const Config& config) const = 0;
};

// Optional beside Plugin: the network endpoints a source so configured contacts. `config`
// holds only the name, the settings and the desktop flag; contacts nothing.
class Endpointer {
 public:
  virtual ~Endpointer() = default;
  virtual std::vector<Endpoint> Endpoints(const Config& config) const = 0;
};

}  // namespace ks::plugin
