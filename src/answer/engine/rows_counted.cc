#include "answer/engine/rows_counted.h"

#include <absl/time/time.h>

#include "answer/engine/result_count.h"
#include "answer/sql_writer.h"
#include "base/errors.h"
#include "errcodes/error.h"

namespace ks::answer {
namespace {

// The longest one such count may run.
constexpr absl::Duration kCountTimeout = absl::Seconds(3);

}  // namespace

std::optional<int64_t> RowsCounted(const Context& ctx, const plugin::Source& source,
                                   const Vocab& vocab, const Calendar& calendar,
                                   const Choices& count) {
  plugin::Result result;
  try {
    result = source.Query(ctx.WithTimeout(kCountTimeout), Generate(count, vocab, calendar).sql,
                          {.max_rows = 1});
  } catch (const InvalidArgument&) {  // no count of these conditions is written: unsure
    return std::nullopt;
  } catch (const Error&) {  // the source's coded refusal: unsure
    ctx.Check();
    return std::nullopt;
  } catch (const KindError&) {  // the driver's failure: unsure
    ctx.Check();
    return std::nullopt;
  }
  if (result.rows.size() != 1 || result.rows.front().empty()) return std::nullopt;
  const int64_t rows = CountOf(result.rows.front().front());
  return rows < 0 ? std::nullopt : std::optional<int64_t>(rows);
}

}  // namespace ks::answer
