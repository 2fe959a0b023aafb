/*
 * Turns one cell of a DuckDB vector into a JSON value, and a DuckDB logical type into its SQL
 * text. JsonValue rules out NULL first, then picks the read that fits the type's storage; lists,
 * arrays, structs and maps call it again on their child vectors. Dates, times and timestamps are
 * first brought to microseconds and then share one formatter, steered by the column's type name.
 * No state is kept between calls, and texts are copied out of the vector.
 */
#include "files/store/value.h"

#include <absl/strings/ascii.h>
#include <absl/strings/str_cat.h>
#include <absl/strings/str_format.h>
#include <absl/strings/str_join.h>

#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

#include "files/duck/duck.h"

namespace ks::files::store {
namespace {

using nlohmann::json;

// DuckDB's 128-bit integers; g++ and clang have the type as an extension.
__extension__ typedef __int128 Int128T;
__extension__ typedef unsigned __int128 Uint128T;

constexpr int64_t kMicrosPerSecond = 1000000;
constexpr int64_t kSecondsPerDay = 86400;

// Owns a logical type handle: DuckDB hands out each child type as a new handle that the caller
// must destroy. Don't copy one, or the same handle is destroyed twice.
struct TypeHandle {
  duckdb_logical_type type;
  ~TypeHandle() { duckdb_destroy_logical_type(&type); }
};

// Reads the raw slot of a row. T must have exactly the width DuckDB stores for the type, or every
// row after the first is read from the wrong place. Validity isn't looked at here; the slot of a
// NULL row holds no meaningful value.
template <class T>
const T& At(duckdb_vector vector, idx_t row) {
  return static_cast<const T*>(duckdb_vector_get_data(vector))[row];
}

// Tries the signed range first, so the unsigned form is used only above it: 9223372036854775807
// stays signed, 9223372036854775808 becomes unsigned. Negative values below the signed range go
// straight to double.
json FromInt128(Int128T value) {
  if (value >= std::numeric_limits<int64_t>::min() &&
      value <= std::numeric_limits<int64_t>::max()) {
    return static_cast<int64_t>(value);
  }
  if (value > 0 && value <= static_cast<Int128T>(std::numeric_limits<uint64_t>::max())) {
    return static_cast<uint64_t>(value);
  }
  return static_cast<double>(value);  // beyond 64 bits JSON numbers lose digits anyway
}

// Keeps the same choice of number kinds as FromInt128, so equal values from HUGEINT and UHUGEINT
// give the same JSON.
json FromUint128(Uint128T value) {
  if (value <= std::numeric_limits<uint64_t>::max()) {
    if (value <= static_cast<Uint128T>(std::numeric_limits<int64_t>::max())) {
      return static_cast<int64_t>(value);
    }
    return static_cast<uint64_t>(value);
  }
  return static_cast<double>(value);
}

// Only the upper half carries the sign; the lower half is unsigned and widens with zeros, so the
// OR leaves the upper bits alone. Upper -1 with all lower bits set is -1.
Int128T Int128(const duckdb_hugeint& h) {
  return (static_cast<Int128T>(h.upper) << 64) | static_cast<Int128T>(h.lower);
}

// JSON has no NaN or infinity, so both become null and look like a NULL cell.
json Double(double value) {
  if (std::isnan(value) || std::isinf(value)) return nullptr;
  return value;
}

std::string DateText(duckdb_date date) {
  duckdb_date_struct d = duckdb_from_date(date);
  return absl::StrFormat("%04d-%02d-%02d", d.year, d.month, d.day);
}

// The fraction is left out when it is zero and otherwise padded to six digits: 36672000250 gives
// "10:11:12.000250".
std::string TimeText(int64_t micros_of_day) {
  int64_t seconds = micros_of_day / kMicrosPerSecond;
  int64_t micros = micros_of_day % kMicrosPerSecond;
  std::string text =
      absl::StrFormat("%02d:%02d:%02d", seconds / 3600, seconds / 60 % 60, seconds % 60);
  if (micros != 0) absl::StrAppendFormat(&text, ".%06d", micros);
  return text;
}

// Year-month-day "T" time of day, without any offset.
std::string DateTimeText(int64_t unix_micros) {
  int64_t days = unix_micros / (kSecondsPerDay * kMicrosPerSecond);
  int64_t rest = unix_micros % (kSecondsPerDay * kMicrosPerSecond);
  // C++ division truncates toward zero, so a time before 1970 leaves a negative remainder.
  // Borrowing a day fixes it: -1 becomes day -1 with 86399999999 microseconds,
  // "1969-12-31T23:59:59.999999".
  if (rest < 0) {
    rest += kSecondsPerDay * kMicrosPerSecond;
    days -= 1;
  }
  return absl::StrCat(DateText(duckdb_date{static_cast<int32_t>(days)}), "T", TimeText(rest));
}

// A date or time value in the form its column's type name asks for.
json TimeValue(int64_t unix_micros, bool is_date, bool is_time, std::string_view type_name) {
  // Both the name and the flag must agree for the short forms. A value whose name matches nothing,
  // such as the empty name given for nested values, falls through to the full date and time
  // without offset.
  if (type_name == "DATE" && is_date) {
    return DateText(
        duckdb_date{static_cast<int32_t>(unix_micros / (kSecondsPerDay * kMicrosPerSecond))});
  }
  if (type_name == "TIME" && is_time) return TimeText(unix_micros);
  if (type_name == "TIMESTAMPTZ" || type_name == "TIMESTAMP WITH TIME ZONE")
    return Iso(unix_micros);
  return DateTimeText(unix_micros);
}

std::string UuidText(const duckdb_hugeint& h) {
  // DuckDB stores a UUID with its top bit flipped, so that UUIDs sort as text.
  uint64_t upper = static_cast<uint64_t>(h.upper) ^ (uint64_t{1} << 63);
  // Padding each half to 16 digits keeps leading zeros, so the cuts at 8, 12, 16 and 20 always
  // fall in the right place.
  std::string hex = absl::StrFormat("%016x%016x", upper, h.lower);
  return absl::StrCat(hex.substr(0, 8), "-", hex.substr(8, 4), "-", hex.substr(12, 4), "-",
                      hex.substr(16, 4), "-", hex.substr(20, 12));
}

// The reference must point into the vector rather than at a copy: DuckDB keeps short strings
// inside the struct itself. The const_cast is there because the C function takes a non-const
// pointer. Length is explicit, so zero bytes are kept.
json Text(duckdb_vector vector, idx_t row) {
  auto& s = const_cast<duckdb_string_t&>(At<duckdb_string_t>(vector, row));
  return std::string(duckdb_string_t_data(&s), duckdb_string_t_length(s));
}

// Makes a map key usable as a JSON object key: a string goes in without quotes, anything else as
// its JSON text, so 7 becomes "7".
std::string PlainText(const json& value) {
  return value.is_string() ? value.get<std::string>() : value.dump();
}

json DecimalValue(duckdb_vector vector, duckdb_logical_type type, idx_t row) {
  Int128T unscaled = 0;
  // DuckDB picks the integer width from the decimal's precision; the read must follow it.
  switch (duckdb_decimal_internal_type(type)) {
    case DUCKDB_TYPE_SMALLINT:
      unscaled = At<int16_t>(vector, row);
      break;
    case DUCKDB_TYPE_INTEGER:
      unscaled = At<int32_t>(vector, row);
      break;
    case DUCKDB_TYPE_BIGINT:
      unscaled = At<int64_t>(vector, row);
      break;
    default:
      unscaled = Int128(At<duckdb_hugeint>(vector, row));
      break;
  }
  uint8_t scale = duckdb_decimal_scale(type);
  if (scale == 0) return FromInt128(unscaled);
  // The nearest double to the exact value: let strtod round the decimal text.
  bool negative = unscaled < 0;
  // Negating in the unsigned type avoids signed overflow for the most negative 128-bit value.
  Uint128T magnitude = negative ? -static_cast<Uint128T>(unscaled) : unscaled;
  std::string digits;
  // The body runs at least once, so zero gives the digit "0" and not an empty text.
  do {
    digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(magnitude % 10)));
    magnitude /= 10;
  } while (magnitude != 0);
  // An unscaled 12345 with scale 2 becomes "12345e-2" and reads as 123.45. Rounding happens once,
  // in strtod, and with no decimal point in the text the locale's point character doesn't matter.
  std::string text = absl::StrCat(negative ? "-" : "", digits, "e-", scale);
  return std::strtod(text.c_str(), nullptr);
}

