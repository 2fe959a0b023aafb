// File: plugins/files/looks_personal.h
//
// Whether a column's name looks like that of a personal field ("email",
// "phone", "dob", a word "pan", ...). Pure and thread-safe.
#pragma once

#include <string_view>

namespace ks::plugins::files {

bool LooksPersonal(std::string_view column_name);

}  // namespace ks::plugins::files
