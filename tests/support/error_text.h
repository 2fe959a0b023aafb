// File: support/error_text.h
//
// What a call throws, as text a test can compare with one EXPECT_EQ: the message of any
// exception (ErrorOf) or the code and detail of a coded ks::Error (CodeOf). Both return
// "no error" when the call throws nothing, so a test that expects a failure fails on its value.
// An exception of another type than the one asked for propagates and fails the test.
//
// Example:
//   EXPECT_EQ(ErrorOf([&] { CreateGroup(store(), "  ", ""); }), "a group name is required");
//   EXPECT_EQ(ErrorOf<ReaderError>([&] { UnpackSSTTable(records, 3); }), "");
//   EXPECT_EQ(CodeOf([&] { SourceFor(app, ctx, &user, 9999); }), "KS3-3001");
#pragma once

#include <exception>
#include <string>
#include <utility>

#include "errcodes/error.h"

namespace ks::testing {

inline constexpr char kNoError[] = "no error";

// The what() of the E that `fn` throws, or "no error".
template <class E = std::exception, class Fn>
std::string ErrorOf(Fn&& fn) {
  try {
    std::forward<Fn>(fn)();
  } catch (const E& e) {
    return e.what();
  }
  return kNoError;
}

// "KS3-3005 name: ..." (the code, a blank and the detail), "KS3-3001" when there is no
// detail, or "no error".
template <class Fn>
std::string CodeOf(Fn&& fn) {
  try {
    std::forward<Fn>(fn)();
  } catch (const Error& e) {
    return std::string(e.id()) + (e.detail().empty() ? "" : " " + e.detail());
  }
  return kNoError;
}

}  // namespace ks::testing