json EnumValue(duckdb_vector vector, duckdb_logical_type type, idx_t row) {
  idx_t index = 0;
  // The stored value is an index into the enum's dictionary, and its width depends on the size of
  // that dictionary.
  switch (duckdb_enum_internal_type(type)) {
    case DUCKDB_TYPE_UTINYINT:
      index = At<uint8_t>(vector, row);
      break;
    case DUCKDB_TYPE_USMALLINT:
      index = At<uint16_t>(vector, row);
      break;
    default:
      index = At<uint32_t>(vector, row);
      break;
  }
  std::unique_ptr<char, decltype(&duckdb_free)> text(duckdb_enum_dictionary_value(type, index),
                                                     &duckdb_free);
  return text ? std::string(text.get()) : std::string();
}

// DuckDB gives a null mask pointer when no row of the vector is NULL, so that case must be tested
// before the mask is read.
bool Valid(duckdb_vector vector, idx_t row) {
  uint64_t* validity = duckdb_vector_get_validity(vector);
  return validity == nullptr || duckdb_validity_row_is_valid(validity, row);
}

}  // namespace

// The offset is fixed text, not a conversion: the microseconds must already be UTC.
std::string Iso(int64_t unix_micros) { return DateTimeText(unix_micros) + "+00:00"; }

