// Introspect of the PostgreSQL connector: the tables and views the login may SELECT in the
// configured schemas, their columns, keys and estimates, and the routine names.
#include <absl/strings/str_split.h>
#include <absl/time/clock.h>

#include "live/connectors/postgres_internal.h"

namespace ks::live::connectors::pg {
namespace {

constexpr char kKeySeparator = '\x1f';  // joins key column names; never in an identifier

std::vector<std::string> SplitKey(const std::string& joined) {
  if (joined.empty()) return {};
  return absl::StrSplit(joined, kKeySeparator);
}

}  // namespace

std::vector<std::string> Postgres::Schemas(DriverConnection& conn, const Context& ctx) {
  const std::vector<std::string>& configured = base_.config().schemas;
  if (!configured.empty()) return configured;
  return CollectStrings(conn, ctx, "SELECT unnest(current_schemas(false))");
}

Catalog Postgres::Introspect(const Context& ctx) {
  const Context limited = base_.Deadline(ctx);
  Pool::Lease conn = base_.pool().Take(limited);
  const std::vector<std::string> args = {ArrayLiteral(Schemas(*conn, limited))};
  Catalog catalog;
  catalog.fetched_at = absl::Now();
  TableIndex index(catalog);

  for (const auto& row :
       AllRows(*conn, limited,
               "SELECT n.nspname, c.relname, c.relkind::text, "
               "COALESCE(obj_description(c.oid, 'pg_class'), ''), c.reltuples::bigint\n"
               "FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace\n"
               "WHERE c.relkind IN ('r', 'p', 'v', 'm', 'f') AND n.nspname = ANY($1) "
               "AND has_table_privilege(c.oid, 'SELECT')\nORDER BY 1, 2",
               args)) {
    const std::string kind = Text(row[2]);
    Table table;
    table.schema = Text(row[0]);
    table.name = Text(row[1]);
    table.kind = (kind == "v" || kind == "m") ? "view" : "table";
    table.comment = Text(row[3]);
    table.row_estimate = Int(row[4]);
    index.Add(std::move(table));
  }

  for (const auto& row :
       AllRows(*conn, limited,
               "SELECT n.nspname, c.relname, a.attname, format_type(a.atttypid, a.atttypmod), "
               "NOT a.attnotnull, COALESCE(col_description(c.oid, a.attnum), ''),\n"
               "  (CASE WHEN s.n_distinct IS NULL THEN -1 WHEN s.n_distinct >= 0 THEN "
               "s.n_distinct ELSE -s.n_distinct * GREATEST(c.reltuples, 0) END)::bigint\n"
               "FROM pg_attribute a JOIN pg_class c ON c.oid = a.attrelid\n"
               "JOIN pg_namespace n ON n.oid = c.relnamespace\n"
               "LEFT JOIN pg_stats s ON s.schemaname = n.nspname AND s.tablename = c.relname "
               "AND s.attname = a.attname\n"
               "WHERE c.relkind IN ('r', 'p', 'v', 'm', 'f') AND n.nspname = ANY($1) "
               "AND a.attnum > 0 AND NOT a.attisdropped\n"
               "ORDER BY n.nspname, c.relname, a.attnum",
               args)) {
    Table* table = index.Get(Text(row[0]), Text(row[1]));
    if (table == nullptr) continue;
    table->columns.push_back({.name = Text(row[2]),
                              .data_type = Text(row[3]),
                              .nullable = Bool(row[4]),
                              .comment = Text(row[5]),
                              .distinct_estimate = Int(row[6])});
  }

  for (const auto& row :
       AllRows(*conn, limited,
               "SELECT n.nspname, c.relname, k.conname, k.contype::text,\n"
               "  (SELECT string_agg(a.attname, chr(31) ORDER BY u.ord) FROM "
               "unnest(k.conkey) WITH ORDINALITY u(attnum, ord) JOIN pg_attribute a ON "
               "a.attrelid = k.conrelid AND a.attnum = u.attnum),\n"
               "  COALESCE(rn.nspname, ''), COALESCE(rc.relname, ''),\n"
               "  COALESCE((SELECT string_agg(a.attname, chr(31) ORDER BY u.ord) FROM "
               "unnest(k.confkey) WITH ORDINALITY u(attnum, ord) JOIN pg_attribute a ON "
               "a.attrelid = k.confrelid AND a.attnum = u.attnum), '')\n"
               "FROM pg_constraint k JOIN pg_class c ON c.oid = k.conrelid\n"
               "JOIN pg_namespace n ON n.oid = c.relnamespace\n"
               "LEFT JOIN pg_class rc ON rc.oid = k.confrelid\n"
               "LEFT JOIN pg_namespace rn ON rn.oid = rc.relnamespace\n"
               "WHERE k.contype IN ('p', 'f') AND n.nspname = ANY($1)\n"
               "ORDER BY 1, 2, 3",
               args)) {
    Table* table = index.Get(Text(row[0]), Text(row[1]));
    if (table == nullptr) continue;
    if (Text(row[3]) == "p") {
      table->primary_key = SplitKey(Text(row[4]));
    } else {
      table->foreign_keys.push_back({.name = Text(row[2]),
                                     .columns = SplitKey(Text(row[4])),
                                     .ref_schema = Text(row[5]),
                                     .ref_table = Text(row[6]),
                                     .ref_columns = SplitKey(Text(row[7]))});
    }
  }

  catalog.routines = CollectStrings(*conn, limited,
                                    "SELECT DISTINCT p.proname FROM pg_proc p\n"
                                    "JOIN pg_namespace n ON n.oid = p.pronamespace WHERE "
                                    "n.nspname = ANY($1) ORDER BY 1",
                                    args);
  return catalog;
}

}  // namespace ks::live::connectors::pg
