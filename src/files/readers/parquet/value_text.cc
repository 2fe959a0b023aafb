/*
 * Turns values held in DuckDB vectors into cell text, one at a time or a column at a time. A Val
 * names a value by kind, vector and row; the optional DuckType settles what the vector's kind
 * cannot, such as a date delivered as a timestamp. ValueText knows the full cell forms and hands
 * nested values to LiteralText, which recurses and writes Python-style literals. AppendValueText
 * and AppendColumnTexts are direct paths into one buffer that fall back to the full forms for
 * values they decline, so both must agree on the text. The Len functions size large values without
 * building them.
 */
#include "files/readers/parquet/value_text.h"

#include <absl/strings/str_format.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <memory>

#include "files/core/cell_text.h"
#include "files/core/text_forms.h"
#include "files/core/unicode.h"
#include "files/duck/duck.h"

namespace ks::files::readers::parquet {
namespace {

using core::kMicrosPerDay;
using core::kMicrosPerSecond;

// A bound Val carries the data pointer already; an unbound one, such as a nested child, asks
// DuckDB for it on each access.
const void* DataOf(const Val& v) { return v.bound ? v.data : duckdb_vector_get_data(v.vec); }

// T must be the physical type DuckDB stores for the value's kind, since nothing here checks it. A
// wrong width would read another row's bytes.
template <class T>
T At(const Val& v) {
  return static_cast<const T*>(DataOf(v))[v.row];
}

// Takes the address of the string inside the vector, not of a local copy: short strings keep their
// characters in the struct itself, so a view into a copy would dangle. The view lasts as long as
// the vector's data.
std::string_view StrAt(const Val& v) {
  auto* s = const_cast<duckdb_string_t*>(static_cast<const duckdb_string_t*>(DataOf(v))) + v.row;
  return {duckdb_string_t_data(s), duckdb_string_t_length(*s)};
}

// Joins the halves as unsigned numbers, because the upper half may be negative, and makes the
// result signed at the end. An upper half of -1 with all lower bits set gives -1.
Int128 Huge(duckdb_hugeint h) {
  return static_cast<Int128>((static_cast<UInt128>(static_cast<uint64_t>(h.upper)) << 64) |
                             h.lower);
}

// Gives an empty name for an unknown type, from a static string so that callers may hold the
// reference. An empty name matches none of the type tests, which leaves the choice to the vector's
// own kind.
const std::string& Base(const DuckType* t) {
  static const std::string kNone;
  return t != nullptr ? t->base : kNone;
}

bool IsTzBase(const std::string& base) {
  return base == "TIMESTAMP WITH TIME ZONE" || base == "TIMESTAMPTZ";
}

// The described type of child i, or nullptr when the description is absent or does not have the
// expected shape. The writers take nullptr as "type unknown", so a mismatch costs detail and not
// an error.
const DuckType* Elem(const DuckType* t, size_t i, std::string_view base) {
  if (t == nullptr || t->base != base || t->elems.size() <= i) return nullptr;
  return &t->elems[i];
}

const DuckType* ListElem(const DuckType* t) {
  if (t == nullptr || (t->base != "LIST" && t->base != "ARRAY") || t->elems.empty()) {
    return nullptr;
  }
  return &t->elems[0];
}

// ---- temporal values ----

enum class TimeKind { kDate, kTime, kStamp };

// The defaults are 1970-01-01 at midnight, so a time of day that has to be written as a date or
// timestamp still has a full date.
struct TimeParts {
  TimeKind kind;
  int64_t year = 1970;
  int month = 1, day = 1;
  int64_t hour = 0, minute = 0, second = 0, micros = 0;
};

// Rounds toward minus infinity, where C++ division rounds toward zero. With a = -1 and b = 1000, q
// starts at 0 and, as there is a remainder and the signs differ, becomes -1.
int64_t FloorDiv(int64_t a, int64_t b) {
  int64_t q = a / b;
  if (a % b != 0 && ((a < 0) != (b < 0))) --q;
  return q;
}

// The civil-day functions count from their own origin, so the day number of 1970-01-01 is added
// first; day 0 then comes out as 1970-01-01.
void SetDay(TimeParts& p, int64_t days_since_1970) {
  static const int64_t kUnixEpoch = core::DaysFromCivil(1970, 1, 1);
  const core::CivilDay c = core::CivilFromDays(days_since_1970 + kUnixEpoch);
  p.year = c.year;
  p.month = c.month;
  p.day = c.day;
}

// Expects a count that is not negative. 3,661,000,001 microseconds are 3,661 seconds and 1
// microsecond, which gives 01:01:01 and micros 1. Hours are not wrapped at 24, so a full day of
// microseconds gives hour 24.
void SetTime(TimeParts& p, int64_t micros_in_day) {
  const int64_t secs = micros_in_day / kMicrosPerSecond;
  p.hour = secs / 3600;
  p.minute = secs / 60 % 60;
  p.second = secs % 60;
  p.micros = micros_in_day % kMicrosPerSecond;
}

// A date, time or timestamp as its day (since 1970-01-01; 0 for a time of
// day) and the microseconds into that day.
struct DayAndTime {
  TimeKind kind;
  int64_t days = 0;
  int64_t micros_in_day = 0;
};

// Flooring keeps micros_in_day from going negative before 1970: -1 microsecond becomes day -1 with
// 86,399,999,999 microseconds, the last microsecond of 1969-12-31.
DayAndTime StampDay(int64_t micros) {
  const int64_t days = FloorDiv(micros, kMicrosPerDay);
  return {TimeKind::kStamp, days, micros - days * kMicrosPerDay};
}

bool IsTemporal(duckdb_type id) {
  switch (id) {
    case DUCKDB_TYPE_DATE:
    case DUCKDB_TYPE_TIME:
    case DUCKDB_TYPE_TIME_NS:
    case DUCKDB_TYPE_TIMESTAMP:
    case DUCKDB_TYPE_TIMESTAMP_S:
    case DUCKDB_TYPE_TIMESTAMP_MS:
    case DUCKDB_TYPE_TIMESTAMP_NS:
    case DUCKDB_TYPE_TIMESTAMP_TZ:
      return true;
    default:
      return false;
  }
}

// Brings each storage unit to days and microseconds, so the code after it need not know the unit.
// The kind comes from the vector and not from the described type; the default case takes the
// timestamps stored in microseconds, with or without a zone.
DayAndTime SplitTemporal(const Val& v) {
  switch (v.kind->id) {
    case DUCKDB_TYPE_DATE:
      return {TimeKind::kDate, At<int32_t>(v), 0};
    case DUCKDB_TYPE_TIME:
      return {TimeKind::kTime, 0, At<int64_t>(v)};
    case DUCKDB_TYPE_TIME_NS:
      return {TimeKind::kTime, 0, At<int64_t>(v) / 1000};
    case DUCKDB_TYPE_TIMESTAMP_S:
      return StampDay(At<int64_t>(v) * kMicrosPerSecond);
    case DUCKDB_TYPE_TIMESTAMP_MS:
      return StampDay(At<int64_t>(v) * 1000);
    case DUCKDB_TYPE_TIMESTAMP_NS:
      // Sub-microsecond digits are dropped, never rounded.
      return StampDay(FloorDiv(At<int64_t>(v), 1000));
    default:
      return StampDay(At<int64_t>(v));
  }
}

TimeParts Temporal(const Val& v) {
  const DayAndTime split = SplitTemporal(v);
  TimeParts p{split.kind};
  if (split.kind != TimeKind::kTime) SetDay(p, split.days);
  SetTime(p, split.micros_in_day);
  return p;
}

std::string DateText(const TimeParts& p) {
  return absl::StrFormat("%04d-%02d-%02d", p.year, p.month, p.day);
}

std::string TimeText(const TimeParts& p) {
  std::string s = absl::StrFormat("%02d:%02d:%02d", p.hour, p.minute, p.second);
  if (p.micros != 0) absl::StrAppendFormat(&s, ".%06d", p.micros);
  return s;
}

std::string StampText(const TimeParts& p) { return DateText(p) + "T" + TimeText(p); }

// The described type is asked before the vector's kind, so a DATE column delivered as timestamps
// still shows dates alone. AppendTemporal and FormOf make the same choices for the direct path;
// change them together.
std::string TemporalCell(const Val& v, const DuckType* type) {
  const TimeParts p = Temporal(v);
  const std::string& base = Base(type);
  if (base == "DATE") return DateText(p);
  if (base == "TIME" || p.kind == TimeKind::kTime) return TimeText(p);
  if (IsTzBase(base)) return StampText(p) + "+00:00";
  std::string s = StampText(p);
  // Midnight is dropped from a plain timestamp, and 9 is the length of "T00:00:00". Text with a
  // fraction does not end that way, so 00:00:00.000001 keeps its time. Timestamps with a zone have
  // returned above and keep theirs.
  if (s.ends_with("T00:00:00")) s.resize(s.size() - 9);
  return s;
}

// Writes the constructor call Python shows for such a value. Trailing zero parts are left out, but
// the arguments are positional, so microseconds force the seconds to be written: half past eight
// and half a second gives datetime.time(8, 30, 0, 500000).
void TimeLiteral(const Val& v, const DuckType* type, std::string& out) {
  const TimeParts p = Temporal(v);
  const std::string& base = Base(type);
  if (base == "DATE") {
    absl::StrAppendFormat(&out, "datetime.date(%d, %d, %d)", p.year, p.month, p.day);
    return;
  }
  if (base == "TIME" || p.kind == TimeKind::kTime) {
    absl::StrAppendFormat(&out, "datetime.time(%d, %d", p.hour, p.minute);
    if (p.micros != 0) {
      absl::StrAppendFormat(&out, ", %d, %d", p.second, p.micros);
    } else if (p.second != 0) {
      absl::StrAppendFormat(&out, ", %d", p.second);
    }
    out += ")";
    return;
  }
  absl::StrAppendFormat(&out, "datetime.datetime(%d, %d, %d, %d, %d", p.year, p.month, p.day,
                        p.hour, p.minute);
  if (p.second != 0 || p.micros != 0) absl::StrAppendFormat(&out, ", %d", p.second);
  if (p.micros != 0) absl::StrAppendFormat(&out, ", %d", p.micros);
  out += ")";
}

// DuckDB packs the time and its offset into one number, which its own function unpacks. The sign
// of the offset is written apart from its size, so -5400 seconds gives "-01:30" and neither part
// carries a minus of its own.
std::string TimeTzText(const Val& v) {
  const duckdb_time_tz_struct t = duckdb_from_time_tz(At<duckdb_time_tz>(v));
  TimeParts p{TimeKind::kTime};
  p.hour = t.time.hour;
  p.minute = t.time.min;
  p.second = t.time.sec;
  p.micros = t.time.micros;
  const int32_t off = t.offset < 0 ? -t.offset : t.offset;
  return TimeText(p) +
         absl::StrFormat("%c%02d:%02d", t.offset < 0 ? '-' : '+', off / 3600, off / 60 % 60);
}

// ---- other scalars ----

void UuidBytes(const Val& v, unsigned char out[16]) {
  const duckdb_hugeint h = At<duckdb_hugeint>(v);
  // DuckDB stores a UUID with the top bit flipped, so that it sorts as text.
  const uint64_t upper = static_cast<uint64_t>(h.upper) ^ (uint64_t{1} << 63);
  // Writes both halves with the highest byte first, whatever the machine's byte order, as the text
  // form of a UUID expects.
  for (int i = 0; i < 8; ++i) {
    out[i] = static_cast<unsigned char>(upper >> (56 - 8 * i));
    out[8 + i] = static_cast<unsigned char>(h.lower >> (56 - 8 * i));
  }
}

// DuckDB picks the storage width from the decimal's precision, so the internal type decides how
// many bytes to read. The result lacks the decimal point: 1.25 with scale 2 comes back as 125.
Int128 DecimalUnscaled(const Val& v) {
  switch (v.kind->internal) {
    case DUCKDB_TYPE_SMALLINT:
      return At<int16_t>(v);
    case DUCKDB_TYPE_INTEGER:
      return At<int32_t>(v);
    case DUCKDB_TYPE_BIGINT:
      return At<int64_t>(v);
    default:
      return Huge(At<duckdb_hugeint>(v));
  }
}

// The vector holds indexes into the dictionary that DescribeKind copied, in a width given by the
// internal type. An index beyond the dictionary gives empty text. The view points into the
// ColumnKind, which must outlive it.
std::string_view EnumText(const Val& v) {
  uint64_t idx = 0;
  switch (v.kind->internal) {
    case DUCKDB_TYPE_UTINYINT:
      idx = At<uint8_t>(v);
      break;
    case DUCKDB_TYPE_USMALLINT:
      idx = At<uint16_t>(v);
      break;
    default:
      idx = At<uint32_t>(v);
      break;
  }
  if (idx >= v.kind->dictionary.size()) return {};
  return v.kind->dictionary[idx];
}

// A BIT value: its first byte counts the padding bits of the second.
std::string BitText(std::string_view raw) {
  std::string s;
  if (raw.empty()) return s;
  const int padding = static_cast<unsigned char>(raw[0]);
  for (size_t i = 1; i < raw.size(); ++i) {
    for (int bit = 7; bit >= 0; --bit) {
      // With a padding of 3 and a second byte of 00010101, bits 7, 6 and 5 are skipped and "10101"
      // is written. Later bytes are written in full.
      if (i == 1 && 7 - bit < padding) continue;
      s += ((static_cast<unsigned char>(raw[i]) >> bit) & 1) ? '1' : '0';
    }
  }
  return s;
}

// The row is a position in the child vector, which the caller works out: a struct's child shares
// its parent's row, a list's does not. The result is unbound and points into the parent's
// ColumnKind, so that must stay alive.
Val Child(const Val& v, size_t i, duckdb_vector vec, uint64_t row) {
  return {&v.kind->children[i], vec, row};
}

// DuckDB stores a union as a struct whose first child is the tag and whose members follow, hence t
// + 1 for the vector but t for the kind. Tag 1 reads struct child 2 and kind child 1. The tag's
// Val needs no kind because At does not look at it.
Val UnionMember(const Val& v) {
  const Val tag{nullptr, duckdb_struct_vector_get_child(v.vec, 0), v.row};
  const uint8_t t = At<uint8_t>(tag);
  return Child(v, t, duckdb_struct_vector_get_child(v.vec, t + 1), v.row);
}

// Covers UUIDs that arrive as raw bytes: the description says UUID while the vector says BLOB. The
// size test matters because UuidString is given a bare pointer to the 16 bytes.
bool IsUuidBlob(const Val& v, const DuckType* type) {
  return v.kind->id == DUCKDB_TYPE_BLOB && Base(type) == "UUID" && StrAt(v).size() == 16;
}

// Holds the forms that a cell and a nested literal share; LiteralText adds wrappers such as
// Decimal('...') around some of them. Callers deal with null first. Kinds without a case give
// empty text.
std::string ScalarText(const Val& v) {
  switch (v.kind->id) {
    case DUCKDB_TYPE_UNION:
      return ValueText(UnionMember(v), nullptr);
    case DUCKDB_TYPE_VARCHAR:
      return std::string(StrAt(v));
    case DUCKDB_TYPE_ENUM:
      return std::string(EnumText(v));
    case DUCKDB_TYPE_UUID: {
      unsigned char b[16];
      UuidBytes(v, b);
      return UuidString(b);
    }
    case DUCKDB_TYPE_DECIMAL:
      return DecimalText(DecimalUnscaled(v), v.kind->scale);
    case DUCKDB_TYPE_HUGEINT:
      return SignedText(Huge(At<duckdb_hugeint>(v)));
    case DUCKDB_TYPE_UHUGEINT: {
      const auto u = At<duckdb_uhugeint>(v);
      return UnsignedText((static_cast<UInt128>(u.upper) << 64) | u.lower);
    }
    case DUCKDB_TYPE_TINYINT:
      return std::to_string(At<int8_t>(v));
    case DUCKDB_TYPE_SMALLINT:
      return std::to_string(At<int16_t>(v));
    case DUCKDB_TYPE_INTEGER:
      return std::to_string(At<int32_t>(v));
    case DUCKDB_TYPE_BIGINT:
      return std::to_string(At<int64_t>(v));
    case DUCKDB_TYPE_UTINYINT:
      return std::to_string(At<uint8_t>(v));
    case DUCKDB_TYPE_USMALLINT:
      return std::to_string(At<uint16_t>(v));
    case DUCKDB_TYPE_UINTEGER:
      return std::to_string(At<uint32_t>(v));
    case DUCKDB_TYPE_UBIGINT:
      return std::to_string(At<uint64_t>(v));
    case DUCKDB_TYPE_BLOB:
      return core::ReprBytes(StrAt(v));
    case DUCKDB_TYPE_BIT:
      return BitText(StrAt(v));
    case DUCKDB_TYPE_TIME_TZ:
      return TimeTzText(v);
    case DUCKDB_TYPE_BIGNUM:
      return core::ReprBytes(StrAt(v));
    default:
      return "";
  }
}

// ---- nested values ----

void StructLiteral(const Val& v, const DuckType* type, std::string& out) {
  const ColumnKind& k = *v.kind;
  out += '{';
  bool first = true;
  auto entry = [&](const std::string& name, const Val* value, const DuckType* field_type) {
    if (!first) out += ", ";
    first = false;
    out += core::ReprText(name);
    out += ": ";
    if (value == nullptr) {
      out += "None";
    } else {
      LiteralText(*value, field_type, out);
    }
  };
  if (type != nullptr && type->base == "STRUCT" && type->fields.size() == k.names.size()) {
    for (size_t f = 0; f < type->fields.size(); ++f) {
      const auto it = std::find(k.names.begin(), k.names.end(), type->fields[f]);
      if (it == k.names.end()) {
        entry(type->fields[f], nullptr, nullptr);
        continue;
      }
      const size_t i = static_cast<size_t>(it - k.names.begin());
      const Val child = Child(v, i, duckdb_struct_vector_get_child(v.vec, i), v.row);
      entry(type->fields[f], &child, f < type->elems.size() ? &type->elems[f] : nullptr);
    }
  } else {
    std::vector<size_t> order(k.names.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::sort(order.begin(), order.end(),
              [&](size_t a, size_t b) { return k.names[a] < k.names[b]; });
    for (size_t i : order) {
      const Val child = Child(v, i, duckdb_struct_vector_get_child(v.vec, i), v.row);
      entry(k.names[i], &child, nullptr);
    }
  }
  out += '}';
}

// Calls f(element) for each element of a LIST or ARRAY value.
template <class F>
void ForEachElement(const Val& v, F&& f) {
  if (v.kind->id == DUCKDB_TYPE_ARRAY) {
    const duckdb_vector child = duckdb_array_vector_get_child(v.vec);
    const uint64_t n = v.kind->array_size;
    // An array has no offsets: each row owns n slots in a row of the child vector. With n = 3, row
    // 2 owns slots 6 to 8.
    for (uint64_t i = 0; i < n; ++i) f(Child(v, 0, child, v.row * n + i));
    return;
  }
  const auto entry = At<duckdb_list_entry>(v);
  const duckdb_vector child = duckdb_list_vector_get_child(v.vec);
  for (uint64_t i = 0; i < entry.length; ++i) {
    f(Child(v, 0, child, entry.offset + i));
  }
}

// Calls f(key, value) for each entry of a MAP value, in stored order.
template <class F>
void ForEachEntry(const Val& v, F&& f) {
  const auto entry = At<duckdb_list_entry>(v);
  const duckdb_vector pairs = duckdb_list_vector_get_child(v.vec);
  const duckdb_vector keys = duckdb_struct_vector_get_child(pairs, 0);
  const duckdb_vector values = duckdb_struct_vector_get_child(pairs, 1);
  for (uint64_t i = 0; i < entry.length; ++i) {
    f(Child(v, 0, keys, entry.offset + i), Child(v, 1, values, entry.offset + i));
  }
}

void DurationLiteral(const Val& v, std::string& out) {
  const duckdb_interval iv = At<duckdb_interval>(v);
  const IntervalParts p = SplitInterval(iv.months, iv.days, iv.micros);
  std::string parts;
  // Parts that are zero are left out. 1 day and 5 microseconds give timedelta(days=1,
  // microseconds=5), and an interval with no parts left gives timedelta(0).
  auto add = [&](const char* name, int64_t n) {
    if (n == 0) return;
    if (!parts.empty()) parts += ", ";
    absl::StrAppendFormat(&parts, "%s=%d", name, n);
  };
  add("days", p.days);
  add("seconds", p.seconds);
  add("microseconds", p.micros);
  out += "datetime.timedelta(" + (parts.empty() ? "0" : parts) + ")";
}

// Adds up the length of a byte string's escaped text without building it: 3 fixed characters, then
// 1, 2 or 4 for each byte. The bytes 41 0A FF count 3 + 1 + 2 + 4 = 10.
int64_t BlobLen(std::string_view bytes) {
  int64_t n = 3;
  for (char ch : bytes) {
    const auto b = static_cast<unsigned char>(ch);
    if (b == 0x09 || b == 0x0A || b == 0x0D || b == 0x22 || b == 0x27 || b == 0x5C) {
      n += 2;
    } else if (b < 0x20 || b >= 0x7F) {
      n += 4;
    } else {
      n += 1;
    }
  }
  return n;
}

}  // namespace

// Fetches the data and validity pointers once, so a loop over rows does not call into DuckDB for
// each value. Copies may move to another row of the same vector, but the pointers end with the
// vector's data.
Val Val::Bind(const ColumnKind* kind, duckdb_vector vec, uint64_t row) {
  return {kind, vec, row, duckdb_vector_get_data(vec), duckdb_vector_get_validity(vec), true};
}

// DuckDB keeps one bit per row, set when the row has a value, and no mask at all when every row
// has one. Row 70 is bit 6 of word 1.
bool Val::IsNull() const {
  const uint64_t* mask = bound ? validity : duckdb_vector_get_validity(vec);
  return mask != nullptr && ((mask[row / 64] >> (row % 64)) & 1) == 0;
}

// Copies what the writers need from the type, child types included, so that no type handle is
// needed while values are written. Names and children are added in step for structs and unions, so
// names[i] belongs to children[i]; a map has its key kind first and its value kind second, as
// ForEachEntry expects.
ColumnKind DescribeKind(duckdb_logical_type type) {
  ColumnKind k;
  k.id = duckdb_get_type_id(type);
  auto child = [&](duckdb_logical_type t) {
    // DuckDB hands out child types as handles that the caller must destroy, hence the owning
    // object around the recursive call.
    duck::LogicalType owned(t);
    k.children.push_back(DescribeKind(owned.get()));
  };
  auto name = [&](char* n) {
    k.names.emplace_back(n != nullptr ? n : "");
    duckdb_free(n);
  };
  switch (k.id) {
    case DUCKDB_TYPE_DECIMAL:
      k.scale = duckdb_decimal_scale(type);
      k.internal = duckdb_decimal_internal_type(type);
      break;
    case DUCKDB_TYPE_ENUM: {
      k.internal = duckdb_enum_internal_type(type);
      const uint32_t n = duckdb_enum_dictionary_size(type);
      for (uint32_t i = 0; i < n; ++i) {
        char* s = duckdb_enum_dictionary_value(type, i);
        k.dictionary.emplace_back(s != nullptr ? s : "");
        duckdb_free(s);
      }
      break;
    }
    case DUCKDB_TYPE_LIST:
      child(duckdb_list_type_child_type(type));
      break;
    case DUCKDB_TYPE_ARRAY:
      child(duckdb_array_type_child_type(type));
      k.array_size = duckdb_array_type_array_size(type);
      break;
    case DUCKDB_TYPE_MAP:
      child(duckdb_map_type_key_type(type));
      child(duckdb_map_type_value_type(type));
      break;
    case DUCKDB_TYPE_STRUCT: {
      const uint64_t n = duckdb_struct_type_child_count(type);
      for (uint64_t i = 0; i < n; ++i) {
        name(duckdb_struct_type_child_name(type, i));
        child(duckdb_struct_type_child_type(type, i));
      }
      break;
    }
    case DUCKDB_TYPE_UNION: {
      const uint64_t n = duckdb_union_type_member_count(type);
      for (uint64_t i = 0; i < n; ++i) {
        name(duckdb_union_type_member_name(type, i));
        child(duckdb_union_type_member_type(type, i));
      }
      break;
    }
    default:
      break;
  }
  return k;
}

bool IsFixedWidthKind(duckdb_type id) {
  switch (id) {
    case DUCKDB_TYPE_BOOLEAN:
    case DUCKDB_TYPE_TINYINT:
    case DUCKDB_TYPE_SMALLINT:
    case DUCKDB_TYPE_INTEGER:
    case DUCKDB_TYPE_BIGINT:
    case DUCKDB_TYPE_UTINYINT:
    case DUCKDB_TYPE_USMALLINT:
    case DUCKDB_TYPE_UINTEGER:
    case DUCKDB_TYPE_UBIGINT:
    case DUCKDB_TYPE_HUGEINT:
    case DUCKDB_TYPE_UHUGEINT:
    case DUCKDB_TYPE_FLOAT:
    case DUCKDB_TYPE_DOUBLE:
    case DUCKDB_TYPE_DECIMAL:
    case DUCKDB_TYPE_INTERVAL:
    case DUCKDB_TYPE_UUID:
    case DUCKDB_TYPE_TIME_TZ:
      return true;
    default:
      return IsTemporal(id);
  }
}

namespace {

// 64-bit numbers take 20 characters at most, sign included, so the buffer cannot run short.
// to_chars treats the 8-bit types as numbers too, so 65 is written as "65" and not as a letter.
template <class T>
void AppendInt(T x, std::string& out) {
  char buf[24];
  const char* end = std::to_chars(buf, buf + sizeof buf, x).ptr;
  out.append(buf, static_cast<size_t>(end - buf));
}

// Writes n (0 <= n < 10^width) with leading zeros to `width` digits at
// `at`; returns the end of what it wrote.
char* WritePadded(int64_t n, int width, char* at) {
  for (int i = width - 1; i >= 0; --i) {
    at[i] = static_cast<char>('0' + n % 10);
    n /= 10;
  }
  return at + width;
}

char* WriteDate(const TimeParts& p, char* at) {
  at = WritePadded(p.year, 4, at);
  *at++ = '-';
  at = WritePadded(p.month, 2, at);
  *at++ = '-';
  return WritePadded(p.day, 2, at);
}

char* WriteTime(const TimeParts& p, char* at) {
  at = WritePadded(p.hour, 2, at);
  *at++ = ':';
  at = WritePadded(p.minute, 2, at);
  *at++ = ':';
  at = WritePadded(p.second, 2, at);
  if (p.micros != 0) {
    *at++ = '.';
    at = WritePadded(p.micros, 6, at);
  }
  return at;
}

// The cell forms of dates, times and timestamps, decided by the column.
enum class TemporalForm { kDate, kTime, kStampWithZone, kStamp };

// Decides the form once per column, by the same tests in the same order as TemporalCell, so that
// both paths write the same text.
TemporalForm FormOf(duckdb_type id, const DuckType* type) {
  const std::string& base = Base(type);
  if (base == "DATE") return TemporalForm::kDate;
  if (base == "TIME" || id == DUCKDB_TYPE_TIME || id == DUCKDB_TYPE_TIME_NS) {
    return TemporalForm::kTime;
  }
  return IsTzBase(base) ? TemporalForm::kStampWithZone : TemporalForm::kStamp;
}

// The text of the last day a column's values fell on: values in a column
// tend to share their day with the row before (sorted or clustered times),
// and working out the calendar date is most of the cost of writing one.
struct LastDay {
  // The starting value is a day no stored date or timestamp can reach, so the first row does not
  // match it and works out its date.
  int64_t days = std::numeric_limits<int64_t>::min();
  TimeParts parts{TimeKind::kDate};
  char text[10] = {};  // WriteDate's form; set when parts' year is 0 to 9999
};

// The cell text of a date, time or timestamp, as TemporalCell writes it;
// false (nothing written) outside the years 0 to 9999 and clock hours.
bool AppendTemporal(const Val& v, TemporalForm form, LastDay& last, std::string& out) {
  const DayAndTime split = SplitTemporal(v);
  TimeParts p{split.kind};
  if (split.kind != TimeKind::kTime) {
    if (split.days != last.days) {
      SetDay(last.parts, split.days);
      last.days = split.days;
      if (last.parts.year >= 0 && last.parts.year <= 9999) WriteDate(last.parts, last.text);
    }
    p.year = last.parts.year;
    p.month = last.parts.month;
    p.day = last.parts.day;
  }
  SetTime(p, split.micros_in_day);
  // Must come before any writing: the padded fields have fixed widths, and last.text is refreshed
  // only for years 0 to 9999, so beyond them it may still hold an earlier day.
  if (p.year < 0 || p.year > 9999 || p.hour > 99) return false;
  // Written whole into a buffer first: the longest text, a timestamp with
  // its zone, takes 32 bytes.
  char text[40];
  char* end = text;
  // A time of day read as a date or timestamp keeps its 1970-01-01.
  const auto write_date = [&](char* at) {
    return split.kind == TimeKind::kTime ? WriteDate(p, at)
                                         : std::copy_n(last.text, sizeof last.text, at);
  };
  switch (form) {
    case TemporalForm::kDate:
      end = write_date(end);
      break;
    case TemporalForm::kTime:
      end = WriteTime(p, end);
      break;
    case TemporalForm::kStampWithZone:
      end = write_date(end);
      *end++ = 'T';
      end = WriteTime(p, end);
      for (const char c : std::string_view("+00:00")) *end++ = c;
      break;
    case TemporalForm::kStamp:
      end = write_date(end);
      // Leaves a plain timestamp at midnight as its date alone, the same result TemporalCell
      // reaches by cutting the time off.
      if (p.hour != 0 || p.minute != 0 || p.second != 0 || p.micros != 0) {
        *end++ = 'T';
        end = WriteTime(p, end);
      }
      break;
  }
  out.append(text, static_cast<size_t>(end - text));
  return true;
}

// FloatText's form: integral values within the 64-bit range as integers,
// other finite values in round-trip form; false (nothing written) otherwise.
bool AppendFloat(double x, std::string& out) {
  if (!std::isfinite(x)) return false;
  if (std::trunc(x) != x) {
    core::AppendRoundTripFloat(x, out);
    return true;
  }
  // The limit lies just below 2^63, about 9.22e18, so the cast below is defined. Integral values
  // lose their fraction, 3.0 giving "3", and negative zero gives "0".
  if (std::fabs(x) >= 9.2e18) return false;
  AppendInt(static_cast<int64_t>(x), out);
  return true;
}

// DecimalText's form for decimals stored in 64 bits, without its exponent
// form; false (nothing written) where that form applies.
bool AppendDecimal(const Val& v, std::string& out) {
  int64_t unscaled = 0;
  switch (v.kind->internal) {
    case DUCKDB_TYPE_SMALLINT:
      unscaled = At<int16_t>(v);
      break;
    case DUCKDB_TYPE_INTEGER:
      unscaled = At<int32_t>(v);
      break;
    case DUCKDB_TYPE_BIGINT:
      unscaled = At<int64_t>(v);
      break;
    default:
      return false;
  }
  // The size is taken in unsigned arithmetic because the lowest 64-bit number has no positive
  // counterpart.
  const bool negative = unscaled < 0;
  const uint64_t magnitude =
      negative ? 0 - static_cast<uint64_t>(unscaled) : static_cast<uint64_t>(unscaled);
  char buf[24];
  const char* end = std::to_chars(buf, buf + sizeof buf, magnitude).ptr;
  const std::string_view d(buf, static_cast<size_t>(end - buf));
  const auto l = static_cast<int64_t>(d.size());
  // q is the number of digits before the decimal point. 12345 with scale 2 has q = 3 and gives
  // "123.45"; 5 with scale 3 has q = -2 and gives "0.005"; with scale 0, q equals l and no point
  // is written. 1 with scale 7 has q = -6 and is left to DecimalText.
  const int64_t q = l - v.kind->scale;
  if (q < -5) return false;
  if (negative) out += '-';
  if (q <= 0) {
    out += "0.";
    out.append(static_cast<size_t>(-q), '0');
    out += d;
  } else if (q < l) {
    out += d.substr(0, static_cast<size_t>(q));
    out += '.';
    out += d.substr(static_cast<size_t>(q));
  } else {
    out += d;
  }
  return true;
}

}  // namespace

// Appends one cell without a temporary string where a direct form exists; a null appends nothing,
// as an empty string does. The direct writers leave `out` untouched when they return false, which
// is what lets the code fall through to ValueText without writing a value twice.
void AppendValueText(const Val& v, const DuckType* type, std::string& out) {
  if (v.IsNull()) return;
  switch (v.kind->id) {
    case DUCKDB_TYPE_VARCHAR:
      out += StrAt(v);
      return;
    case DUCKDB_TYPE_BOOLEAN:
      out += At<bool>(v) ? "TRUE" : "FALSE";
      return;
    case DUCKDB_TYPE_TINYINT:
      AppendInt(At<int8_t>(v), out);
      return;
    case DUCKDB_TYPE_SMALLINT:
      AppendInt(At<int16_t>(v), out);
      return;
    case DUCKDB_TYPE_INTEGER:
      AppendInt(At<int32_t>(v), out);
      return;
    case DUCKDB_TYPE_BIGINT:
      AppendInt(At<int64_t>(v), out);
      return;
    case DUCKDB_TYPE_UTINYINT:
      AppendInt(At<uint8_t>(v), out);
      return;
    case DUCKDB_TYPE_USMALLINT:
      AppendInt(At<uint16_t>(v), out);
      return;
    case DUCKDB_TYPE_UINTEGER:
      AppendInt(At<uint32_t>(v), out);
      return;
    case DUCKDB_TYPE_UBIGINT:
      AppendInt(At<uint64_t>(v), out);
      return;
    case DUCKDB_TYPE_DOUBLE:
      if (AppendFloat(At<double>(v), out)) return;
      break;
    case DUCKDB_TYPE_FLOAT:
      if (AppendFloat(static_cast<double>(At<float>(v)), out)) return;
      break;
    case DUCKDB_TYPE_DECIMAL:
      if (AppendDecimal(v, out)) return;
      break;
    case DUCKDB_TYPE_ENUM: {
      out += EnumText(v);
      return;
    }
    default:
      if (LastDay last;
          IsTemporal(v.kind->id) && AppendTemporal(v, FormOf(v.kind->id, type), last, out)) {
        return;
      }
      break;
  }
  out += ValueText(v, type);
}

namespace {

bool IsValid(const uint64_t* validity, uint64_t row) {
  return validity == nullptr || ((validity[row / 64] >> (row % 64)) & 1) != 0;
}

// Calls append(row) for each valid row below n, records where each row's text
// ends, and reserves room for `width` bytes per row first.
template <class F>
void EachRow(const Val& column, uint64_t n, size_t width, std::string& out, size_t* ends,
             F&& append) {
  out.reserve(out.size() + n * width);
  for (uint64_t r = 0; r < n; ++r) {
    if (IsValid(column.validity, r)) append(r);
    ends[r] = out.size();
  }
}

template <class T>
void AppendInts(const Val& column, uint64_t n, std::string& out, size_t* ends) {
  const T* values = static_cast<const T*>(column.data);
  EachRow(column, n, 8, out, ends, [&](uint64_t r) { AppendInt(values[r], out); });
}

}  // namespace

// Picks the writer once for the column and not once per value. The column must come from
// Val::Bind, because the data and validity pointers are read directly here. It is passed by value,
// so moving its row does not affect the caller.
void AppendColumnTexts(Val column, const DuckType* type, uint64_t n, std::string& out,
                       size_t* ends) {
  switch (column.kind->id) {
    case DUCKDB_TYPE_VARCHAR: {
      // The inlined-or-pointer layout duckdb.h documents for duckdb_string_t.
      const auto* values = static_cast<const duckdb_string_t*>(column.data);
      EachRow(column, n, 0, out, ends, [&](uint64_t r) {
        // A reference is needed, as the characters of a short string lie inside the struct. The
        // length sits at the same place in both layouts, so it can be read before knowing which
        // one applies.
        const duckdb_string_t& s = values[r];
        const uint32_t len = s.value.inlined.length;
        out.append(
            len <= sizeof s.value.inlined.inlined ? s.value.inlined.inlined : s.value.pointer.ptr,
            len);
      });
      return;
    }
    case DUCKDB_TYPE_BOOLEAN: {
      const bool* values = static_cast<const bool*>(column.data);
      EachRow(column, n, 5, out, ends,
              [&](uint64_t r) { out += values[r] ? std::string_view("TRUE") : "FALSE"; });
      return;
    }
    case DUCKDB_TYPE_TINYINT:
      return AppendInts<int8_t>(column, n, out, ends);
    case DUCKDB_TYPE_SMALLINT:
      return AppendInts<int16_t>(column, n, out, ends);
    case DUCKDB_TYPE_INTEGER:
      return AppendInts<int32_t>(column, n, out, ends);
    case DUCKDB_TYPE_BIGINT:
      return AppendInts<int64_t>(column, n, out, ends);
    case DUCKDB_TYPE_UTINYINT:
      return AppendInts<uint8_t>(column, n, out, ends);
    case DUCKDB_TYPE_USMALLINT:
      return AppendInts<uint16_t>(column, n, out, ends);
    case DUCKDB_TYPE_UINTEGER:
      return AppendInts<uint32_t>(column, n, out, ends);
    case DUCKDB_TYPE_UBIGINT:
      return AppendInts<uint64_t>(column, n, out, ends);
    default:
      break;
  }
  if (IsTemporal(column.kind->id)) {
    const TemporalForm form = FormOf(column.kind->id, type);
    // Lives for the whole column, so rows that follow each other on one day work out its calendar
    // date once.
    LastDay last;
    EachRow(column, n, 10, out, ends, [&](uint64_t r) {
      // The shared loop passes a row number, while the writers read the row from the Val, so it
      // has to be moved along first.
      column.row = r;
      if (!AppendTemporal(column, form, last, out)) out += TemporalCell(column, type);
    });
    return;
  }
  const size_t width = IsFixedWidthKind(column.kind->id) ? 10 : 0;
  EachRow(column, n, width, out, ends, [&](uint64_t r) {
    column.row = r;
    AppendValueText(column, type, out);
  });
}

// The full cell form of a value. Nested kinds go to LiteralText, and a UUID held as a blob is
// caught before ScalarText, which would write it as escaped bytes. Text is given raw here but
// quoted inside a nested value.
std::string ValueText(const Val& v, const DuckType* type) {
  if (v.IsNull()) return "";
  switch (v.kind->id) {
    case DUCKDB_TYPE_BOOLEAN:
      return At<bool>(v) ? "TRUE" : "FALSE";
    case DUCKDB_TYPE_DOUBLE:
      return core::FloatText(At<double>(v));
    case DUCKDB_TYPE_FLOAT:
      return core::FloatText(static_cast<double>(At<float>(v)));
    case DUCKDB_TYPE_INTERVAL: {
      const duckdb_interval iv = At<duckdb_interval>(v);
      const IntervalParts p = SplitInterval(iv.months, iv.days, iv.micros);
      return core::DurationText(p.days, p.seconds, p.micros);
    }
    case DUCKDB_TYPE_MAP:
    case DUCKDB_TYPE_STRUCT:
    case DUCKDB_TYPE_LIST:
    case DUCKDB_TYPE_ARRAY: {
      std::string out;
      LiteralText(v, type, out);
      return out;
    }
    default:
      break;
  }
  if (IsTemporal(v.kind->id)) return TemporalCell(v, type);
  if (IsUuidBlob(v, type)) {
    return UuidString(reinterpret_cast<const unsigned char*>(StrAt(v).data()));
  }
  return ScalarText(v);
}

// The form of a value inside a list, map or struct. It differs from the cell form so that kinds
// stay distinct: null is None and not empty, text is quoted, and booleans are True or False. Each
// level passes down the described type of its children, or nullptr where the description does not
// match.
void LiteralText(const Val& v, const DuckType* type, std::string& out) {
  if (v.IsNull()) {
    out += "None";
    return;
  }
  const duckdb_type id = v.kind->id;
  if (IsTemporal(id)) {
    TimeLiteral(v, type, out);
    return;
  }
  switch (id) {
    case DUCKDB_TYPE_UUID:
      out += "UUID('" + ScalarText(v) + "')";
      return;
    case DUCKDB_TYPE_DECIMAL:
      out += "Decimal('" + ScalarText(v) + "')";
      return;
    case DUCKDB_TYPE_STRUCT:
      StructLiteral(v, type, out);
      return;
    case DUCKDB_TYPE_LIST:
    case DUCKDB_TYPE_ARRAY: {
      out += '[';
      bool first = true;
      const DuckType* elem = ListElem(type);
      ForEachElement(v, [&](const Val& e) {
        if (!first) out += ", ";
        first = false;
        LiteralText(e, elem, out);
      });
      out += ']';
      return;
    }
    case DUCKDB_TYPE_MAP: {
      out += '{';
      bool first = true;
      const DuckType* key_type = Elem(type, 0, "MAP");
      const DuckType* value_type = Elem(type, 1, "MAP");
      ForEachEntry(v, [&](const Val& k, const Val& val) {
        if (!first) out += ", ";
        first = false;
        LiteralText(k, key_type, out);
        out += ": ";
        LiteralText(val, value_type, out);
      });
      out += '}';
      return;
    }
    case DUCKDB_TYPE_FLOAT:
      out += core::RoundTripFloat(static_cast<double>(At<float>(v)));
      return;
    case DUCKDB_TYPE_DOUBLE:
      out += core::RoundTripFloat(At<double>(v));
      return;
    case DUCKDB_TYPE_VARCHAR:
      out += core::ReprText(StrAt(v));
      return;
    case DUCKDB_TYPE_ENUM:  // delivered as text
      out += core::ReprText(EnumText(v));
      return;
    case DUCKDB_TYPE_INTERVAL:
      DurationLiteral(v, out);
      return;
    case DUCKDB_TYPE_BOOLEAN:
      out += At<bool>(v) ? "True" : "False";
      return;
    default:
      break;
  }
  if (IsUuidBlob(v, type)) {
    out += "UUID('" + UuidString(reinterpret_cast<const unsigned char*>(StrAt(v).data())) + "')";
    return;
  }
  out += ScalarText(v);
}

// Measures text, blobs and nested values without building them, as these can be large; other kinds
// are short enough to write and measure. A UUID's text is 36 characters: 32 digits and 4 hyphens.
int64_t ValueTextLen(const Val& v, const DuckType* type) {
  if (v.IsNull()) return 0;
  switch (v.kind->id) {
    case DUCKDB_TYPE_VARCHAR:
      return static_cast<int64_t>(StrAt(v).size());
    case DUCKDB_TYPE_MAP:
    case DUCKDB_TYPE_STRUCT:
    case DUCKDB_TYPE_LIST:
    case DUCKDB_TYPE_ARRAY:
      return LiteralTextLen(v, type);
    case DUCKDB_TYPE_BLOB:
      return IsUuidBlob(v, type) ? 36 : BlobLen(StrAt(v));
    default:
      return static_cast<int64_t>(ValueText(v, type).size());
  }
}

// Follows LiteralText kind by kind, so a new form there needs its length here. Each list element
// adds 2 for ", " and each map or struct entry 4 for ": " and ", ". The last one has no comma, so
// a filled container counts 2 more than is written: [1, 2] takes 6 characters and counts 8.
int64_t LiteralTextLen(const Val& v, const DuckType* type) {
  if (v.IsNull()) return 4;  // None
  switch (v.kind->id) {
    case DUCKDB_TYPE_VARCHAR:
      return core::ReprTextLen(StrAt(v));
    case DUCKDB_TYPE_MAP: {
      int64_t n = 2;
      const DuckType* key_type = Elem(type, 0, "MAP");
      const DuckType* value_type = Elem(type, 1, "MAP");
      ForEachEntry(v, [&](const Val& k, const Val& val) {
        n += LiteralTextLen(k, key_type) + LiteralTextLen(val, value_type) + 4;
      });
      return n;
    }
    case DUCKDB_TYPE_LIST:
    case DUCKDB_TYPE_ARRAY: {
      int64_t n = 2;
      const DuckType* elem = ListElem(type);
      ForEachElement(v, [&](const Val& e) { n += LiteralTextLen(e, elem) + 2; });
      return n;
    }
    case DUCKDB_TYPE_BLOB:
      // The 36 characters of the UUID plus 8 for UUID('').
      return IsUuidBlob(v, type) ? 44 : BlobLen(StrAt(v));
    case DUCKDB_TYPE_STRUCT: {
      int64_t n = 2;
      const ColumnKind& k = *v.kind;
      for (size_t i = 0; i < k.names.size(); ++i) {
        const DuckType* field_type = nullptr;
        if (type != nullptr && type->base == "STRUCT") {
          // Field order does not change the length, so the vector's order is used and the
          // described type is looked up by name.
          const auto it = std::find(type->fields.begin(), type->fields.end(), k.names[i]);
          const auto f = static_cast<size_t>(it - type->fields.begin());
          if (it != type->fields.end() && f < type->elems.size()) {
            field_type = &type->elems[f];
          }
        }
        const Val child = Child(v, i, duckdb_struct_vector_get_child(v.vec, i), v.row);
        n += core::ReprTextLen(k.names[i]) + LiteralTextLen(child, field_type) + 4;
      }
      return n;
    }
    default: {
      std::string out;
      LiteralText(v, type, out);
      return static_cast<int64_t>(out.size());
    }
  }
}

}  // namespace ks::files::readers::parquet
