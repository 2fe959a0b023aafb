// The code and detail of the coded error a call throws: "KS3-3005 name: ...", "KS3-3001", or
// "no error".
#pragma once

#include <functional>
#include <string>

#include "errcodes/error.h"

namespace ks::app::testing {

inline std::string CodeOf(const std::function<void()>& fn) {
  try {
    fn();
  } catch (const Error& e) {
    return std::string(e.id()) + (e.detail().empty() ? "" : " " + e.detail());
  }
  return "no error";
}

}  // namespace ks::app::testing