// Nested types are named from the inside out by recursion, so a list of lists of T reads "T[][]"
// and an array of three "T[3]".
std::string TypeName(duckdb_logical_type type) {
  if (std::optional<std::string> name = duck::ScalarTypeName(type)) return *name;
  switch (duckdb_get_type_id(type)) {
    case DUCKDB_TYPE_TIME_TZ:
      return "TIMETZ";
    case DUCKDB_TYPE_TIMESTAMP_S:
      return "TIMESTAMP_S";
    case DUCKDB_TYPE_TIMESTAMP_MS:
      return "TIMESTAMP_MS";
    case DUCKDB_TYPE_TIMESTAMP_NS:
      return "TIMESTAMP_NS";
    case DUCKDB_TYPE_TIMESTAMP_TZ:
      return "TIMESTAMPTZ";
    case DUCKDB_TYPE_ENUM:
      return "ENUM";
    case DUCKDB_TYPE_BIT:
      return "BIT";
    case DUCKDB_TYPE_LIST: {
      TypeHandle child{duckdb_list_type_child_type(type)};
      return TypeName(child.type) + "[]";
    }
    case DUCKDB_TYPE_ARRAY: {
      TypeHandle child{duckdb_array_type_child_type(type)};
      return absl::StrFormat("%s[%d]", TypeName(child.type), duckdb_array_type_array_size(type));
    }
    case DUCKDB_TYPE_STRUCT: {
      std::vector<std::string> members;
      for (idx_t i = 0; i < duckdb_struct_type_child_count(type); i++) {
        std::unique_ptr<char, decltype(&duckdb_free)> name(duckdb_struct_type_child_name(type, i),
                                                           &duckdb_free);
        TypeHandle child{duckdb_struct_type_child_type(type, i)};
        members.push_back(absl::StrCat(name.get(), " ", TypeName(child.type)));
      }
      return absl::StrCat("STRUCT(", absl::StrJoin(members, ", "), ")");
    }
    case DUCKDB_TYPE_MAP: {
      TypeHandle key{duckdb_map_type_key_type(type)};
      TypeHandle value{duckdb_map_type_value_type(type)};
      return absl::StrCat("MAP(", TypeName(key.type), ", ", TypeName(value.type), ")");
    }
    default:
      return "UNKNOWN";
  }
}

