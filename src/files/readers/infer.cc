#include "files/readers/infer.h"

#include <absl/container/flat_hash_map.h>
#include <absl/container/flat_hash_set.h>
#include <absl/strings/ascii.h>
#include <unicode/uchar.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <optional>

#include "base/parallel.h"
#include "files/core/large_buffer.h"
#include "files/core/text_forms.h"
#include "files/core/unicode.h"
#include "files/readers/byte_words.h"
#include "files/readers/code_shapes.h"
#include "files/readers/date.h"
#include "files/readers/number.h"

namespace ks::files::readers {

using core::DecodedChar;
using core::DecodeUtf8;
using core::TrimSpace;

namespace {

constexpr size_t kMaxTokenBytes = 42;
constexpr double kKeyColumnFill = 0.9;
constexpr double kIdBonus = 0.25;
constexpr size_t kMaxThreads = 8;
// Tables smaller than this are worked on the caller's thread alone.
constexpr size_t kSmallTable = 16384;

constexpr std::string_view kBooleanWords[] = {"true", "false", "1", "0", "yes", "no", "y", "n"};
constexpr std::string_view kMissingWords[] = {"-",
                                              "--",
                                              "---",
                                              "?",
                                              "n/a",
                                              "n.a.",
                                              "na",
                                              "#n/a",
                                              "#na",
                                              "null",
                                              "none",
                                              "nil",
                                              "unknown",
                                              "tbd",
                                              "not available",
                                              "not applicable",
                                              "missing",
                                              "blank"};

bool IsAscii(std::string_view s) {
  return std::all_of(s.begin(), s.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

bool IsBooleanWord(std::string_view lowered) {
  return std::find(std::begin(kBooleanWords), std::end(kBooleanWords), lowered) !=
         std::end(kBooleanWords);
}

std::string UpperAscii(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  }
  return out;
}

std::string UpperText(std::string_view s) {
  if (IsAscii(s)) return UpperAscii(s);
  std::string out;
  for (size_t pos = 0; pos < s.size();) {
    DecodedChar d = DecodeUtf8(s, pos);
    pos += d.len;
    auto up = static_cast<char32_t>(u_toupper(static_cast<UChar32>(d.ch)));
    char buf[4];
    int32_t len = 0;
    U8_APPEND_UNSAFE(buf, len, up);
    out.append(buf, static_cast<size_t>(len));
  }
  return out;
}

// A column's cell of a row; an unknown column or a short row reads as empty.
std::string_view CellOf(core::CellTable::ConstRow row, int col) {
  if (col < 0 || static_cast<size_t>(col) >= row.size()) return {};
  return row[static_cast<size_t>(col)];
}

constexpr uint64_t kHighBits = 0x8080808080808080ull;

// Whether eight ASCII bytes hold a control byte, DEL or an upper-case
// letter. Adding 0x80 - k to a byte below 0x80 sets its high bit exactly
// when the byte is at least k, with no carry out of the byte.
bool AsciiWordNeedsNear(uint64_t word) {
  const uint64_t below_space = ~(word + 0x6060606060606060ull) & kHighBits;  // k = 0x20
  const uint64_t del = ZeroBytes(word ^ Repeated(0x7F));
  const uint64_t from_a = (word + 0x3F3F3F3F3F3F3F3Full) & kHighBits;   // k = 'A'
  const uint64_t after_z = (word + 0x2525252525252525ull) & kHighBits;  // k = 'Z' + 1
  return (below_space | del | (from_a & ~after_z)) != 0;
}

// Whether the text is its own near form: ASCII without control bytes or
// upper-case letters, no space at either end and no two spaces in a row.
// Eight bytes at a time, as it runs on every cell of a table.
bool IsNormalForNear(std::string_view s) {
  if (s.empty()) return true;
  if (s.front() == ' ' || s.back() == ' ') return false;
  bool space_before = false;
  size_t pos = 0;
  for (; pos + sizeof(uint64_t) <= s.size(); pos += sizeof(uint64_t)) {
    const uint64_t word = LoadWord(s.data() + pos);
    if ((word & kHighBits) != 0 || AsciiWordNeedsNear(word)) return false;
    // Bytes in text order from the low end: a space byte whose next byte
    // is a space too, within the word or across the words' seam.
    const uint64_t spaces = ZeroBytes(word ^ Repeated(' '));
    if ((spaces & (spaces >> 8)) != 0 || (space_before && (spaces & 0x80) != 0)) return false;
    space_before = (spaces >> 63) != 0;
  }
  char prev = space_before ? ' ' : 0;
  for (char c : s.substr(pos)) {
    auto b = static_cast<unsigned char>(c);
    if (b >= 0x80 || b < 0x20 || b == 0x7F || (c >= 'A' && c <= 'Z')) return false;
    if (c == ' ' && prev == ' ') return false;
    prev = c;
  }
  return true;
}

}  // namespace

TypeGuess InferColumnType(std::span<const std::string_view> values) {
  thread_local std::vector<std::string_view> kept;
  kept.clear();
  for (std::string_view v : values) {
    std::string_view t = TrimSpace(v);
    if (!t.empty()) kept.push_back(t);
  }
  bool nullable = kept.size() < values.size();
  if (kept.empty()) return {"VARCHAR", "text", true};
  bool dates = true;
  bool times = false;
  bool seasons = true;
  for (std::string_view v : kept) {
    std::optional<DateReading> reading = ParseDate(v, "");
    if (!reading) {
      dates = false;
      break;
    }
    times = times || reading->format.find("%H") != std::string_view::npos;
    seasons = seasons && IsSeasonText(v);
  }
  // "2010-11", "2011-12" read as months too, but a column of nothing else holds seasons.
  dates = dates && !seasons;
  // A time of day on any value keeps the column's times: loaded as dates
  // they would be cut to midnight.
  if (dates) {
    return times ? TypeGuess{"TIMESTAMP", "date", nullable} : TypeGuess{"DATE", "date", nullable};
  }
  bool numbers = true;
  bool whole = true;
  for (std::string_view v : kept) {
    auto d = ParseNumber(v);
    if (!d) {
      numbers = false;
      break;
    }
    whole = whole && d->IsWhole();
  }
  if (numbers)
    return whole ? TypeGuess{"BIGINT", "integer", nullable}
                 : TypeGuess{"DOUBLE", "decimal", nullable};
  if (std::all_of(kept.begin(), kept.end(),
                  [](std::string_view v) { return IsBooleanWord(core::LowerText(v)); })) {
    return {"BOOLEAN", "boolean", nullable};
  }
  return {"VARCHAR", "text", nullable};
}

std::string NormaliseNativeType(std::string_view native_type, std::string_view guessed) {
  std::string upper = UpperText(native_type);
  std::string_view t = upper;
  if (size_t paren = t.find('('); paren != std::string_view::npos) t = t.substr(0, paren);
  t = TrimSpace(t);
  if (t.substr(0, 7) == "DECIMAL") return "DOUBLE";
  // Every timestamp precision, with or without a time zone.
  if (t.substr(0, 9) == "TIMESTAMP" || t == "DATETIME") return "TIMESTAMP";
  if (t == "VARCHAR") {
    return guessed == "DATE" || guessed == "TIMESTAMP" ? std::string(guessed) : "VARCHAR";
  }
  static constexpr std::string_view kBigint[] = {"BIGINT",   "INTEGER", "SMALLINT", "TINYINT",
                                                 "HUGEINT",  "UBIGINT", "UINTEGER", "USMALLINT",
                                                 "UTINYINT", "UHUGEINT"};
  if (std::find(std::begin(kBigint), std::end(kBigint), t) != std::end(kBigint)) return "BIGINT";
  if (t == "DOUBLE" || t == "FLOAT" || t == "REAL") return "DOUBLE";
  if (t == "DATE") return "DATE";
  if (t == "BOOLEAN") return "BOOLEAN";
  return std::string(guessed);
}

std::string KindOfType(std::string_view type) {
  if (type == "DATE" || type == "TIMESTAMP") return "date";
  if (type == "BIGINT") return "integer";
  if (type == "DOUBLE") return "decimal";
  if (type == "BOOLEAN") return "boolean";
  return "text";
}

bool IsWordRune(char32_t c) {
  if (c == U'_') return true;
  switch (u_charType(static_cast<UChar32>(c))) {
    case U_UPPERCASE_LETTER:
    case U_LOWERCASE_LETTER:
    case U_TITLECASE_LETTER:
    case U_MODIFIER_LETTER:
    case U_OTHER_LETTER:
    case U_DECIMAL_DIGIT_NUMBER:
    case U_LETTER_NUMBER:
    case U_OTHER_NUMBER:
      return true;
    default:
      return false;
  }
}

std::string InferColumnName(std::string_view header) {
  // A camel-case header keeps its words apart: "budgetYear" is budget_year, as "Budget Year".
  // A capital splits only after two small letters, so units ("kW", "mAh", "pH") and names
  // ("iPhone", "McDonald") stay whole.
  const std::string_view trimmed = TrimSpace(header);
  std::string split;
  split.reserve(trimmed.size() + 4);
  for (size_t at = 0; at < trimmed.size(); ++at) {
    const bool after_word = at >= 2 &&
                            absl::ascii_islower(static_cast<unsigned char>(trimmed[at - 1])) &&
                            absl::ascii_islower(static_cast<unsigned char>(trimmed[at - 2]));
    if (after_word && absl::ascii_isupper(static_cast<unsigned char>(trimmed[at]))) split += ' ';
    split += trimmed[at];
  }
  std::string lowered = core::LowerText(split);
  std::string out;
  out.reserve(lowered.size());
  for (size_t pos = 0; pos < lowered.size();) {
    DecodedChar d = DecodeUtf8(lowered, pos);
    if (IsWordRune(d.ch)) {
      out.append(lowered, pos, d.len);
    } else if (out.empty() || out.back() != '_') {
      out += '_';
    }
    pos += d.len;
  }
  std::string collapsed;
  collapsed.reserve(out.size());
  for (char c : out) {
    if (c == '_' && !collapsed.empty() && collapsed.back() == '_') continue;
    collapsed += c;
  }
  std::string_view name = collapsed;
  while (!name.empty() && name.front() == '_') name.remove_prefix(1);
  while (!name.empty() && name.back() == '_') name.remove_suffix(1);
  return name.empty() ? "column" : std::string(name);
}

namespace {

// Whether an ASCII byte, lowered, begins one of the missing-value words.
constexpr std::array<bool, 128> kMissingWordStarts = [] {
  std::array<bool, 128> starts{};
  for (std::string_view word : kMissingWords) starts[static_cast<unsigned char>(word[0])] = true;
  return starts;
}();

}  // namespace

bool IsMissingToken(std::string_view text) {
  if (text.empty() || text.size() > kMaxTokenBytes) return false;
  // Most cells are ruled out by their first byte; lowering never changes
  // which ASCII letter a text begins with.
  if (const auto first = static_cast<unsigned char>(text[0]); first < 0x80) {
    const unsigned char lowered = first >= 'A' && first <= 'Z' ? first + ('a' - 'A') : first;
    if (!kMissingWordStarts[lowered]) return false;
  }
  std::string lowered;
  // The longest word, "not applicable", has 14 characters.
  if (text.size() > 14 && IsAscii(text)) return false;
  if (IsAscii(text)) {
    char buf[14];
    for (size_t i = 0; i < text.size(); ++i) {
      char c = text[i];
      buf[i] = c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
    }
    std::string_view low(buf, text.size());
    return std::find(std::begin(kMissingWords), std::end(kMissingWords), low) !=
           std::end(kMissingWords);
  } else {
    lowered = core::LowerText(text);
  }
  return std::find(std::begin(kMissingWords), std::end(kMissingWords), lowered) !=
         std::end(kMissingWords);
}

namespace {

// The missing-value words of a run of one column's cells, in order of first
// appearance, with the counts that decide whether the column reports them.
class TokenTally {
 public:
  void Count(std::string_view raw) {
    const std::string_view cell = TrimSpace(raw);
    if (cell.empty()) return;
    ++filled_;
    if (IsMissingToken(cell)) {
      Add(cell, 1);
    } else {
      shapes_.Count(cell);
    }
  }

