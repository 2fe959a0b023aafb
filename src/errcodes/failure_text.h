// File: errcodes/failure_text.h
//
// How work done in the background (a brief refresh, a tile refresh) records why it failed:
// the coded error's code, ": " and its detail (its meaning when the detail is empty), found
// anywhere in the wrap chain; any other error's own text.
//
// Example:
//   catch (const std::exception& e) { state.last_error = FailureText(e); }
#pragma once

#include <exception>
#include <string>

namespace ks {

std::string FailureText(const std::exception& e);

}  // namespace ks
