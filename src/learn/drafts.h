// File: learn/drafts.h
//
// Business-measure and saved-view drafts inside a fix. The replay tries a draft in a private
// vocabulary and publishing stores it; both go through `Drafts`, which the expert side of the
// learner provides. `NoDrafts`, in use until then, refuses every draft.
//
// Implementations are read-only once made and safe from any thread.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

#include "answer/vocab.h"
#include "store/store.h"

namespace ks::learn {

struct Fix;

// What publishing a draft made.
struct PublishedDraft {
  int64_t measure_id = 0;
  int64_t view_id = 0;
  std::string target;  // the measure's or view's name
};

class Drafts {
 public:
  virtual ~Drafts() = default;
  // Adds the fix's measure or view draft to `vocab` as a published one; throws a coded error
  // for a draft that does not fit.
  virtual void AddToVocab(answer::Vocab& vocab, const Fix& fix) const = 0;
  // Stores the draft of source `source_id` inside the caller's transaction on `conn`, with its
  // audit entry; throws a coded error for a draft that does not fit.
  virtual PublishedDraft Publish(store::Conn& conn, std::string_view now, int64_t user_id,
                                 int64_t source_id, const Fix& fix) const = 0;
};

// Refuses every draft with "KS3-5002".
class NoDrafts final : public Drafts {
 public:
  void AddToVocab(answer::Vocab& vocab, const Fix& fix) const override;
  PublishedDraft Publish(store::Conn& conn, std::string_view now, int64_t user_id,
                         int64_t source_id, const Fix& fix) const override;
};

}  // namespace ks::learn
