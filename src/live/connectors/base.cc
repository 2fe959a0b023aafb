/*
 * Limits how many statements run at once and turns driver results into the plain values the
 * connectors work with. Base fills in the limits first, then sizes the pool and the slot counter
 * from that one configuration. A result flows from a driver cursor through ReadRows, which passes
 * each value to Normalise; AllRows, RowsOrNone and ValueOrNone are successive layers over that
 * path, while CollectStrings reads its cursor directly. Text, Int and Bool then read single
 * normalised values without throwing on an unexpected kind. Only the slot counter is guarded by a
 * mutex here.
 */
#include "live/connectors/base.h"

#include <absl/strings/ascii.h>
#include <absl/strings/numbers.h>
#include <absl/strings/str_cat.h>
#include <absl/strings/str_format.h>
#include <absl/strings/str_join.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <type_traits>
#include <utility>

#include "base/strings.h"
#include "live/connectors/errors.h"
#include "live/connectors/wait.h"

namespace ks::live::connectors {

QuerySlots::QuerySlots(int places, absl::Duration wait) : free_(places), wait_(wait) {}

// The free count is tested and lowered under mu_, the mutex Release also takes, so two callers
// cannot both claim the last place. The returned Slot gives the place back in its destructor, so
// the caller must keep it for as long as the work runs.
QuerySlots::Slot QuerySlots::Acquire(const Context& ctx) {
  std::unique_lock<std::mutex> lock(mu_);
  const WaitEnd end = WaitFor(freed_, lock, ctx, wait_, [&] { return free_ > 0; });
  switch (end) {
    case WaitEnd::kReady:
      --free_;
      return Slot(this);
    case WaitEnd::kContextDone:
      throw BusyError(ks::StrCat(
          kBusyText, ": ", ctx.Canceled() ? "context canceled" : "context deadline exceeded"));
    case WaitEnd::kTimeLimit:
      // Leaves the switch for the throw below, which names the configured wait.
      break;
  }
  throw BusyError(
      ks::StrCat(kBusyText, ": no query slot came free within ", absl::FormatDuration(wait_)));
}

void QuerySlots::Release() {
  std::lock_guard<std::mutex> lock(mu_);
  ++free_;
  // One place came free, so waking one waiter is enough.
  freed_.notify_one();
}

namespace {

// Overrides whatever sizes the caller put in the options and keeps the rest. With max_concurrent 4
// the pool may open 5 connections while only 4 slots exist; max_idle matches max_open, so the idle
// limit is no lower than the number that can be open.
PoolOptions SizedFor(const Limits& limits, PoolOptions options) {
  options.max_open = limits.max_concurrent + 1;
  options.max_idle = limits.max_concurrent + 1;
  return options;
}

}  // namespace

// The members are initialised in declaration order, cfg_ before pool_ and slots_, and both of
// those read cfg_.limits. Moving cfg_ below them in the class would make them read an unbuilt
// object. The defaults go in before the move because cfg_ is const afterwards.
Base::Base(std::unique_ptr<Driver> driver, Config cfg, PoolOptions pool_options,
           absl::Duration slot_wait)
    : cfg_([&] {
        cfg.limits = cfg.limits.WithDefaults();
        return std::move(cfg);
      }()),
      pool_(std::move(driver), SizedFor(cfg_.limits, std::move(pool_options))),
      slots_(cfg_.limits.max_concurrent, slot_wait) {}

namespace {

// The bytes a value takes in a reply, as RowBudget counts a JSON value: a text's length, 8
// for anything else.
int64_t ReplyBytes(const Value& value) {
  constexpr int64_t kScalarBytes = 8;
  if (const auto* text = std::get_if<std::string>(&value)) {
    return static_cast<int64_t>(text->size());
  }
  return kScalarBytes;
}

}  // namespace

Result ReadRows(DriverRows& rows, int cap, resultarea::RowBudget* budget) {
  Result result;
  for (const DriverColumn& c : rows.Columns()) result.columns.push_back({c.name, c.db_type});
  const size_t width = result.columns.size();
  while (rows.Next()) {
    // Tested after Next has succeeded, so truncated means a further row really exists. With cap 2,
    // a two-row result ends normally with truncated false; a third row sets it and is dropped.
    if (static_cast<int>(result.rows.size()) >= cap) {
      result.truncated = true;
      return result;  // the cursor's later failure does not matter
    }
    std::vector<Value> row;
    row.reserve(width);
    for (size_t i = 0; i < width; ++i) {
      row.push_back(Normalise(rows.Get(i), result.columns[i].db_type));
      // Counted after Normalise, so the size is that of the value kept, not of the driver's form.
      if (budget != nullptr) budget->CountText(ReplyBytes(row.back()));
    }
    result.rows.push_back(std::move(row));
  }
  return result;
}

namespace {

bool IsIntegerType(std::string_view upper) {
  for (std::string_view t :
       {"INT", "INT2", "INT4", "INT8", "BIGINT", "INTEGER", "TINYINT", "SMALLINT", "MEDIUMINT"}) {
    if (upper == t) return true;
  }
  return false;
}

bool IsFloatType(std::string_view upper) {
  for (std::string_view t : {"REAL", "FLOAT", "FLOAT4", "FLOAT8", "DOUBLE"}) {
    if (upper == t) return true;
  }
  return false;
}

// Keeps the original text whenever the number does not parse completely, so nothing is lost: "42"
// under INT4 becomes 42, while "42abc" or a number past the int64 range stays text.
Value FromBytes(const std::string& text, std::string_view db_type) {
  const std::string upper = absl::AsciiStrToUpper(ks::ToAbsl(db_type));
  if (IsIntegerType(upper)) {
    int64_t n = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
    // from_chars stops at the first character it cannot use and still reports success, so the end
    // position has to be checked too.
    if (ec == std::errc() && end == text.data() + text.size()) return n;
  } else if (IsFloatType(upper)) {
    double d = 0;
    // SimpleAtod accepts surrounding whitespace; these tests refuse it, so " 1.5" stays text just
    // as " 15" does for an integer column.
    if (absl::SimpleAtod(text, &d) && !text.empty() && !absl::ascii_isspace(text.front()) &&
        !absl::ascii_isspace(text.back())) {
      return d;
    }
  }
  return text;
}

}  // namespace

Value Normalise(const DriverValue& value, std::string_view db_type) {
  return std::visit(
      [&](const auto& v) -> Value {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, std::monostate> || std::is_same_v<T, std::string> ||
                      std::is_same_v<T, int64_t> || std::is_same_v<T, double> ||
                      std::is_same_v<T, bool> || std::is_same_v<T, absl::Time>) {
          return v;
        } else if constexpr (std::is_same_v<T, uint64_t>) {
          // Value has no unsigned kind. 9223372036854775807 still fits and becomes an int64_t;
          // 9223372036854775808 is returned as its digits instead of wrapping to a negative
          // number.
          if (v <= static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) {
            return static_cast<int64_t>(v);
          }
          return ks::StrCat(v);
        } else if constexpr (std::is_same_v<T, float>) {
          return static_cast<double>(v);
        } else if constexpr (std::is_same_v<T, Bytes>) {
          return FromBytes(v.data, db_type);
        } else {
          return static_cast<int64_t>(v);  // the smaller signed and unsigned integers
        }
      },
      value);
}

