// The set-aside rows download: the rows a load left out of a files source, with their reasons,
// as one CSV file, or summed up by reason for the source's page. Personal values are masked for
// everyone but administrators; when what is personal cannot be read, every value of the file's
// own columns is masked.
#include "api/set_aside.h"

#include <absl/strings/ascii.h>
#include <absl/strings/str_replace.h>
#include <absl/strings/str_split.h>

#include <algorithm>
#include <optional>
#include <set>

#include "access/visibility.h"
#include "answer/assembly/scrub.h"
#include "api/id_list.h"
#include "api/reply.h"
#include "api/server.h"
#include "app/app.h"
#include "app/masking.h"
#include "app/source_cache.h"
#include "base/strings.h"
#include "base/text.h"
#include "csvsafe/csvsafe.h"
#include "errcodes/error.h"
#include "files/engine/engine.h"
#include "live/answerkit/masking.h"

namespace ks::api {
namespace {

// Most rows of one set-aside table in a download.
constexpr int64_t kMaxSetAsideRows = 100000;

// The columns every set-aside table begins with; the loaded file's own columns follow.
bool FixedColumn(std::string_view lower_name) {
  return lower_name == "data_row" || lower_name == "reason" || lower_name == "source_file" ||
         lower_name == "set_aside_at" || lower_name == "load_id";
}

// What a masked download hides: lower-cased column names, or every file column when what is
// personal could not be read.
struct MaskSet {
  std::set<std::string, std::less<>> names;
  bool everything = false;

