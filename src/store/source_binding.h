// File: store/source_binding.h
//
// How a data source's secrets are bound to the source. Each secret field is
// sealed by the vault in its bound form under a context made of the plug-in
// id, the field's name and the source's endpoint: the JSON of its settings
// without empty values and without the tuning keys, which change how queries
// run but not which database is reached. A password therefore never opens for
// another server, database, login, kind or field.
//
// Thread-safe: pure functions.
#pragma once

#include <map>
#include <string>
#include <string_view>

namespace ks::store {

using SourceSettings = std::map<std::string, std::string>;

// The endpoint text: compact JSON, keys in ascending byte order, "<", ">",
// "&", U+2028 and U+2029 escaped, invalid UTF-8 replaced; "{}" when nothing
// is left. Byte for byte the same for the same settings.
std::string Endpoint(const SourceSettings& settings);

// Whether the endpoints of two settings maps differ.
bool EndpointChanged(const SourceSettings& before, const SourceSettings& after);

// Whether `field` is one of the seven tuning keys, whose change keeps the
// stored secrets.
bool KeepsSecrets(std::string_view field);

// The binding context of one secret: "source", NUL, plug-in id, NUL, field
// name, NUL, endpoint.
std::string SecretContext(std::string_view plugin, std::string_view field,
                          std::string_view endpoint);

// Reads a stored JSON object of text values; text that does not decode, and
// values that are not text, count as absent.
SourceSettings DecodeTextMap(std::string_view json);

}  // namespace ks::store