// Only the closing character needs doubling, since it alone could end the quoted name early. When
// both quotes are the same, as with '"', the name a"b becomes "a""b". An empty list gives an empty
// string.
std::string QuoteIdent(char open, char close, const std::vector<std::string_view>& parts) {
  std::string out;
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) out += '.';
    out += open;
    for (char c : parts[i]) {
      out += c;
      if (c == close) out += c;
    }
    out += close;
  }
  return out;
}

// Column 0 is read for every row, so the statement must return at least one column. NULLs are
// skipped, which means the output can be shorter than the result and its positions need not match
// row numbers.
std::vector<std::string> CollectStrings(DriverConnection& conn, const Context& ctx,
                                        std::string_view sql,
                                        const std::vector<std::string>& args) {
  std::unique_ptr<DriverRows> rows = conn.Query(ctx, sql, args);
  std::vector<std::string> out;
  while (rows->Next()) {
    const DriverValue v = rows->Get(0);
    if (const auto* text = std::get_if<std::string>(&v)) {
      out.push_back(*text);
    } else if (const auto* bytes = std::get_if<Bytes>(&v)) {
      out.push_back(bytes->data);
    } else if (!std::holds_alternative<std::monostate>(v)) {
      // Folds the narrower integers and float into the few kinds tested below. The empty type name
      // has no effect, as bytes were handled above.
      const Value n = Normalise(v, "");
      if (const auto* s = std::get_if<std::string>(&n)) {
        out.push_back(*s);
      } else if (const auto* i = std::get_if<int64_t>(&n)) {
        out.push_back(ks::StrCat(*i));
      } else if (const auto* d = std::get_if<double>(&n)) {
        out.push_back(ks::StrCat(*d));
      } else if (const auto* b = std::get_if<bool>(&n)) {
        out.push_back(*b ? "true" : "false");
      } else if (const auto* t = std::get_if<absl::Time>(&n)) {
        out.push_back(absl::FormatTime(absl::RFC3339_full, *t, absl::UTCTimeZone()));
      }
    }
  }
  return out;
}

