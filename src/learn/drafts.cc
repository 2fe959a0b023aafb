#include "learn/drafts.h"

#include "errcodes/error.h"

namespace ks::learn {

void NoDrafts::AddToVocab(answer::Vocab&, const Fix&) const {
  throw Fail("KS3-5002", "measure and view fixes are not available on this server");
}

PublishedDraft NoDrafts::Publish(store::Conn&, std::string_view, int64_t, int64_t,
                                 const Fix&) const {
  throw Fail("KS3-5002", "measure and view fixes are not available on this server");
}

}  // namespace ks::learn
