/*
 * Decodes, displays and applies Ed25519 public keys. ParsePublicKey tries the Base64 forms one
 * after another through DecodeForm, Fingerprint renders a parsed key as hex, and VerifyEd25519
 * hands raw key, signature and message bytes to OpenSSL. Malformed input gives nullopt or false
 * rather than an exception.
 */
#include "release/key.h"

#include <absl/strings/str_format.h>
#include <openssl/evp.h>

#include <algorithm>
#include <memory>

#include "base/strings.h"
#include "base/text.h"
#include "vault/base64.h"

namespace ks::release {
namespace {

struct PkeyFree {
  void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct MdCtxFree {
  void operator()(EVP_MD_CTX* ctx) const { EVP_MD_CTX_free(ctx); }
};

const unsigned char* Bytes(std::string_view s) {
  return reinterpret_cast<const unsigned char*>(s.data());
}

// One of the four Base64 forms, decoded through the one strict standard decoder: URL-safe
// text must hold no "+" or "/" and gets the standard letters; unpadded text must hold no "="
// and gets its padding back.
std::optional<std::string> DecodeForm(std::string_view text, bool url_safe, bool padded) {
  std::string standard;
  for (char c : text) {
    if (c != '\r' && c != '\n') standard += c;  // skipped inside, as the decoder skips them
  }
  if (url_safe) {
    // Tested before the replacement, which would otherwise hide that the text mixes both
    // alphabets.
    if (standard.find_first_of("+/") != std::string::npos) return std::nullopt;
    std::replace(standard.begin(), standard.end(), '-', '+');
    std::replace(standard.begin(), standard.end(), '_', '/');
  }
  if (!padded) {
    // No whole number of bytes encodes to a length of 4n + 1. A 32-byte key takes 43 characters
    // without padding: 43 % 4 is 3, so one "=" is added; the outer % 4 adds none to a full length.
    if (standard.find('=') != std::string::npos || standard.size() % 4 == 1) return std::nullopt;
    standard.append((4 - standard.size() % 4) % 4, '=');
  }
  return vault::Base64Decode(standard);
}

}  // namespace

std::optional<PublicKey> ParsePublicKey(std::string_view text) {
  text = TrimSpace(text);
  const std::pair<bool, bool> forms[] = {
      {false, true}, {false, false}, {true, true}, {true, false}};
  for (const auto& [url_safe, padded] : forms) {
    const auto bytes = DecodeForm(text, url_safe, padded);
    // A form that decodes to another length does not end the search; the next form is tried.
    if (bytes && bytes->size() == PublicKey{}.size()) {
      PublicKey key;
      std::copy(bytes->begin(), bytes->end(), key.begin());
      return key;
    }
  }
  return std::nullopt;
}

std::string Fingerprint(const PublicKey& key) {
  std::string hex;
  for (uint8_t b : key) hex += absl::StrFormat("%02X", b);
  // The 32 bytes give 64 digits, so the groups start at digits 0, 4, 56 and 60.
  return ks::StrCat(hex.substr(0, 4), "-", hex.substr(4, 4), "-", hex.substr(hex.size() - 8, 4),
                    "-", hex.substr(hex.size() - 4));
}

bool VerifyEd25519(std::string_view public_key, std::string_view signature,
                   std::string_view message) {
  if (public_key.size() != 32 || signature.size() != 64) return false;
  std::unique_ptr<EVP_PKEY, PkeyFree> key(
      EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, Bytes(public_key), public_key.size()));
  std::unique_ptr<EVP_MD_CTX, MdCtxFree> ctx(EVP_MD_CTX_new());
  // Ed25519 does its own hashing, so no digest is named and the message goes in with one call.
  // Only a result of 1 means valid, since OpenSSL can report errors as negative values.
  return key && ctx && EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) == 1 &&
         EVP_DigestVerify(ctx.get(), Bytes(signature), signature.size(), Bytes(message),
                          message.size()) == 1;
}

}  // namespace ks::release
