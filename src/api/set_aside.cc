// The set-aside rows download: the rows a load left out of a files source, with their reasons,
// as one CSV file. Personal values are masked for everyone but administrators; when what is
// personal cannot be read, every value of the file's own columns is masked.
#include "api/set_aside.h"

#include <absl/strings/ascii.h>
#include <absl/strings/str_replace.h>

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

  MaskSet mask;
  if (masked) {
    try {
      for (const std::string& key : store::PersonalColumns(*app().store, id)) {
        if (size_t dot = key.rfind('.'); dot != std::string::npos) {
          mask.names.insert(absl::AsciiStrToLower(key.substr(dot + 1)));
        }
      }
      app::OpenedSource opened = app_object.sources().Open(call.context, id);
      for (const plugin::Table& table : opened.source->Introspect(call.context).tables) {
        for (const plugin::Column& column : table.columns) {
          if (column.personal) mask.names.insert(absl::AsciiStrToLower(column.name));
        }
      }
    } catch (const std::exception& e) {
      // Not knowing what is personal must not show it: hide every value of the file.
      mask.everything = true;
      log().Warn("set-aside download masks every value: what is personal could not be read",
                 {slog::Int("source_id", id), slog::String("err", e.what())});
    }
  }

  auto& files = app_object.files().St();
  std::string csv;
  int64_t rows = 0;
  bool cut = false;
  bool any_table = false;
  auto setting = source.settings.find("datasets");
  for (int64_t dataset :
       IdList(setting == source.settings.end() ? std::string_view() : setting->second)) {
    const std::string table = StrCat("_dq_quarantine_", dataset);
    ks::files::store::Result result;
    try {
      if (files.Int(call.context,
                    "SELECT COUNT(*) FROM information_schema.tables WHERE table_name = ?",
                    {table}) <= 0) {
        continue;
      }
      result =
          files.QueryLimit(call.context, kMaxSetAsideRows + 1,
                           StrCat("SELECT * FROM \"", absl::StrReplaceAll(table, {{"\"", "\"\""}}),
                                  "\"", " ORDER BY load_id, data_row"));
    } catch (const std::exception& e) {
      // One table that does not read must not hide the others' rows.
      log().Warn("a set-aside table could not be read",
                 {slog::Int("source_id", id), slog::String("table", table),
                  slog::String("err", e.what())});
      continue;
    }
    if (static_cast<int64_t>(result.rows.size()) > kMaxSetAsideRows) {
      result.rows.resize(kMaxSetAsideRows);
      cut = true;
    }
    // Each table under its own header: a later load may have brought other columns.
    AppendCsvRecord(csv, csvsafe::Cells(result.columns));
    any_table = true;
    std::vector<std::string> lower;
    for (const std::string& name : result.columns) lower.push_back(absl::AsciiStrToLower(name));
    std::vector<std::string> cells(result.columns.size());
    for (const auto& row : result.rows) {
      for (size_t column = 0; column < cells.size(); ++column) {
        const nlohmann::json& value = column < row.size() ? row[column] : nlohmann::json();
        if (value.is_null()) {
          cells[column].clear();
        } else if (masked && mask.Hides(lower[column])) {
          // A mask keeps the value's first character, which may begin a formula.
          cells[column] = csvsafe::Cell(live::answerkit::MaskValue(value));
        } else {
          std::string text = CellText(value);
          if (masked && lower[column] == "reason") text = answer::ScrubQuotedValues(text, "");
          cells[column] = csvsafe::Cell(text);
        }
      }
      AppendCsvRecord(csv, cells);
      ++rows;
    }
  }
  if (!any_table) {
    const std::string header[] = {"data_row", "reason"};
    AppendCsvRecord(csv, header);
  }

  call.response.result(http::status::ok);
  call.response.set(http::field::content_type, "text/csv; charset=utf-8");
  call.response.set(
      http::field::content_disposition,
      StrCat("attachment; filename=\"", SafeFileName(source.name), "-set-aside.csv\""));
  // Tells the browser that a table held more rows than one download carries.
  if (cut) call.response.set("X-KS-Rows-Cut", StrCat(kMaxSetAsideRows));
  call.response.body() = std::move(csv);
  Audit(call, "source.download_set_aside", source.name,
        {{"source_id", id}, {"rows", rows}, {"masked", masked}, {"cut", cut}});
}

}  // namespace ks::api
