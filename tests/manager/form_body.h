// File: manager/form_body.h (tests)
//
// A multipart/form-data body as a browser sends it, for the upload tests.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace ks::manager::testing {

inline constexpr std::string_view kFormBoundary = "----form-boundary-7MA4YWxkTrZu0gW";
inline const std::string kFormType = "multipart/form-data; boundary=" + std::string(kFormBoundary);

struct FormField {
  std::string name;
  std::string value;
  bool file = false;  // sent as a file part (with a file name)
};

inline std::string FormBody(const std::vector<FormField>& fields) {
  std::string body;
  for (const FormField& f : fields) {
    body += "--" + std::string(kFormBoundary) + "\r\n";
    body += "Content-Disposition: form-data; name=\"" + f.name + "\"";
    if (f.file)
      body += "; filename=\"" + f.name + ".pem\"\r\nContent-Type: application/octet-stream";
    body += "\r\n\r\n" + f.value + "\r\n";
  }
  return body + "--" + std::string(kFormBoundary) + "--\r\n";
}

}  // namespace ks::manager::testing
