#include "app/open_rules.h"

#include "base/text.h"
#include "llm/catalogue.h"
#include "settings/settings.h"

namespace ks::app {
namespace {

constexpr int64_t kMiB = 1048576;
constexpr int64_t kDesktopUploadMinMiB = 10;
constexpr int64_t kDesktopUploadMaxMiB = 2048;

}  // namespace

std::optional<std::string> KeyAddress(std::string_view provider, std::string_view stored_provider,
                                      std::string_view stored_base_url,
                                      std::string_view local_server) {
  std::string public_address = llm::PublicEndpoint(provider);
  if (!public_address.empty()) return public_address;
  if (provider != TrimSpace(stored_provider)) return std::nullopt;
  std::string address(TrimSpace(stored_base_url));
  if (!address.empty()) return address;
  // A key is only ever bound to an address it was stored for: the local model server's
  // address stands in only for the local providers, which hold no keys of their own.
  const llm::ProviderInfo* info = llm::Info(provider);
  if (info != nullptr && !info->cloud && !local_server.empty()) return std::string(local_server);
  return std::nullopt;
}

int64_t UploadLimit(int64_t configured, bool desktop, std::string_view stored_mib) {
  if (!desktop) return configured;
  std::optional<int64_t> mib = settings::ParseWholeNumber(stored_mib);
  if (!mib || *mib < kDesktopUploadMinMiB || *mib > kDesktopUploadMaxMiB) return configured;
  return *mib * kMiB;
}

}  // namespace ks::app
