#include "files/readers/tokenize.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <exception>
#include <thread>
#include <vector>

#include "base/parallel.h"
#include "files/core/unicode.h"
#include "files/readers/byte_words.h"
#include "files/readers/csv_reader.h"

namespace ks::files::readers {
namespace {

constexpr int64_t kProgressEvery = 5000;
constexpr size_t kParallelBytes = 8 << 20;  // smaller texts are read on one thread
constexpr size_t kMaxPieces = 8;            // threads, at most
// Pieces per thread: threads that finish early take more, so that a thread
// slowed by other work on the machine does not hold up the rest, and the
// rows are given back to memory in smaller steps as they are laid out.
constexpr size_t kPiecesPerThread = 4;

struct Piece {
  core::RowList rows;
  bool cut = false;      // the last record ran into the end of the piece inside quotes
  size_t cut_start = 0;  // where that record began in the whole text
  std::exception_ptr error;
};

// Reads input (a stretch of text) to its end into rows.
void ReadAll(std::string_view input, char32_t delimiter, core::RowList& rows, Piece* piece,
             size_t offset) {
  CsvReader reader(input, delimiter, rows.arena());
  std::vector<std::string_view> record;
  while (reader.Next(record)) {
    rows.AddRowViews(record);
    if (piece != nullptr && reader.record_cut()) {
      piece->cut = true;
      piece->cut_start = offset + reader.record_start();
    }
    if (rows.size() == static_cast<size_t>(kProgressEvery) && reader.position() > 0) {
      // Size the list once from the first records instead of growing (and
      // copying) it many times over.
      double scale =
          static_cast<double>(input.size()) / static_cast<double>(reader.position()) * 1.1;
      rows.Reserve(static_cast<size_t>(static_cast<double>(rows.size()) * scale),
                   static_cast<size_t>(static_cast<double>(rows.cell_count()) * scale));
    }
  }
}

// Reads the records of text from `start` on, in order, until one ends on a
// split point, and returns that point's index in points (the last index,
// the text's end, when none does).
size_t ReadOnToSplit(std::string_view text, size_t start, const std::vector<size_t>& points,
                     char32_t delimiter, core::RowList& rows) {
  CsvReader reader(text.substr(start), delimiter, rows.arena());
  std::vector<std::string_view> record;
  size_t next =
      static_cast<size_t>(std::upper_bound(points.begin(), points.end(), start) - points.begin());
  while (reader.Next(record)) {
    rows.AddRowViews(record);
    const size_t at = start + reader.position();
    while (next < points.size() && points[next] < at) ++next;
    if (next + 1 < points.size() && points[next] == at) return next;
  }
  return points.size() - 1;
}

// Split points just after a line feed, ascending, first 0 and last the end.
std::vector<size_t> SplitPoints(std::string_view text, size_t pieces) {
  std::vector<size_t> points = {0};
  for (size_t k = 1; k < pieces; ++k) {
    size_t from = std::max(k * text.size() / pieces, points.back());
    const void* lf =
        from < text.size() ? std::memchr(text.data() + from, '\n', text.size() - from) : nullptr;
    size_t point = lf == nullptr
                       ? text.size()
                       : static_cast<size_t>(static_cast<const char*>(lf) - text.data()) + 1;
    if (point > points.back() && point < text.size()) points.push_back(point);
  }
  points.push_back(text.size());
  return points;
}

// Line feeds in a stretch of text, eight bytes at a time.
int64_t CountLineFeedsIn(std::string_view text) {
  int64_t count = 0;
  size_t pos = 0;
  for (; pos + sizeof(uint64_t) <= text.size(); pos += sizeof(uint64_t)) {
    // The line feeds' marks, moved to the low bit of their bytes, are
    // summed into the top byte by the multiply (at most 8: no byte
    // overflows).
    const uint64_t feeds = ZeroBytes(LoadWord(text.data() + pos) ^ Repeated('\n')) >> 7;
    count += static_cast<int64_t>((feeds * Repeated(1)) >> 56);
  }
  return count + std::count(text.begin() + static_cast<std::ptrdiff_t>(pos), text.end(), '\n');
}

// Line feeds in the text, counted in pieces side by side for large texts.
int64_t CountLineFeeds(std::string_view text) {
  const size_t pieces = text.size() < kParallelBytes ? 1 : kMaxPieces;
  std::vector<int64_t> counts(pieces);
  ParallelFor(pieces, kMaxPieces, [&](size_t k) {
    counts[k] = CountLineFeedsIn(text.substr(
        k * text.size() / pieces, (k + 1) * text.size() / pieces - k * text.size() / pieces));
  });
  int64_t total = 0;
  for (int64_t c : counts) total += c;
  return total;
}

}  // namespace

bool UseLineFeeds(std::string& text) {
  // A carriage return that no line feed follows.
  auto lone_return = [&text](size_t pos) {
    return pos + 1 == text.size() || text[pos + 1] != '\n';
  };
  // Counted in pieces side by side for large texts: a text written with
  // CRLF holds one carriage return a line.
  const size_t pieces = text.size() < kParallelBytes ? 1 : kMaxPieces;
  std::vector<size_t> counts(pieces);
  ParallelFor(pieces, kMaxPieces, [&](size_t k) {
    const char* end = text.data() + (k + 1) * text.size() / pieces;
    for (const char* at = text.data() + k * text.size() / pieces;
         (at = static_cast<const char*>(std::memchr(at, '\r', static_cast<size_t>(end - at)))) !=
         nullptr;
         ++at) {
      if (lone_return(static_cast<size_t>(at - text.data()))) ++counts[k];
    }
  });
  size_t lone_returns = 0;
  for (size_t count : counts) lone_returns += count;
  if (lone_returns == 0 || lone_returns <= static_cast<size_t>(CountLineFeeds(text))) return false;
  for (size_t pos = text.find('\r'); pos != std::string::npos; pos = text.find('\r', pos + 1)) {
    if (lone_return(pos)) text[pos] = '\n';
  }
  return true;
}

core::RowList TokenizeText(std::string text, std::string_view delimiter, core::Progress& progress) {
  core::RowList rows;
  std::string_view view = rows.arena().Adopt(std::move(text));
  progress.Stage("read", CountLineFeeds(view) + 1);
  const char32_t delim = core::DecodeUtf8(delimiter, 0).ch;
  const size_t threads =
      std::min<size_t>(kMaxPieces, std::max(1u, std::thread::hardware_concurrency()));
  if (view.size() < kParallelBytes || threads < 2) {
    // One reader, with progress as it goes.
    CsvReader reader(view, delim, rows.arena());
    std::vector<std::string_view> record;
    while (reader.Next(record)) {
      rows.AddRowViews(record);
      if (rows.size() % kProgressEvery == 0) progress.Update(static_cast<int64_t>(rows.size()), "");
    }
    return rows;
  }

  const std::vector<size_t> points = SplitPoints(view, threads * kPiecesPerThread);
  std::vector<Piece> pieces(points.size() - 1);
  ParallelFor(pieces.size(), threads, [&](size_t k) {
    try {
      ReadAll(view.substr(points[k], points[k + 1] - points[k]), delim, pieces[k].rows, &pieces[k],
              points[k]);
    } catch (...) {  // a worker: the first piece's failure is rethrown below, in order
      pieces[k].error = std::current_exception();
    }
  });
  for (size_t k = 0; k < pieces.size();) {
    Piece& piece = pieces[k];
    // This piece began where a record began: its error is the first one.
    if (piece.error) std::rethrow_exception(piece.error);
    const bool last = k + 1 == pieces.size();
    if (!piece.cut || last) {
      rows.Append(std::move(piece.rows));
      ++k;
      continue;
    }
    // A quoted field runs over the split: drop the cut record and read on in
    // order from where it began, up to a split where a record ends. The
    // pieces passed over are dropped; the one from there on began where a
    // record began.
    piece.rows.Truncate(piece.rows.size() - 1);
    rows.Append(std::move(piece.rows));
    core::RowList rest;
    const size_t resumed = ReadOnToSplit(view, piece.cut_start, points, delim, rest);
    rows.Append(std::move(rest));
    for (++k; k < resumed; ++k) pieces[k] = Piece();
  }
  for (int64_t done = kProgressEvery; done <= static_cast<int64_t>(rows.size());
       done += kProgressEvery) {
    progress.Update(done, "");
  }
  return rows;
}

}  // namespace ks::files::readers