  // Adds the tally of the cells that follow this one's.
  void Merge(const TokenTally& later) {
    filled_ += later.filled_;
    for (const auto& [token, count] : later.tokens_) Add(token, count);
    shapes_.Merge(later.shapes_);
  }

  // Token to count, most frequent first; empty unless the column holds both
  // a token and a real value. A token written as the column's codes are is
  // one of them ("NA" among country codes), not a missing value.
  std::optional<core::OMap> Found() {
    if (tokens_.empty() || token_cells_ == filled_) return std::nullopt;
    std::erase_if(tokens_,
                  [this](const auto& token) { return shapes_.WrittenAsCodes(token.first); });
    if (tokens_.empty()) return std::nullopt;
    std::stable_sort(tokens_.begin(), tokens_.end(),
                     [](const auto& a, const auto& b) { return a.second > b.second; });
    core::OMap counts;
    for (const auto& [token, count] : tokens_) counts.Set(token, count);
    return counts;
  }

 private:
  void Add(std::string_view token, int64_t count) {
    token_cells_ += count;
    auto [place, added] =
        places_.try_emplace(absl::string_view(token.data(), token.size()), tokens_.size());
    if (added) {
      tokens_.emplace_back(token, count);
    } else {
      tokens_[place->second].second += count;
    }
  }

