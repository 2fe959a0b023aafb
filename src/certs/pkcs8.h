// File: certs/pkcs8.h
//
// The module's own reading of password-based key protection: opening an encrypted PKCS#8 key
// (PBES2 with PBKDF2, bounded before any derivation), and the round guard that finds the
// largest iteration count anywhere in a PFX file without decrypting anything. Internal to
// src/certs.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "certs/ossl.h"

namespace ks::certs {

// The PKCS#8 PrivateKeyInfo inside an EncryptedPrivateKeyInfo `der`. Refusals are InputError
// with field "key"; a cipher that cannot be set up with the derived key throws ks::Internal.
SecretBytes DecryptPkcs8(std::span<const unsigned char> der, std::string_view passphrase);

// The largest iteration count in the DER or BER bytes of a PFX file (0 when none); 2,147,483,647
// for a count that does not fit. Walks at most 12 levels deep.
int64_t MaxPfxIterations(std::span<const unsigned char> der, int depth = 0);

}  // namespace ks::certs
