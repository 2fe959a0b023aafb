// Taking uploads into a session: checks, sheets, the stored copy and one item per file.
#include <absl/strings/ascii.h>
#include <absl/strings/str_cat.h>
#include <absl/strings/str_format.h>

#include <filesystem>

#include "base/files.h"
#include "base/text.h"
#include "brand/brand.h"
#include "errcodes/error.h"
#include "files/core/text_forms.h"
#include "files/readers/parse.h"
#include "imports/internal.h"
#include "imports/manager.h"
#include "store/sources.h"

namespace ks::imports {
namespace fs = std::filesystem;

namespace {

// Lower case with the leading dot, the form StoredExtension returns; Accepted compares exactly.
constexpr std::string_view kAcceptedExtensions[] = {".xlsx", ".xlsm", ".xltx", ".xls", ".parquet",
                                                    ".pq",   ".csv",  ".tsv",  ".txt"};

bool Accepted(std::string_view extension) {
  for (std::string_view accepted : kAcceptedExtensions) {
    if (accepted == extension) return true;
  }
  return false;
}

// Text is taken without quotes, null gives an empty name, and other values give their JSON form,
// so the number 2024 becomes "2024".
std::string SheetText(const nlohmann::ordered_json& value) {
  if (value.is_null()) return "";
  return value.is_string() ? value.get<std::string>() : value.dump();
}

// A fraction is cut off, so 12.9 gives 12; anything that is not a number counts as 0.
int64_t SheetCount(const nlohmann::ordered_json& value) {
  if (value.is_number_integer()) return value.get<int64_t>();
  if (value.is_number_float()) return static_cast<int64_t>(value.get<double>());
  return 0;
}

std::vector<SheetInfo> SheetInfos(const std::vector<nlohmann::ordered_json>& listed) {
  std::vector<SheetInfo> out;
  for (const auto& sheet : listed) {
    // Skipped because value() throws on JSON that is no object. A missing key falls back to null,
    // which becomes an empty name or a count of 0.
    if (!sheet.is_object()) continue;
    out.push_back({.name = SheetText(sheet.value("name", nlohmann::ordered_json())),
                   .rows = SheetCount(sheet.value("rows", nlohmann::ordered_json())),
                   .columns = SheetCount(sheet.value("columns", nlohmann::ordered_json()))});
  }
  return out;
}

// Works on the first character, not the first byte, so a multi-byte letter such as "é" is not
// split.
std::string UpperFirst(std::string_view text) {
  size_t size = 0;
  DecodeRune(text, &size);
  return files::core::UpperText(text.substr(0, size)) + std::string(text.substr(size));
}

}  // namespace

std::optional<uint64_t> FreeSpaceOf(const fs::path& path) {
  std::error_code error;
  const fs::space_info info = fs::space(path, error);
  // The library reports an unknown amount as the largest value, which would otherwise pass for
  // endless free space.
  if (error || info.available == static_cast<uintmax_t>(-1)) return std::nullopt;
  return info.available;
}

// Accepts exactly 32 lower-case hex digits, so an accepted id holds no slash or dot; upper-case
// digits are refused.
bool IsSessionId(std::string_view id) {
  if (id.size() != 32) return false;
  for (char c : id) {
    if (!absl::ascii_isdigit(c) && (c < 'a' || c > 'f')) return false;
  }
  return true;
}

// Cuts at either kind of slash on every platform, so "C:\data\a.csv" gives "a.csv". A name that
// ends in a slash gives an empty one.
std::string_view BaseName(std::string_view name) {
  const size_t slash = name.find_last_of("/\\");
  return slash == std::string_view::npos ? name : name.substr(slash + 1);
}

std::string StoredExtension(std::string_view name) {
  // The folder part goes first, so that a dot in a folder name is not taken for an extension.
  // "Report.XLSX" gives ".xlsx", "a.tar.gz" gives ".gz" and "notes" gives an empty text.
  const std::string_view base = BaseName(name);
  const size_t dot = base.rfind('.');
  if (dot == std::string_view::npos) return "";
  return absl::AsciiStrToLower(std::string(base.substr(dot)));
}

std::string LowerName(std::string_view name) { return files::core::LowerText(name); }

// For example, "my__sales-2024.csv" with sheet "Q1" loses its extension, turns into "my sales
// 2024" and ends as "My sales 2024 – Q1". A name with nothing left, such as ".csv" without a
// sheet, becomes "File".
std::string DefaultName(std::string_view file_name, std::string_view sheet) {
  std::string_view base = BaseName(file_name);
  if (const size_t dot = base.rfind('.'); dot != std::string_view::npos) base = base.substr(0, dot);
  std::string spaced(base);
  for (char& c : spaced) {
    if (c == '_' || c == '-') c = ' ';
  }
  // Runs of white space become one blank; the ends are trimmed.
  std::string name;
  bool pending_blank = false;
  for (size_t pos = 0; pos < spaced.size();) {
    size_t size = 0;
    const char32_t rune = DecodeRune(std::string_view(spaced).substr(pos), &size);
    if (IsSpace(rune)) {
      // A blank is only noted here and written before the next visible character. Leading blanks
      // are never noted and trailing ones never written.
      pending_blank = !name.empty();
    } else {
      if (pending_blank) name += ' ';
      pending_blank = false;
      name.append(spaced, pos, size);
    }
    pos += size;
  }
  if (!sheet.empty()) name += " \u2013 " + std::string(sheet);
  if (name.empty()) name = "File";
  return UpperFirst(name);
}

// Expects in_use in the lower-case form of LowerName. With "sales" and "sales (2)" taken, "Sales"
// becomes "Sales (3)"; the loop ends because the set is finite.
std::string UniqueName(const std::string& name, const std::set<std::string>& in_use) {
  if (!in_use.contains(LowerName(name))) return name;
  for (int n = 2;; ++n) {
    std::string candidate = absl::StrFormat("%s (%d)", name, n);
    if (!in_use.contains(LowerName(candidate))) return candidate;
  }
}

std::set<std::string> Manager::SourceNames() {
  std::set<std::string> out;
  try {
    for (const store::Source& source : store::Sources(store_)) out.insert(LowerName(source.name));
  } catch (const std::exception&) {
    // Names then clash only with the session's own.
  }
  return out;
}

std::vector<nlohmann::ordered_json> Manager::ListSheetsOf(const Context& ctx, int64_t user_id,
                                                          const Upload& upload) {
  // Held until the sheets are listed, so a user has one workbook check at a time and the
  // whole-file read below is not multiplied by parallel requests.
  GateSlot slot = Gate(ctx, "check", user_id);
  const std::string data = upload.path.empty() ? upload.raw : ReadFile(upload.path);
  return files::readers::ListSheets(data, BaseName(upload.name));
}

void Manager::AddUploads(const Context& ctx, const store::User& user, const std::string& session_id,
                         State& state, std::vector<Upload>& uploads,
                         const store::Source* replaced) {
  // Files already in the session count too, and the test comes before any upload is touched.
  if (state.files.size() + uploads.size() > static_cast<size_t>(kMaxFilesPerSession)) {
    throw Fail("KS3-5002", absl::StrFormat("at most %d files at a time", kMaxFilesPerSession));
  }
  std::set<std::string> names = SourceNames();
  for (Upload& upload : uploads) {
    const std::string base(BaseName(upload.name));
    const std::string format = files::readers::DetectFormat(base);
    if (!Accepted(StoredExtension(upload.name))) {
      throw Fail("KS3-3009", upload.name + ": " + brand::Current().product +
                                 " reads Excel, CSV, TSV, text and Parquet files.");
    }
    // An upload holds its bytes either in raw or in the file at path; an empty path means raw.
    const int64_t size = upload.path.empty() ? static_cast<int64_t>(upload.raw.size())
                                             : static_cast<int64_t>(fs::file_size(upload.path));
    // Files and items draw ids from one counter. Starting at 0, two uploads give file 1, item 2,
    // file 3 and item 4.
    FileEntry file{.id = ++state.next_id, .name = base, .size = size, .format = format};
    if (format == "excel" || format == "excel_legacy") {
      try {
        file.sheets = SheetInfos(ListSheetsOf(ctx, user.id, upload));
      } catch (const std::exception& e) {  // any reader failure means the workbook cannot be read
        throw Fail("KS3-3009", upload.name + ": " + e.what()).WithCause(std::current_exception());
      }
      if (file.sheets.empty()) {
        throw Fail("KS3-3009", upload.name + ": the workbook has no sheet with data");
      }
    }

    // The path is built from the entry, so the id must be set by now.
    const fs::path target = FilePath(session_id, file);
    if (upload.path.empty()) {
      WriteFileAtomic(target, upload.raw);
    } else {
      // The staged file is moved, not copied, so upload.path no longer exists afterwards. A rename
      // works only within one file system.
      fs::rename(upload.path, target);
    }
    state.files.push_back(file);

    // A workbook starts on its first listed sheet; other formats have no sheet.
    imports::Item item{.file_id = file.id,
                       .sheet = file.sheets.empty() ? "" : file.sheets.front().name};
    if (replaced != nullptr) {
      item.mode = "replace";
      item.target_source_id = replaced->id;
      item.name = replaced->name;
      item.visibility = replaced->visibility;
      auto setting = [&](const char* key) {
        auto it = replaced->settings.find(key);
        return it == replaced->settings.end() ? std::string() : it->second;
      };
      // The source's own default decides: "append" sets both the mode and the item's on_upload,
      // while any other value leaves the mode at "replace".
      if (setting("on_upload") == "append") item.mode = item.on_upload = "append";
      const std::string sheet = setting("sheet");
      for (const SheetInfo& info : file.sheets) {
        // The sheet used before is chosen only when the new workbook has one of exactly that name;
        // otherwise the first sheet stays.
        if (!sheet.empty() && info.name == sheet) item.sheet = sheet;
      }
    } else {
      item.name = UniqueName(DefaultName(file.name, ""), names);
      // Recorded so that later files of the same batch avoid it: two uploads called "sales.csv"
      // become "Sales" and "Sales (2)".
      names.insert(LowerName(item.name));
    }
    item.id = ++state.next_id;
    state.items.push_back(std::move(item));
  }
}

}  // namespace ks::imports
