// File: app/source_cache.h
//
// The data sources of the application, between the plug-ins and the stored sources: each
// stored source is opened through its plug-in once and shared until the source or its last
// test changes; sources are tested (recording status, snapshot and report, then calling the
// application's tested hooks), checked and saved, and deleted with what the program keeps for
// them elsewhere. Failures a person should understand leave as coded errors (ks::Error):
// "KS3-3001" unknown source, "KS3-3005" invalid settings, "KS3-3007" taken name, "KS3-3008"
// unknown kind, "KS3-5003" a secret that does not open with this vault key.
//
// Opened sources are held by shared ownership: dropping one from the cache (a save, a test,
// Forget, Close) never closes it under a caller that still holds it; it closes when the
// last holder lets go.
//
// Thread-safe: the cache's lock is held only while the map is read or changed, never while a
// plug-in opens, validates or tests a source, nor while the store is read.
#pragma once

#include <absl/time/time.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "answer/assembly/source_road.h"
#include "base/context.h"
#include "errcodes/error.h"
#include "files/engine/engine.h"
#include "plugin/plugin.h"
#include "store/sources.h"

namespace ks::app {

class App;

// An opened source and the stored record it was opened from (secrets opened).
using answer::OpenedSource;

class SourceCache {
 public:
  explicit SourceCache(App& app) : app_(app) {}
  SourceCache(const SourceCache&) = delete;
  SourceCache& operator=(const SourceCache&) = delete;

  // The plug-in configuration of a stored source: its name, settings, secrets as read,
  // personal columns, last snapshot and the edition. Throws when the personal columns cannot
  // be read (the source must not open without them).
  plugin::Config ConfigOf(const store::Source& source);

  // The cached source of `source_id`, reopened when the stored source or its snapshot
  // changed since it was opened.
  OpenedSource Open(const Context& ctx, int64_t source_id);

  // Drops the cached source of `source_id`; the next Open opens it anew.
  void Forget(int64_t source_id);

  // Tests a stored source and records what the test found (see the file comment).
  plugin::TestReport Test(const Context& ctx, int64_t source_id, std::string_view actor,
                          std::string_view ip);

  // Gives every files source that was saved but never tested its first test: an add stopped
  // between saving the source and testing it (a crash, a kill) leaves all its rows loaded
  // and the source unusable until then. A source whose table is gone too stays untested (logged);
  // a store that cannot be written fails the start.
  void TestInterruptedAdds();

  // Tests a form before it is saved; `source_id` (0 for none) supplies the stored secrets
  // while the endpoint stays the same. Nothing is stored, cached or logged.
  plugin::TestReport TestUnsaved(const Context& ctx, const std::string& plugin_id,
                                 const std::map<std::string, std::string>& settings,
                                 const std::map<std::string, std::string>& secrets,
                                 int64_t source_id);

  // Checks and saves a form: 0 creates a source, any other id updates it.
  store::Source Save(const Context& ctx, int64_t source_id, const store::SourceSave& form);

  // Deletes a source with its industry-pack record and, for a files source, its datasets.
  // Returns the source as it was.
  store::Source Delete(const Context& ctx, int64_t source_id);

  // Loads one uploaded file as a new files source and tests it. "KS3-3010" when the file is
  // over the upload limit, "KS3-3007" when the name (the form's, else the file name without
  // its extension) is taken ignoring case, "KS3-3009" when the file cannot be read. The new
  // dataset is removed again only when the source cannot be saved.
  std::pair<store::Source, ks::files::engine::LoadReport> AddFile(
      const Context& ctx, std::string bytes, const std::string& file_name, const std::string& sheet,
      store::SourceSave form, const std::string& actor);

  // Converts the text columns of a files source that all read as dates (files an earlier
  // version loaded) and tests the source again; returns the converted column names.
  std::vector<std::string> DatesFromText(const Context& ctx, int64_t source_id);

  // Drops every cached source.
  void CloseAll();

 private:
  struct Entry {
    std::shared_ptr<plugin::Source> source;
    absl::Time updated;
    absl::Time tested;
  };

  void Validate(const std::string& plugin_id, const std::string& name,
                const std::map<std::string, std::string>& settings,
                const std::map<std::string, std::string>& secrets);

  App& app_;
  std::mutex mu_;
  std::map<int64_t, Entry> open_;  // guarded by mu_
};

// Helpers of the source methods, exposed for their tests.

// A plug-in failure as "KS3-3005": an Invalid gives "field: reason" (the reason alone when
// the field is empty) and the extra value "field"; any other error its text.
Error InvalidError(const std::exception& e, std::exception_ptr cause);

// "<label>: <advice>" of the first failed check, else "<label>: <first line of detail>";
// empty when no check failed.
std::string FirstFailure(const plugin::TestReport& report);

// The first line of `text` that is not blank, trimmed.
std::string FirstLine(std::string_view text);

// Whether the stored snapshot JSON lists the same tables, in the same order, with the same
// row estimates as `fresh`. False when the stored JSON does not decode.
bool SameTables(std::string_view stored_json, const plugin::Snapshot& fresh);

}  // namespace ks::app