// The type id decides how the cell is read; `type_name`, in any letter case, only affects dates
// and times. Nested calls pass an empty name, so a DATE inside a list comes out as
// "2025-03-04T00:00:00", while a DATE column gives "2025-03-04".
json JsonValue(duckdb_vector vector, duckdb_logical_type type, idx_t row,
               std::string_view type_name) {
  if (!Valid(vector, row)) return nullptr;
  std::string upper = absl::AsciiStrToUpper(std::string(type_name));
  switch (duckdb_get_type_id(type)) {
    case DUCKDB_TYPE_BOOLEAN:
      return At<bool>(vector, row);
    case DUCKDB_TYPE_TINYINT:
      return At<int8_t>(vector, row);
    case DUCKDB_TYPE_SMALLINT:
      return At<int16_t>(vector, row);
    case DUCKDB_TYPE_INTEGER:
      return At<int32_t>(vector, row);
    case DUCKDB_TYPE_BIGINT:
      return At<int64_t>(vector, row);
    case DUCKDB_TYPE_UTINYINT:
      return At<uint8_t>(vector, row);
    case DUCKDB_TYPE_USMALLINT:
      return At<uint16_t>(vector, row);
    case DUCKDB_TYPE_UINTEGER:
      return At<uint32_t>(vector, row);
    case DUCKDB_TYPE_UBIGINT:
      return At<uint64_t>(vector, row);
    case DUCKDB_TYPE_HUGEINT:
      return FromInt128(Int128(At<duckdb_hugeint>(vector, row)));
    case DUCKDB_TYPE_UHUGEINT: {
      const auto& u = At<duckdb_uhugeint>(vector, row);
      return FromUint128((static_cast<Uint128T>(u.upper) << 64) | u.lower);
    }
    case DUCKDB_TYPE_FLOAT:
      return Double(At<float>(vector, row));
    case DUCKDB_TYPE_DOUBLE:
      return Double(At<double>(vector, row));
    case DUCKDB_TYPE_DECIMAL:
      return DecimalValue(vector, type, row);
    case DUCKDB_TYPE_VARCHAR:
    case DUCKDB_TYPE_BLOB:
      return Text(vector, row);
    case DUCKDB_TYPE_UUID:
      return UuidText(At<duckdb_hugeint>(vector, row));
    case DUCKDB_TYPE_ENUM:
      return EnumValue(vector, type, row);
    case DUCKDB_TYPE_INTERVAL: {
      const auto& i = At<duckdb_interval>(vector, row);
      // Gives the interval in seconds, counting each month as 30 days: 1 month, 2 days and half a
      // second make 32 * 86400 + 0.5 = 2764800.5.
      return (30.0 * i.months + i.days) * kSecondsPerDay +
             static_cast<double>(i.micros) / kMicrosPerSecond;
    }
    case DUCKDB_TYPE_DATE:
      return TimeValue(
          int64_t{At<duckdb_date>(vector, row).days} * kSecondsPerDay * kMicrosPerSecond, true,
          false, upper);
    case DUCKDB_TYPE_TIME:
      return TimeValue(At<duckdb_time>(vector, row).micros, false, true, upper);
    case DUCKDB_TYPE_TIME_TZ: {
      duckdb_time_tz_struct t = duckdb_from_time_tz(At<duckdb_time_tz>(vector, row));
      // Only the time of day is kept, not the offset. Blanking the name "TIME" keeps this type out
      // of the short form, so 10:11:12 reads "1970-01-01T10:11:12".
      return TimeValue(duckdb_to_time(t.time).micros, false, true, upper == "TIME" ? "" : upper);
    }
    case DUCKDB_TYPE_TIMESTAMP:
    case DUCKDB_TYPE_TIMESTAMP_TZ:
      return TimeValue(At<duckdb_timestamp>(vector, row).micros, false, false, upper);
    case DUCKDB_TYPE_TIMESTAMP_S:
      // The slot is 64 bits wide as for TIMESTAMP but counts seconds here, despite the field's
      // name; the next two cases do the same for milliseconds and nanoseconds. Nanoseconds lose
      // what is finer than a microsecond.
      return TimeValue(At<duckdb_timestamp>(vector, row).micros * kMicrosPerSecond, false, false,
                       upper);
    case DUCKDB_TYPE_TIMESTAMP_MS:
      return TimeValue(At<duckdb_timestamp>(vector, row).micros * 1000, false, false, upper);
    case DUCKDB_TYPE_TIMESTAMP_NS:
      return TimeValue(At<duckdb_timestamp>(vector, row).micros / 1000, false, false, upper);
    case DUCKDB_TYPE_LIST: {
      // All rows share one child vector, and the entry says which stretch belongs to this row:
      // after [1,2] in row 0, the list [3] in row 1 has offset 2 and length 1.
      const auto& entry = At<duckdb_list_entry>(vector, row);
      duckdb_vector child = duckdb_list_vector_get_child(vector);
      TypeHandle child_type{duckdb_list_type_child_type(type)};
      json list = json::array();
      for (idx_t i = 0; i < entry.length; i++)
        list.push_back(JsonValue(child, child_type.type, entry.offset + i, ""));
      return list;
    }
    case DUCKDB_TYPE_ARRAY: {
      idx_t size = duckdb_array_type_array_size(type);
      duckdb_vector child = duckdb_array_vector_get_child(vector);
      TypeHandle child_type{duckdb_array_type_child_type(type)};
      json list = json::array();
      for (idx_t i = 0; i < size; i++)
        list.push_back(JsonValue(child, child_type.type, row * size + i, ""));
      return list;
    }
    case DUCKDB_TYPE_STRUCT: {
      json object = json::object();
      // Struct children are vectors parallel to the parent, so each is read at the same row.
      for (idx_t i = 0; i < duckdb_struct_type_child_count(type); i++) {
        std::unique_ptr<char, decltype(&duckdb_free)> name(duckdb_struct_type_child_name(type, i),
                                                           &duckdb_free);
        TypeHandle child_type{duckdb_struct_type_child_type(type, i)};
        object[name.get()] =
            JsonValue(duckdb_struct_vector_get_child(vector, i), child_type.type, row, "");
      }
      return object;
    }
    case DUCKDB_TYPE_MAP: {
      // A map is a list of {key, value} structs.
      const auto& entry = At<duckdb_list_entry>(vector, row);
      duckdb_vector entries = duckdb_list_vector_get_child(vector);
      duckdb_vector keys = duckdb_struct_vector_get_child(entries, 0);
      duckdb_vector values = duckdb_struct_vector_get_child(entries, 1);
      TypeHandle key_type{duckdb_map_type_key_type(type)};
      TypeHandle value_type{duckdb_map_type_value_type(type)};
      json object = json::object();
      for (idx_t i = 0; i < entry.length; i++) {
        // Keys that end up with the same text share one member, and the later entry wins.
        std::string key = PlainText(JsonValue(keys, key_type.type, entry.offset + i, ""));
        object[key] = JsonValue(values, value_type.type, entry.offset + i, "");
      }
      return object;
    }
    default:
      // A type without a case above reads as null, the same as a NULL cell.
      return nullptr;
  }
}

}  // namespace ks::files::store
