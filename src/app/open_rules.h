// File: app/open_rules.h
//
// Two small rules of opening the application, kept apart so they can be checked with plain
// values: which address a stored model API key is bound to, and the upload size limit.
// Pure functions; thread-safe.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ks::app {

// The address a stored API key of `provider` is bound to: the provider's fixed public
// address when it has one; otherwise, when `provider` is the chosen one (`stored_provider`),
// the trimmed stored base address; for a local provider with no stored address, the local
// model server's. Nothing otherwise: a key is never bound to an address it was not saved
// for, so a cloud key cannot end up being sent to the local model server.
std::optional<std::string> KeyAddress(std::string_view provider, std::string_view stored_provider,
                                      std::string_view stored_base_url,
                                      std::string_view local_server);

// The upload limit in bytes: `configured`, except on the desktop, where a stored
// "files.max_upload_mb" of 10 to 2048 (whole MiB) wins.
int64_t UploadLimit(int64_t configured, bool desktop, std::string_view stored_mib);

}  // namespace ks::app