std::vector<std::vector<Value>> AllRows(DriverConnection& conn, const Context& ctx,
                                        std::string_view sql,
                                        const std::vector<std::string>& args) {
  std::unique_ptr<DriverRows> rows = conn.Query(ctx, sql, args);
  // The largest int serves as the cap, and no budget is passed, so the whole result is held in
  // memory.
  Result r = ReadRows(*rows, std::numeric_limits<int>::max());
  return std::move(r.rows);
}

// Only KindError is turned into an empty answer; other exceptions pass through to the caller.
std::optional<std::vector<std::vector<Value>>> RowsOrNone(DriverConnection& conn,
                                                          const Context& ctx,
                                                          std::string_view sql) {
  try {
    return AllRows(conn, ctx, sql);
  } catch (const KindError&) {  // a fact the server will not give this login stays unknown
    ctx.Check();                // but the probe's own end is no missing fact
    return std::nullopt;
  }
}

std::optional<Value> ValueOrNone(DriverConnection& conn, const Context& ctx, std::string_view sql) {
  const auto rows = RowsOrNone(conn, ctx, sql);
  // A NULL in the first column is still a value: the caller then gets an optional holding the NULL
  // kind, not an empty optional.
  if (!rows || rows->empty() || rows->front().empty()) return std::nullopt;
  return rows->front()[0];
}

// A time gives the empty string too, unlike in CollectStrings, which formats it.
std::string Text(const Value& v) {
  if (const auto* s = std::get_if<std::string>(&v)) return *s;
  if (const auto* i = std::get_if<int64_t>(&v)) return ks::StrCat(*i);
  if (const auto* d = std::get_if<double>(&v)) return ks::StrCat(*d);
  if (const auto* b = std::get_if<bool>(&v)) return *b ? "true" : "false";
  return "";
}

// Text is tried as a whole number first, which keeps large integers exact, then as a double:
// "12.7" gives 12 and "1e3" gives 1000. Yes/no values and times give 0.
int64_t Int(const Value& v) {
  if (const auto* i = std::get_if<int64_t>(&v)) return *i;
  if (const auto* d = std::get_if<double>(&v)) return static_cast<int64_t>(*d);
  if (const auto* s = std::get_if<std::string>(&v)) {
    int64_t whole = 0;
    if (absl::SimpleAtoi(ToAbsl(*s), &whole)) return whole;
    double number = 0;
    // The bound lies just under the int64 maximum of about 9.22e18, so the cast stays in range.
    // NaN fails the comparison and falls through to 0.
    if (absl::SimpleAtod(ToAbsl(*s), &number) && std::abs(number) < 9e18) {
      return static_cast<int64_t>(number);
    }
  }
  return 0;
}

bool Bool(const Value& v) {
  const auto* b = std::get_if<bool>(&v);
  return b != nullptr && *b;
}

// Seven names a to g give "a, b, c, d, e and 2 more"; exactly five are listed in full.
std::string Summarise(const std::vector<std::string>& names) {
  constexpr size_t kShown = 5;
  if (names.size() <= kShown) return absl::StrJoin(names, ", ");
  return absl::StrFormat("%s and %d more",
                         absl::StrJoin(names.begin(), names.begin() + kShown, ", "),
                         names.size() - kShown);
}

// The size before push_back is the new table's index, and the key is copied before the table is
// moved away. Indexes are stored because growth of the vector can move the tables. Adding the same
// schema and name again keeps both tables but makes Get return the later one.
void TableIndex::Add(Table table) {
  places_[{table.schema, table.name}] = catalog_.tables.size();
  catalog_.tables.push_back(std::move(table));
}

Table* TableIndex::Get(std::string_view schema, std::string_view name) {
  const auto it = places_.find(std::make_pair(std::string(schema), std::string(name)));
  return it == places_.end() ? nullptr : &catalog_.tables[it->second];
}

}  // namespace ks::live::connectors
