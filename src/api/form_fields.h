// File: api/form_fields.h
//
// Reading a multipart/form-data body (RFC 7578) under the form limits every upload route
// shares: at most 48 parts and 32 non-file fields, form names of at most 64 bytes, file names
// of at most 255 bytes (reduced to their last path element), field values of at most 64 KiB,
// and at most 256 KiB of names, file names and values together. File names must be UTF-8 text
// without control characters. Only the fields "sheet", "name", "min_role" and "groups" are kept,
// and must be UTF-8 text; other fields are counted and dropped.
//
// The body is parsed in place: file parts are handed to the caller as views into it, so a
// file is never copied by the reader. Every refusal is a coded "KS3-5002" error.
//
// Stateless apart from one FormFields per request; safe on any thread.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace ks::api {

inline constexpr int64_t kMaxFormParts = 48;
inline constexpr int64_t kMaxFormFields = 32;
inline constexpr size_t kMaxFormNameBytes = 64;
inline constexpr size_t kMaxFileNameBytes = 255;
inline constexpr size_t kMaxFieldValueBytes = 64 << 10;
inline constexpr int64_t kMaxFormBytes = 256 << 10;

// One part of a multipart body, as views into the body.
struct FormPart {
  std::string form_name;       // the name parameter of its content disposition, else empty
  std::string file_name;       // its last path element; empty for a non-file part
  bool has_file_name = false;  // the disposition carries a filename parameter
  std::string_view content;
};

// The tally of one form's non-file parts and the field values kept.
class FormFields {
 public:
  // Counts a part and checks its form name, file name and the running byte total.
  void Part(const FormPart& part);
  // Counts a non-file field's value and keeps it when its name is an upload field.
  void Add(const FormPart& part);

  const std::map<std::string, std::string, std::less<>>& values() const { return values_; }
  // A kept value, or "" when absent.
  std::string Value(std::string_view name) const;
  bool Has(std::string_view name) const { return values_.contains(name); }

 private:
  std::map<std::string, std::string, std::less<>> values_;
  int64_t parts_ = 0;
  int64_t fields_ = 0;
  int64_t bytes_ = 0;
};

// The boundary of a multipart content type ("multipart/form-data; boundary=x"); empty when
// the type is not multipart or names no boundary.
std::string MultipartBoundary(std::string_view content_type);

// The last path element of a file name as a browser sends it ("C:\data\a.csv" → "a.csv").
std::string BaseFileName(std::string_view name);

// Splits `body` at `boundary` and calls `on_part` for each part in order. Throws "KS3-5002"
// with the reason when the framing is broken; exceptions of `on_part` pass through.
void ForEachPart(std::string_view body, std::string_view boundary,
                 const std::function<void(const FormPart&)>& on_part);

}  // namespace ks::api