  std::vector<std::pair<std::string_view, int64_t>> tokens_;
  // Each spelling's place in tokens_: a column may hold thousands of them
  // (every mix of case of "not applicable"), too many to search in turn.
  absl::flat_hash_map<absl::string_view, size_t> places_;
  CodeShapes shapes_;  // the cells that are not tokens
  int64_t filled_ = 0;
  int64_t token_cells_ = 0;
};

}  // namespace

core::OMap DetectMissingTokens(const core::Rows& rows, std::span<const std::string> columns) {
  // Runs of rows are tallied side by side, every column at once, and the
  // tallies added up in order; the result keeps the order asked for.
  // Positions are looked up first, on this thread (the lookup may build the
  // name index).
  std::vector<int> positions;
  positions.reserve(columns.size());
  for (const std::string& name : columns) positions.push_back(rows.Col(name));
  const size_t n = rows.Len();
  const size_t chunks = n / kSmallTable + 1;
  std::vector<std::vector<TokenTally>> tallies(chunks);
  ParallelFor(chunks, n < kSmallTable ? 1 : kMaxThreads, [&](size_t chunk) {
    std::vector<TokenTally>& chunk_tallies = tallies[chunk];
    chunk_tallies.resize(columns.size());
    for (size_t i = chunk * n / chunks; i < (chunk + 1) * n / chunks; ++i) {
      core::CellTable::ConstRow row = rows.data[i];
      for (size_t c = 0; c < columns.size(); ++c) {
        if (positions[c] >= 0) chunk_tallies[c].Count(CellOf(row, positions[c]));
      }
    }
  });
  std::vector<std::optional<core::OMap>> found(columns.size());
  ParallelFor(columns.size(), n < kSmallTable ? 1 : kMaxThreads, [&](size_t c) {
    if (positions[c] < 0) return;
    TokenTally& column = tallies[0][c];
    for (size_t chunk = 1; chunk < chunks; ++chunk) column.Merge(tallies[chunk][c]);
    found[c] = column.Found();
  });
  core::OMap out;
  for (size_t c = 0; c < columns.size(); ++c) {
    if (found[c]) out.Set(columns[c], found[c]->ToValue());
  }
  return out;
}

std::string NearKey(std::string_view text) {
  if (IsNormalForNear(text)) return std::string(text);
  std::string joined;
  joined.reserve(text.size());
  bool pending_space = false;
  for (size_t pos = 0; pos < text.size();) {
    DecodedChar d = DecodeUtf8(text, pos);
    if (core::IsSpace(d.ch)) {
      pending_space = !joined.empty();
    } else {
      if (pending_space) joined += ' ';
      pending_space = false;
      joined.append(text, pos, d.len);
    }
    pos += d.len;
  }
  return core::Casefold(joined);
}

namespace {

// Counts the rows that repeat an earlier row, exactly and nearly, without
// building a key per row: each row is hashed once for both kinds and
// compared cell by cell only when hashes meet. Rows with equal cells are
// exactly the rows whose length-prefixed keys are equal.
class RepeatCounter {
 public:
  // Hashes every row, in chunks side by side.
  RepeatCounter(const core::Rows& rows, const std::vector<int>& cols)
      : rows_(rows), cols_(cols), exact_(rows.Len()), near_(rows.Len()) {
    const size_t n = rows_.Len();
    const size_t chunks = std::min<size_t>(n / kRowsPerChunk + 1, kHashChunks);
    std::atomic<bool> near_differs{false};
    ParallelFor(chunks, kMaxThreads, [&](size_t chunk) {
      std::string scratch;
      bool differs = false;
      for (size_t i = chunk * n / chunks; i < (chunk + 1) * n / chunks; ++i) {
        size_t exact = kSeed;
        size_t near = kSeed;
        for (int col : cols_) {
          std::string_view cell = CellOf(rows_.data[i], col);
          const size_t hash = CellHash(cell);
          exact = Mix(exact, hash);
          if (IsNormalForNear(cell)) {
            near = Mix(near, hash);
          } else {
            differs = true;
            scratch = NearKey(cell);
            near = Mix(near, CellHash(scratch));
          }
        }
        exact_[i] = exact;
        near_[i] = near;
      }
      if (differs) near_differs = true;
    });
    near_differs_ = near_differs;
    if (!near_differs_) Hashes().swap(near_);  // the exact hashes serve
  }