  bool Hides(std::string_view lower_name) const {
    if (FixedColumn(lower_name)) return false;
    return everything || names.contains(lower_name) || live::answerkit::LooksPersonal(lower_name);
  }
};

std::string CellText(const nlohmann::json& value) {
  return value.is_string() ? value.get<std::string>() : value.dump();
}

// One set-aside table as it leaves the server: its header and its cells, masked where the
// reader may not see them, not yet guarded for spreadsheets.
struct SetAsideTable {
  std::vector<std::string> columns;
  std::vector<std::vector<std::string>> rows;
};

struct SetAsideRows {
  std::vector<SetAsideTable> tables;
  int64_t rows = 0;
  bool cut = false;  // a table held more than kMaxSetAsideRows rows
};

// Rows of each table the page shows; the download carries them all.
constexpr size_t kShownSetAsideRows = 20;

// What a person without access to personal values must not see of the source's set-aside
// rows. Not knowing what is personal hides every value of the file.
MaskSet ReadMaskSet(store::Store& store, app::App& app_object, const Context& ctx,
                    int64_t source_id, const slog::Logger& log) {
  MaskSet mask;
  try {
    for (const std::string& key : store::PersonalColumns(store, source_id)) {
      if (size_t dot = key.rfind('.'); dot != std::string::npos) {
        mask.names.insert(absl::AsciiStrToLower(key.substr(dot + 1)));
      }
    }
    app::OpenedSource opened = app_object.sources().Open(ctx, source_id);
    for (const plugin::Table& table : opened.source->Introspect(ctx).tables) {
      for (const plugin::Column& column : table.columns) {
        if (column.personal) mask.names.insert(absl::AsciiStrToLower(column.name));
      }
    }
  } catch (const std::exception& e) {
    // Not knowing what is personal must not show it: hide every value of the file.
    mask.everything = true;
    log.Warn("set-aside download masks every value: what is personal could not be read",
             {slog::Int("source_id", source_id), slog::String("err", e.what())});
  }
  return mask;
}

// The cells of one read set-aside table, masked when `mask` is given.
SetAsideTable CellsOf(const ks::files::store::Result& result, const MaskSet* mask) {
  SetAsideTable out;
  out.columns = result.columns;
  std::vector<std::string> lower;
  for (const std::string& name : result.columns) lower.push_back(absl::AsciiStrToLower(name));
  out.rows.reserve(result.rows.size());
  for (const auto& row : result.rows) {
    std::vector<std::string>& cells = out.rows.emplace_back(result.columns.size());
    for (size_t column = 0; column < cells.size(); ++column) {
      const nlohmann::json& value = column < row.size() ? row[column] : nlohmann::json();
      if (value.is_null()) continue;
      if (mask != nullptr && mask->Hides(lower[column])) {
        cells[column] = live::answerkit::MaskValue(value);
      } else {
        cells[column] = CellText(value);
        if (mask != nullptr && lower[column] == "reason") {
          cells[column] = answer::ScrubQuotedValues(cells[column], "");
        }
      }
    }
  }
  return out;
}

// Reads every set-aside table of the source's datasets, at most kMaxSetAsideRows rows each.
SetAsideRows ReadSetAside(ks::files::store::Store& files, const Context& ctx,
                          const store::Source& source, const MaskSet* mask,
                          const slog::Logger& log) {
  SetAsideRows out;
  auto setting = source.settings.find("datasets");
  for (int64_t dataset :
       IdList(setting == source.settings.end() ? std::string_view() : setting->second)) {
    const std::string table = StrCat("_dq_quarantine_", dataset);
    ks::files::store::Result result;
    try {
      if (files.Int(ctx, "SELECT COUNT(*) FROM information_schema.tables WHERE table_name = ?",
                    {table}) <= 0) {
        continue;
      }
      result =
          files.QueryLimit(ctx, kMaxSetAsideRows + 1,
                           StrCat("SELECT * FROM \"", absl::StrReplaceAll(table, {{"\"", "\"\""}}),
                                  "\"", " ORDER BY load_id, data_row"));
    } catch (const std::exception& e) {
      // One table that does not read must not hide the others' rows.
      log.Warn("a set-aside table could not be read",
               {slog::Int("source_id", source.id), slog::String("table", table),
                slog::String("err", e.what())});
      continue;
    }
    if (static_cast<int64_t>(result.rows.size()) > kMaxSetAsideRows) {
      result.rows.resize(kMaxSetAsideRows);
      out.cut = true;
    }
    out.rows += static_cast<int64_t>(result.rows.size());
    out.tables.push_back(CellsOf(result, mask));
  }
  return out;
}

// Each table under its own header, every cell guarded: a later load may have brought other
// columns.
std::string SetAsideCsv(const SetAsideRows& set_aside) {
  std::string csv;
  for (const SetAsideTable& table : set_aside.tables) {
    AppendCsvRecord(csv, csvsafe::Cells(table.columns));
    for (const std::vector<std::string>& row : table.rows)
      AppendCsvRecord(csv, csvsafe::Cells(row));
  }
  if (set_aside.tables.empty()) {
    const std::string header[] = {"data_row", "reason"};
    AppendCsvRecord(csv, header);
  }
  return csv;
}

// What the source's page shows: how many rows were set aside for each reason (a row's
// reasons are joined by "; "), most rows first, and the first rows of each table.
nlohmann::ordered_json SetAsideSummary(const SetAsideRows& set_aside) {
  std::vector<std::pair<std::string, int64_t>> reasons;
  nlohmann::ordered_json tables = nlohmann::ordered_json::array();
  for (const SetAsideTable& table : set_aside.tables) {
    auto reason_at = std::find_if(table.columns.begin(), table.columns.end(), [](const auto& name) {
      return absl::AsciiStrToLower(name) == "reason";
    });
    const size_t reason_column = static_cast<size_t>(reason_at - table.columns.begin());
    for (const std::vector<std::string>& row : table.rows) {
      if (reason_column >= row.size()) continue;
      for (absl::string_view piece : absl::StrSplit(row[reason_column], "; ", absl::SkipEmpty())) {
        const std::string reason(piece);
        auto known = std::find_if(reasons.begin(), reasons.end(),
                                  [&](const auto& entry) { return entry.first == reason; });
        if (known == reasons.end()) {
          reasons.emplace_back(reason, 1);
        } else {
          ++known->second;
        }
      }
    }
    const size_t shown = std::min(table.rows.size(), kShownSetAsideRows);
    tables.push_back({{"columns", table.columns},
                      {"rows", std::vector<std::vector<std::string>>(table.rows.begin(),
                                                                     table.rows.begin() + shown)},
                      {"total", table.rows.size()}});
  }
  std::stable_sort(reasons.begin(), reasons.end(),
                   [](const auto& a, const auto& b) { return a.second > b.second; });
  nlohmann::ordered_json by_reason = nlohmann::ordered_json::array();
  for (const auto& [reason, rows] : reasons)
    by_reason.push_back({{"reason", reason}, {"rows", rows}});
  return {
      {"rows", set_aside.rows}, {"cut", set_aside.cut}, {"reasons", by_reason}, {"tables", tables}};
}

}  // namespace

std::string SafeFileName(std::string_view name) {
  std::string out;
  for (size_t at = 0; at < name.size();) {
    size_t size = 1;
    char32_t rune = DecodeRune(name.substr(at), &size);
    at += size;
    if (rune < 0x80 &&
        (absl::ascii_isalnum(static_cast<unsigned char>(rune)) || rune == '-' || rune == '_')) {
      out += static_cast<char>(rune);
    } else if (rune == ' ') {
      out += '-';
    }
  }
  return out.empty() ? "source" : out;
}

void AppendCsvRecord(std::string& out, std::span<const std::string> cells) {
  for (size_t index = 0; index < cells.size(); ++index) {
    if (index > 0) out += ',';
    const std::string& cell = cells[index];
    size_t size = 1;
    bool enclose = !cell.empty() && (cell.find_first_of(",\"\r\n") != std::string::npos ||
                                     IsSpace(DecodeRune(cell, &size)));
    if (!enclose) {
      out += cell;
      continue;
    }
    out += '"';
    for (char c : cell) {
      if (c == '"') out += '"';
      out += c;
    }
    out += '"';
  }
  out += '\n';
}

void Server::ImportSetAside(Call& call) {
  const int64_t id = PathId(call, "id");
  store::Source source = VisibleSource(call, id);
  if (source.plugin != "files") throw ks::Fail("KS3-3001");
  app::App& app_object = AppObject();
  const bool masked = !access::SeesPersonal(call.user ? &*call.user : nullptr);
  // The source's page asks for a summary to show; anything else is the download.
  const bool summary = call.Query("format") == "json";

  std::optional<MaskSet> mask;
  if (masked) mask = ReadMaskSet(*app().store, app_object, call.context, id, log());
  SetAsideRows set_aside =
      ReadSetAside(app_object.files().St(), call.context, source, mask ? &*mask : nullptr, log());

  if (summary) {
    WriteJson(call, 200, SetAsideSummary(set_aside));
  } else {
    call.response.result(http::status::ok);
    call.response.set(http::field::content_type, "text/csv; charset=utf-8");
    call.response.set(
        http::field::content_disposition,
        StrCat("attachment; filename=\"", SafeFileName(source.name), "-set-aside.csv\""));
    // Tells the browser that a table held more rows than one download carries.
    if (set_aside.cut) call.response.set("X-KS-Rows-Cut", StrCat(kMaxSetAsideRows));
    call.response.body() = SetAsideCsv(set_aside);
  }
  nlohmann::ordered_json detail = {
      {"source_id", id}, {"rows", set_aside.rows}, {"masked", masked}, {"cut", set_aside.cut}};
  if (summary) detail["shown"] = true;
  Audit(call, "source.download_set_aside", source.name, detail);
}

}  // namespace ks::api
