// File: app/industry_backend.h
//
// The industry packs over the application: a Backend that reads settings, the last-tested
// catalogue, measures and dictionary from the store, runs the packs' checks through each
// source's own query path (its guard or gate, slots and time limit) and writes a pack's
// measures, dictionary entries and record in one store transaction. InstallIndustry registers
// the industry service with the application and applies a clearly fitting pack after each
// passing source test.
//
// Example:
//   InstallIndustry(*app);
//   app->Service<industry::Service>()->Apply(source_id, "bfsi", user);
#pragma once

#include "industry/backend.h"

namespace ks::app {

class App;

class IndustryBackend final : public industry::Backend {
 public:
  explicit IndustryBackend(App& app) : app_(app) {}

  std::string Setting(std::string_view key) override;
  std::vector<industry::SourceRef> Sources() override;
  std::vector<industry::CatalogTable> Catalog(int64_t source_id) override;
  std::vector<industry::MeasureRow> Measures(int64_t source_id) override;
  std::vector<industry::DictEntry> Dictionary(int64_t source_id) override;
  std::unique_ptr<industry::OpenSource> Open(int64_t source_id) override;
  std::optional<industry::User> FirstAdmin() override;
  void Forget(int64_t source_id) override;
  void Audit(std::string_view actor, std::string_view action, std::string_view target,
             const nlohmann::json& detail) override;
  std::unique_ptr<industry::Transaction> Begin() override;

 private:
  App& app_;
};

// `name` as an identifier between `left` and `right`, a closing quote inside doubled, so that
// no name from a catalogue can end the identifier early.
std::string QuoteIdentifier(std::string_view name, std::string_view left, std::string_view right);

// Registers the industry service (over an IndustryBackend) and its tested-source hook.
void InstallIndustry(App& app);

}  // namespace ks::app