  // Whether any cell's near form differs from the cell; when none does, the
  // near keys are the exact keys.
  bool near_differs() const { return near_differs_; }

  // Rows whose key (exact, or near when near is set) an earlier row had:
  // the number of rows less the number of distinct keys. The keys are
  // counted per hash partition, side by side.
  int64_t Count(bool near) const {
    const Hashes& hashes = near ? near_ : exact_;
    const size_t n = hashes.size();
    // Rows are sorted into partitions by hash, a chunk of rows per thread
    // into its own stretch of each partition; each partition then counts
    // its distinct keys on its own.
    const size_t partitions = n < kRowsPerChunk ? 1 : kPartitions;
    const size_t chunks = std::min<size_t>(n / kRowsPerChunk + 1, kHashChunks);
    auto partition_of = [&](size_t row) { return (hashes[row] >> 40) % partitions; };
    auto chunk_begin = [&](size_t chunk) { return chunk * n / chunks; };
    // sizes[chunk * partitions + p]: the chunk's rows in partition p; then
    // where the chunk's stretch of partition p begins.
    std::vector<size_t> sizes(chunks * partitions, 0);
    ParallelFor(chunks, kMaxThreads, [&](size_t chunk) {
      for (size_t i = chunk_begin(chunk); i < chunk_begin(chunk + 1); ++i)
        ++sizes[chunk * partitions + partition_of(i)];
    });
    std::vector<size_t> starts(partitions + 1, 0);
    size_t offset = 0;
    for (size_t p = 0; p < partitions; ++p) {
      starts[p] = offset;
      for (size_t chunk = 0; chunk < chunks; ++chunk) {
        const size_t size = sizes[chunk * partitions + p];
        sizes[chunk * partitions + p] = offset;
        offset += size;
      }
    }
    starts[partitions] = offset;
    std::vector<Entry, core::LargeBufferAllocator<Entry>> order(n);
    ParallelFor(chunks, kMaxThreads, [&](size_t chunk) {
      size_t* fill = sizes.data() + chunk * partitions;
      for (size_t i = chunk_begin(chunk); i < chunk_begin(chunk + 1); ++i)
        order[fill[partition_of(i)]++] = Entry{hashes[i], i};
    });
    std::vector<size_t> distinct(partitions);
    ParallelFor(partitions, kMaxThreads, [&](size_t part) {
      Set seen(starts[part + 1] - starts[part], EntryHash{}, Eq{this, near});
      for (size_t k = starts[part]; k < starts[part + 1]; ++k) seen.insert(order[k]);
      distinct[part] = seen.size();
    });
    size_t total = 0;
    for (size_t d : distinct) total += d;
    return static_cast<int64_t>(n - total);
  }

