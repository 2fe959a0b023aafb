// File: files/readers/xls/value_text.h
//
// The shortest round-trip text of a double, in which reader messages show
// numbers taken from a file. (Bytes and text are quoted by ReprBytes and
// ReprText of files/core/text_forms.h.) Pure; never fails.
#pragma once

#include <string>
#include <string_view>

namespace ks::files::readers::xls {

// Shortest digits that read back to the same double: 123.0, 1e+16, 1.5e-05,
// 0.0001, -0.0, nan, inf, -inf.
std::string ShortestFloatText(double v);

}  // namespace ks::files::readers::xls
