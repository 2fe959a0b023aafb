// File: live/connectors/base.h
//
// The pooled core every connector is built on: its settings, its connection pool (one
// connection more than query slots, so that Ping, Privileges and Introspect, which take no slot,
// always find one) and the query slots, plus the helpers the engines share: reading result rows
// under a row cap, normalising driver values, quoting identifiers, collecting one-column text
// results, indexing a catalogue's tables while it is read, and summarising long name lists.
//
// Example:
//   Base base(std::make_unique<PgDriver>(address), cfg);
//   QuerySlot slot = base.Acquire(ctx);              // BusyError when none comes free
//   Context limited = base.Deadline(ctx);            // limited to query_timeout
//   Pool::Lease conn = base.pool().Take(limited);
//   Result r = ReadRows(*conn->Query(limited, sql), cfg.limits.max_rows);
#pragma once

#include <absl/container/flat_hash_map.h>
#include <absl/time/time.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/context.h"
#include "live/connectors/driver.h"
#include "live/connectors/pool.h"
#include "live/connectors/types.h"
#include "resultarea/budget.h"

namespace ks::live::connectors {

// How long a caller waits for a query slot when none is free.
inline constexpr absl::Duration kSlotWait = absl::Seconds(30);

// A counting semaphore of query slots.
class QuerySlots {
 public:
  // `wait` is how long Acquire waits for a place; kSlotWait outside tests.
  explicit QuerySlots(int places, absl::Duration wait = kSlotWait);

  // A place, given back when the slot ends.
  class Slot {
   public:
    Slot(Slot&& other) noexcept : owner_(std::exchange(other.owner_, nullptr)) {}
    Slot& operator=(Slot&&) = delete;
    ~Slot() {
      if (owner_ != nullptr) owner_->Release();
    }

   private:
    friend class QuerySlots;
    explicit Slot(QuerySlots* owner) : owner_(owner) {}
    QuerySlots* owner_;
  };

  // Takes a place at once when one is free, else waits. Throws BusyError "<busy>: <reason>"
  // when the context ends first, "<busy>: no query slot came free within 30s" when the wait does.
  Slot Acquire(const Context& ctx);

 private:
  void Release();
  std::mutex mu_;
  std::condition_variable_any freed_;
  int free_;  // guarded by mu_
  const absl::Duration wait_;
};

class Base {
 public:
  // `cfg` with its limits defaulted. The pool holds max_concurrent + 1 connections.
  Base(std::unique_ptr<Driver> driver, Config cfg, PoolOptions pool_options = {},
       absl::Duration slot_wait = kSlotWait);

  Config config() const { return cfg_; }
  void Close() { pool_.Close(); }

  Pool& pool() { return pool_; }
  QuerySlots::Slot Acquire(const Context& ctx) { return slots_.Acquire(ctx); }
  // `ctx` limited to query_timeout (an earlier deadline of the caller wins).
  Context Deadline(const Context& ctx) const { return ctx.WithTimeout(cfg_.limits.query_timeout); }

 private:
  const Config cfg_;
  Pool pool_;
  QuerySlots slots_;
};

// Reads `rows` into a Result: at most `cap` rows are kept; a further row sets `truncated`
// (it is not read) and hides a later failure of the cursor. With a `budget`, each value is
// counted against the byte cap as it is read, so that a result past it ends the read there
// ("KS3-2002") rather than being held whole first.
Result ReadRows(DriverRows& rows, int cap, resultarea::RowBudget* budget = nullptr);

// A driver value as one of the plain kinds of Value; bytes are read as a number when the
// column's type name is exactly an integer or float type (any case), else kept as text.
Value Normalise(const DriverValue& value, std::string_view db_type);

// The name parts quoted with `open` and `close` (the closing character doubled inside) and
// joined with ".": QuoteIdent('[', ']', {"dbo", "a]b"}) is "[dbo].[a]]b]".
std::string QuoteIdent(char open, char close, const std::vector<std::string_view>& parts);

// The non-NULL texts of the first column of `sql`'s rows, in row order.
std::vector<std::string> CollectStrings(DriverConnection& conn, const Context& ctx,
                                        std::string_view sql,
                                        const std::vector<std::string>& args = {});

// Every row of one of the connector's own catalogue statements.
std::vector<std::vector<Value>> AllRows(DriverConnection& conn, const Context& ctx,
                                        std::string_view sql,
                                        const std::vector<std::string>& args = {});
// The rows of `sql`, or nothing when it fails: for facts a server may not show every login.
std::optional<std::vector<std::vector<Value>>> RowsOrNone(DriverConnection& conn,
                                                          const Context& ctx, std::string_view sql);
// The first value of `sql`'s first row, or nothing when it fails or gives no row.
std::optional<Value> ValueOrNone(DriverConnection& conn, const Context& ctx, std::string_view sql);

std::string Text(const Value& v);  // NULL: ""
int64_t Int(const Value& v);       // a number, or a text holding one, cut to a whole number; else 0
bool Bool(const Value& v);         // true only for the yes/no value true

// Up to five names joined with ", "; with more, "<first five> and <n> more".
std::string Summarise(const std::vector<std::string>& names);

// A catalogue being built: tables are added first, then columns and keys attached to the table
// found by exact schema and name.
class TableIndex {
 public:
  explicit TableIndex(Catalog& catalog) : catalog_(catalog) {}
  void Add(Table table);
  // The table, or null when it was not added. Valid until the next Add.
  Table* Get(std::string_view schema, std::string_view name);

 private:
  Catalog& catalog_;
  absl::flat_hash_map<std::pair<std::string, std::string>, size_t> places_;
};

}  // namespace ks::live::connectors