 private:
  static constexpr size_t kSeed = 0x9E3779B97F4A7C15ull;
  static constexpr size_t kRowsPerChunk = 16384;
  static constexpr size_t kHashChunks = 64;
  static constexpr size_t kPartitions = 256;

  // Filled on the hashing threads, never zeroed first.
  using Hashes = std::vector<size_t, core::LargeBufferAllocator<size_t>>;

  struct Entry {
    size_t hash;
    size_t row;
  };

  // A cell's hash: its bytes eight at a time, each word mixed in, with the
  // length in the seed. Equal hashes are always checked cell by cell, so
  // only the spread matters.
  static size_t CellHash(std::string_view cell) {
    const char* p = cell.data();
    const size_t n = cell.size();
    uint64_t h = (n + 1) * 0x9E3779B97F4A7C15ull;
    auto mix_in = [&h](uint64_t word) {
      h = (h ^ word) * 0xFF51AFD7ED558CCDull;
      h ^= h >> 32;
    };
    if (n >= sizeof(uint64_t)) {
      size_t pos = 0;
      for (; pos + sizeof(uint64_t) < n; pos += sizeof(uint64_t)) mix_in(LoadWord(p + pos));
      mix_in(LoadWord(p + n - sizeof(uint64_t)));  // the last eight, overlapping
    } else if (n >= sizeof(uint32_t)) {
      mix_in((uint64_t{Load32(p)} << 32) | Load32(p + n - sizeof(uint32_t)));
    } else if (n > 0) {
      const auto byte = [p](size_t i) { return uint64_t{static_cast<unsigned char>(p[i])}; };
      mix_in((byte(0) << 16) | (byte(n / 2) << 8) | byte(n - 1));
    }
    h ^= h >> 29;
    h *= 0xC4CEB9FE1A85EC53ull;
    return h ^ (h >> 32);
  }
  static uint32_t Load32(const char* p) {
    uint32_t word;
    std::memcpy(&word, p, sizeof word);
    return word;
  }
  static size_t Mix(size_t h, size_t cell_hash) {
    return (h ^ cell_hash) * 0x100000001B3ull + (h >> 29);
  }

