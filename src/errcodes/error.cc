#include "errcodes/error.h"

#include <utility>

#include "base/errors.h"

namespace ks {
namespace {

// A nested_exception holding `cause`. nested_exception records the exception
// being handled when it is made, so it is made inside a handler of `cause`,
// or outside every handler for none.
std::nested_exception HoldingCause(std::exception_ptr cause);

// Made during static initialisation, when no exception is being handled.
const std::nested_exception kNoCause;

std::nested_exception HoldingCause(std::exception_ptr cause) {
  if (cause == nullptr) return kNoCause;
  try {
    std::rethrow_exception(cause);
  } catch (...) {  // makes the cause the exception being handled, to hold it
    return std::nested_exception();
  }
}

}  // namespace

Error::Error(const errcodes::Code& code, std::string detail)
    : code_(code), detail_(std::move(detail)) {
  // Made inside a catch block, the base would have recorded that exception.
  static_cast<std::nested_exception&>(*this) = kNoCause;
  text_ = std::string(code_.id) + ": " + std::string(detail_.empty() ? code_.meaning : detail_);
}

Error& Error::WithCause(std::exception_ptr cause) {
  static_cast<std::nested_exception&>(*this) = HoldingCause(std::move(cause));
  return *this;
}

Error& Error::WithExtra(const std::string& key, nlohmann::json value) {
  extra_[key] = std::move(value);
  return *this;
}

Error Fail(errcodes::CodeId id, std::string detail) {
  return Error(errcodes::Get(id), std::move(detail));
}

const Error* FindError(const std::exception& e) { return As<Error>(e); }

bool HasCode(const std::exception& e, errcodes::CodeId id) {
  const Error* found = FindError(e);
  return found != nullptr && found->Is(id);
}

}  // namespace ks
