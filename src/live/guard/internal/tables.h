// File: live/guard/internal/tables.h
//
// The guard's word tables, built once on first use and only read afterwards. Every lookup
// takes the upper-case form of a word.
#pragma once

#include <span>
#include <string_view>

#include "live/guard/internal/lexer.h"

namespace ks::live::guard::internal {

bool IsDeniedKeyword(std::string_view upper);
bool IsKeywordFunction(std::string_view upper);  // denied keywords allowed when called
bool IsLockingHint(std::string_view upper);
bool IsDeniedFunction(Engine engine, std::string_view upper);
std::span<const std::string_view> SystemRoutinePrefixes(Engine engine);
bool IsRegType(std::string_view upper);     // postgres
bool IsXmlBuilder(std::string_view upper);  // oracle
bool IsXmlMethod(std::string_view upper);   // oracle
std::span<const std::string_view> ByNameMarkers();
bool IsGroupByEnd(std::string_view upper);  // oracle
bool IsTableFunction(Engine engine, std::string_view upper);
bool IsSystemSchema(std::string_view upper);
bool IsFromClauseEnd(std::string_view upper);

// The engine's ordinary built-in functions (aggregates, window, text, date, number,
// conversion and JSON readers, and type names that take a size), the only one-part names a
// query may call.
bool IsBuiltinFunction(Engine engine, std::string_view upper);

// Reserved words that a "(" may follow without making them a call (IN (...), AS (...)).
// Words that are keywords only in some places (OVER, FILTER, SETS) are judged by their
// neighbours where the calls are checked.
bool IsKeywordBeforeParenthesis(Engine engine, std::string_view upper);

}  // namespace ks::live::guard::internal