  struct EntryHash {
    size_t operator()(const Entry& e) const { return e.hash; }
  };
  struct Eq {
    const RepeatCounter* self;
    bool near;
    bool operator()(const Entry& a, const Entry& b) const {
      if (a.hash != b.hash) return false;
      return near ? self->SameNear(a.row, b.row) : self->SameExact(a.row, b.row);
    }
  };
  using Set = absl::flat_hash_set<Entry, EntryHash, Eq>;

  bool SameExact(size_t a, size_t b) const {
    for (int col : cols_) {
      if (CellOf(rows_.data[a], col) != CellOf(rows_.data[b], col)) return false;
    }
    return true;
  }

  bool SameNear(size_t a, size_t b) const {
    for (int col : cols_) {
      std::string_view x = CellOf(rows_.data[a], col);
      std::string_view y = CellOf(rows_.data[b], col);
      if (x == y) continue;
      if (NearKey(x) != NearKey(y)) return false;
    }
    return true;
  }

  const core::Rows& rows_;
  const std::vector<int>& cols_;
  Hashes exact_;               // each row's hash of its cells as they are
  Hashes near_;                // and of their near forms
  bool near_differs_ = false;  // whether any cell's near form is not itself
};

}  // namespace

nlohmann::ordered_json DetectDuplicates(const core::Rows& rows,
                                        std::span<const std::string> columns) {
  std::vector<int> cols;
  cols.reserve(columns.size());
  for (const std::string& name : columns) cols.push_back(rows.Col(name));
  const RepeatCounter counter(rows, cols);
  const int64_t exact = counter.Count(false);
  const int64_t near = counter.near_differs() ? counter.Count(true) : exact;
  nlohmann::ordered_json out = nlohmann::ordered_json::object();
  if (exact == 0 && near == 0) {
    out["exact"] = 0;
    out["near"] = 0;
    out["key"] = nullptr;
    return out;
  }
  auto n = static_cast<double>(rows.Len());
  struct ColumnFigures {
    size_t non_blank = 0;
    size_t distinct = 0;
  };
  std::vector<ColumnFigures> figures(cols.size());
  ParallelFor(cols.size(), rows.Len() < kSmallTable ? 1 : kMaxThreads, [&](size_t k) {
    absl::flat_hash_set<absl::string_view> distinct;
    for (core::CellTable::ConstRow row : rows.data) {
      std::string_view cell = TrimSpace(CellOf(row, cols[k]));
      if (cell.empty()) continue;
      ++figures[k].non_blank;
      distinct.insert(absl::string_view(cell.data(), cell.size()));
    }
    figures[k].distinct = distinct.size();
  });
  int best = -1;
  double best_score = 0;
  size_t best_distinct = 0;
  for (size_t k = 0; k < cols.size(); ++k) {
    if (static_cast<double>(figures[k].non_blank) < kKeyColumnFill * n) continue;
    double score = static_cast<double>(figures[k].distinct) / n;
    std::string name = core::LowerText(TrimSpace(columns[k]));
    std::replace(name.begin(), name.end(), ' ', '_');
    if (name.size() >= 2 && name.compare(name.size() - 2, 2, "id") == 0) score += kIdBonus;
    if (figures[k].distinct >= rows.Len()) continue;
    if (best < 0 || score > best_score) {
      best = static_cast<int>(k);
      best_score = score;
      best_distinct = figures[k].distinct;
    }
  }
  out["exact"] = exact;
  out["near"] = std::max<int64_t>(near - exact, 0);
  if (best < 0) {
    out["key"] = nullptr;
  } else {
    out["key"] = {{"column", columns[static_cast<size_t>(best)]}, {"distinct", best_distinct}};
  }
  return out;
}

}  // namespace ks::files::readers
