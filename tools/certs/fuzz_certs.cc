// Feeds arbitrary bytes to the certificate module's readers: every outcome is a bundle, a key
// or a refusal of the input, and no OpenSSL error is left on the thread's queue.
#include <openssl/err.h>

#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>

#include "certs/certs.h"
#include "certs/names.h"
#include "certs/pkcs8.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

// The first byte picks the reader; the rest is its input. FromPem takes three files split at
// the first two NUL bytes.
void Feed(uint8_t selector, std::string_view input) {
  using namespace ks::certs;
  switch (selector % 5) {
    case 0:
      Check(ParsePrivateKey(input, "secret") != nullptr);
      break;
    case 1: {
      const size_t first = std::min(input.find('\0'), input.size());
      const std::string_view cert = input.substr(0, first);
      std::string_view rest = input.substr(std::min(first + 1, input.size()));
      const size_t second = std::min(rest.find('\0'), rest.size());
      const Bundle bundle = FromPem(cert, rest.substr(0, second),
                                    rest.substr(std::min(second + 1, rest.size())), "secret");
      Check(bundle.leaf != nullptr);
      break;
    }
    case 2: {
      const Bundle bundle = FromPfx(input, "secret");
      Check(bundle.leaf != nullptr);
      break;
    }
    case 3: {
      const int64_t rounds = MaxPfxIterations(
          std::span(reinterpret_cast<const unsigned char*>(input.data()), input.size()));
      Check(rounds >= 0 && rounds <= 2147483647);
      break;
    }
    default: {
      const CleanedNames names = CleanNames({std::string(input)});
      for (const std::string& name : names.cleaned) Check(!name.empty() && ValidName(name));
      break;
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);
  try {
    Feed(data[0], input);
  } catch (const ks::InvalidArgument&) {
    // A refusal of the input (InputError among them) is an answer.
  } catch (const ks::Internal&) {
    // A cipher that cannot be set up with the derived key is reported as OpenSSL's failure.
  }
  Check(ERR_peek_error() == 0);
  return 0;
}
