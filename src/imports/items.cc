// Shaping a session's items: another sheet as an item, changes to an item, removing one.
#include <filesystem>
#include <system_error>

#include "base/text.h"
#include "errcodes/error.h"
#include "imports/internal.h"
#include "imports/manager.h"

namespace ks::imports {
namespace {

// Counted in code points, not bytes, so a name in any script gets the same length.
constexpr size_t kMaxNameRunes = 120;

// The extra "field" value tells the caller which input was refused.
Error FieldError(errcodes::CodeId code, std::string detail, std::string field) {
  Error error = Fail(code, std::move(detail));
  error.WithExtra("field", std::move(field));
  return error;
}

bool HasSheet(const FileEntry& file, const std::string& sheet) {
  for (const SheetInfo& info : file.sheets) {
    if (info.name == sheet) return true;
  }
  return false;
}

// The first `max` code points of `text`.
std::string FirstRunes(std::string_view text, size_t max) {
  // Moves on by whole code points, so the cut never splits one: "éa" with `max` 1 keeps both bytes
  // of a two-byte "é". Shorter text comes back whole.
  size_t pos = 0;
  for (size_t count = 0; count < max && pos < text.size(); ++count) {
    size_t size = 0;
    DecodeRune(text.substr(pos), &size);
    pos += size;
  }
  return std::string(text.substr(0, pos));
}

// The reference points into `state.items`, so adding or erasing items can leave it dangling.
imports::Item& FindItemOrRefuse(State& state, int64_t item_id) {
  Item* item = state.FindItem(item_id);
  if (item == nullptr) throw Fail("KS3-3012", std::string(kUploadAgain));
  return *item;
}

}  // namespace

// Works on a loaded copy of the session while holding its lock, and saves at the end. A refusal on
// the way throws before `Save`, so the renames below are not kept without the new item.
Session Manager::AddItem(const Context& ctx, const store::User& user, const std::string& session_id,
                         int64_t file_id, const std::string& sheet) {
  auto lock = Lock(session_id);
  Loaded loaded = Load(ctx, user, session_id);
  RequireOpen(loaded.row);
  State& state = loaded.state;
  if (state.replace_source_id != 0)
    throw Fail("KS3-5002", "this import replaces one source's file");
  const FileEntry* file = state.FindFile(file_id);
  if (file == nullptr) throw Fail("KS3-3012", std::string(kUploadAgain));
  if (!HasSheet(*file, sheet)) {
    throw FieldError("KS3-5002", "the workbook has no sheet called " + sheet, "sheet");
  }
  // A file and sheet pair may appear once per import; another sheet of the same file is fine.
  for (const imports::Item& item : state.items) {
    if (item.file_id == file_id && item.sheet == sheet) {
      throw FieldError("KS3-5002", "that sheet is already in this import", "sheet");
    }
  }

  // Holds taken names in lower case, from existing sources and from this import's items. Whatever
  // goes in must pass through `LowerName`, or a clash is missed.
  std::set<std::string> names = SourceNames();
  for (const imports::Item& item : state.items) names.insert(LowerName(item.name));
  // Once a workbook has two items, each default name shows its sheet.
  const std::string plain = DefaultName(file->name, "");
  for (imports::Item& item : state.items) {
    // An item whose name differs from the plain default, such as one renamed by hand, keeps it.
    if (item.file_id != file_id || item.name != plain) continue;
    // The item's own old name is released first so that it does not count as taken while the new
    // one is chosen, and the new one is recorded for the next round.
    names.erase(LowerName(item.name));
    item.name = UniqueName(DefaultName(file->name, item.sheet), names);
    names.insert(LowerName(item.name));
  }
  // `next_id` holds the last id given out: at 4, the new item gets 5. The name is picked after the
  // renames so that it avoids them too.
  state.items.push_back(imports::Item{.id = ++state.next_id,
                                      .file_id = file_id,
                                      .sheet = sheet,
                                      .name = UniqueName(DefaultName(file->name, sheet), names)});
  Save(loaded.row, state);
  return View(loaded.row, state);
}

// Each part of the update is optional and is applied as soon as it passes its check. A later part
// can still throw, but `Save` comes last, so either the whole update is stored or none of it.
Session Manager::UpdateItem(const Context& ctx, const store::User& user,
                            const std::string& session_id, int64_t item_id,
                            const ItemUpdate& update) {
  auto lock = Lock(session_id);
  Loaded loaded = Load(ctx, user, session_id);
  RequireOpen(loaded.row);
  State& state = loaded.state;
  imports::Item& item = FindItemOrRefuse(state, item_id);

  // Sending the sheet the item already has is no change and keeps its decisions. A different one
  // clears all that was worked out from the old sheet, and `analysed` goes back to false.
  if (update.sheet && *update.sheet != item.sheet) {
    const FileEntry* file = state.FindFile(item.file_id);
    if (file == nullptr || !HasSheet(*file, *update.sheet)) {
      throw FieldError("KS3-5002", "the workbook has no sheet called " + *update.sheet, "sheet");
    }
    item.sheet = *update.sheet;
    item.decisions.clear();
    item.remembered = 0;
    item.profile_checked = false;
    item.profile_id = 0;
    item.hints.clear();
    item.analysed = false;
  }
  if (update.name) {
    const std::string name(TrimSpace(*update.name));
    // A blank name is refused even for an item that replaces a source, where a valid name would be
    // ignored.
    if (name.empty()) {
      throw FieldError("KS3-3005", "give it a name people will recognise in chat", "name");
    }
    // A replaced source keeps its own name.
    if (item.target_source_id == 0) item.name = FirstRunes(name, kMaxNameRunes);
  }
  if (update.mode) {
    const std::string& mode = *update.mode;
    // "new" is checked but not written: the other modes are accepted just for items with a target,
    // and those are refused here.
    if (mode == "new") {
      if (item.target_source_id != 0) {
        throw FieldError("KS3-5002", "this import replaces an existing source's file", "mode");
      }
    } else if (mode == "replace" || mode == "append") {
      if (item.target_source_id == 0) {
        throw FieldError("KS3-5002", "only a replaced file can replace or add rows", "mode");
      }
      item.mode = mode;
    } else {
      throw FieldError("KS3-5002", "mode is new, replace or append", "mode");
    }
  }
  if (update.on_upload) {
    if (*update.on_upload != "replace" && *update.on_upload != "append") {
      throw FieldError("KS3-5002", "on_upload is replace or append", "on_upload");
    }
    item.on_upload = *update.on_upload;
  }
  if (update.visibility) {
    const std::string& role = update.visibility->min_role;
    if (role != "user" && role != "power_user" && role != "admin") {
      throw FieldError("KS3-5002", "min_role is user, power_user or admin", "visibility");
    }
    // The visibility is replaced as a whole, not merged, so the update has to carry all of its
    // fields.
    item.visibility = *update.visibility;
  }
  if (update.remember) item.remember = *update.remember;
  if (update.step) {
    const std::string& step = *update.step;
    // An unknown step is passed over without an error, unlike an unknown mode. A known one also
    // makes this item the current one.
    if (step == "choose" || step == "check" || step == "review" || step == "done") {
      state.step = step;
      state.current_item = item.id;
    }
  }
  Save(loaded.row, state);
  return View(loaded.row, state);
}

Session Manager::RemoveItem(const Context& ctx, const store::User& user,
                            const std::string& session_id, int64_t item_id) {
  auto lock = Lock(session_id);
  Loaded loaded = Load(ctx, user, session_id);
  RequireOpen(loaded.row);
  State& state = loaded.state;
  const imports::Item& item = FindItemOrRefuse(state, item_id);
  if (item.added) throw Fail("KS3-5002", "this file has already been added");
  // Copied out because `item` refers into the vector that the next statement changes.
  const int64_t file_id = item.file_id;
  std::erase_if(state.items, [&](const imports::Item& each) { return each.id == item_id; });

  // Several items can share one workbook, so the file goes when its last item does.
  const bool file_in_use =
      std::any_of(state.items.begin(), state.items.end(),
                  [&](const imports::Item& each) { return each.file_id == file_id; });
  if (!file_in_use) {
    if (const FileEntry* file = state.FindFile(file_id)) {
      std::error_code ignored;
      // The path is built from the file entry, so this comes before the entry is erased. With an
      // error code passed in, a failed delete does not throw and the item is still removed.
      std::filesystem::remove(FilePath(session_id, *file), ignored);
    }
    std::erase_if(state.files, [&](const FileEntry& file) { return file.id == file_id; });
  }
  Save(loaded.row, state);
  return View(loaded.row, state);
}

}  // namespace ks::imports
