// File: files/readers/xls/reader_error.h
//
// The error value of the legacy workbook reader. Every check of the reader
// raises a ReaderError carrying a category and a message; the message alone
// is what leaves the reader (what() returns it). Categories exist so that the
// two places that recover from a failure (a short SUPBOOK sheet list and a
// WRITEACCESS record that does not decode) can tell the one they expect.
#pragma once

#include <absl/strings/str_format.h>

#include <string>
#include <utility>

#include "base/errors.h"

namespace ks::files::readers::xls {

enum class ErrorKind {
  kWorkbook,
  kContainer,
  kShortData,
  kDecode,
  kUnknownEncoding,
  kIndexOutOfRange,
  kMissingKey,
  kWrongType,
  kConsistency,
  kNumericOverflow,
  kInvalidValue,
  kDepthLimit,
  kMissingAttribute,
  kBadArchive,
  kDateBadMode,
  kDateNegative,
  kDateTooLarge,
  kDateAmbiguous,
};

class ReaderError : public InvalidArgument {
 public:
  ReaderError(ErrorKind kind, std::string msg) : InvalidArgument(std::move(msg)), kind_(kind) {}
  ErrorKind kind() const { return kind_; }

 private:
  ErrorKind kind_;
};

// Throws a ReaderError whose message is the template formatted printf-style.
template <typename... Args>
[[noreturn]] void Raise(ErrorKind kind, const absl::FormatSpec<Args...>& format,
                        const Args&... args) {
  throw ReaderError(kind, absl::StrFormat(format, args...));
}

// Throws a ReaderError with a fixed message (possibly empty).
[[noreturn]] inline void RaiseText(ErrorKind kind, std::string msg) {
  throw ReaderError(kind, std::move(msg));
}

// A group of fixed-width fields read from fewer bytes than it needs.
[[noreturn]] inline void RaiseShort(int needed) {
  Raise(ErrorKind::kShortData, "unpack requires a buffer of %d bytes", needed);
}

// A structural check that failed; the message is empty by design.
[[noreturn]] inline void RaiseConsistency() {
  throw ReaderError(ErrorKind::kConsistency, std::string());
}

}  // namespace ks::files::readers::xls
