// The direct file routes: preview one uploaded file, or add it at once as a new files source.
// Both take the person's upload slot, then their check slot, before reading the body; the
// upload slot is the one the request's admission took when the transport admitted it.
#include <algorithm>
#include <memory>

#include "answer/assembly/vocab_source.h"
#include "answer/engine/engine.h"
#include "api/form_fields.h"
#include "api/id_list.h"
#include "api/reply.h"
#include "api/server.h"
#include "api/source_json.h"
#include "app/app.h"
#include "app/source_cache.h"
#include "base/errors.h"
#include "base/strings.h"
#include "base/text.h"
#include "errcodes/error.h"
#include "files/engine/engine.h"
#include "store/roles.h"

namespace ks::api {
namespace {

// One uploaded file with the kept form fields; the file is the `size` bytes at `offset` in the
// request body.
struct DirectUpload {
  size_t offset = 0;
  size_t size = 0;
  std::string file_name;
  FormFields fields;
};

Error TooLarge(int64_t limit) {
  return ks::Fail("KS3-3010", StrCat("the limit is ", limit / (1 << 20), " MB"));
}

DirectUpload ReadDirectUpload(const Call& call, int64_t limit) {
  std::string boundary = MultipartBoundary(call.Header("Content-Type"));
  if (boundary.empty()) throw ks::Fail("KS3-5002", "send the file as multipart/form-data");
  std::string_view body = call.request().body();
  if (static_cast<int64_t>(body.size()) > limit + (1 << 20)) throw TooLarge(limit);
  DirectUpload upload;
  bool have_file = false;
  ForEachPart(body, boundary, [&](const FormPart& part) {
    upload.fields.Part(part);
    if (part.form_name != "file") {
      upload.fields.Add(part);
      return;
    }
    if (static_cast<int64_t>(part.content.size()) > limit) throw TooLarge(limit);
    // A later file part replaces an earlier one.
    upload.offset = static_cast<size_t>(part.content.data() - body.data());
    upload.size = part.content.size();
    upload.file_name = part.file_name;
    have_file = true;
  });
  if (!have_file || upload.file_name.empty()) {
    throw ks::Fail("KS3-5002", "no file was sent (form field \"file\")");
  }
  return upload;
}

// The uploaded file's bytes, cut out of the request body where it lies: the body is handed
// over rather than copied, so that a large upload is not held twice while it is read.
std::string TakeFile(Call& call, const DirectUpload& upload) {
  std::string body = call.TakeBody();
  body.resize(upload.offset + upload.size);
  body.erase(0, upload.offset);
  return body;
}

}  // namespace

std::shared_ptr<imports::GateSlot> Server::UploadSlot(const Call& call) {
  if (call.admission && call.admission->upload_slot) return call.admission->upload_slot;
  return std::make_shared<imports::GateSlot>(Slot(call, "upload"));
}

std::pair<std::shared_ptr<imports::GateSlot>, imports::GateSlot> Server::FileGates(
    const Call& call) {
  std::shared_ptr<imports::GateSlot> upload = UploadSlot(call);
  return {std::move(upload), Slot(call, "check")};
}

void Server::FilePreview(Call& call) {
  app::App& app_object = AppObject();
  auto gates = FileGates(call);
  DirectUpload upload = ReadDirectUpload(call, app_object.MaxUpload());
  ks::files::engine::Preview preview;
  try {
    preview = app_object.files().PreviewFile(TakeFile(call, upload), upload.file_name,
                                             upload.fields.Value("sheet"), call.context);
  } catch (const ks::files::engine::UnreadableError& e) {
    throw ks::Fail("KS3-3009", e.what()).WithCause(std::current_exception());
  }
  WriteJson(call, 200, {{"preview", preview.ToJson()}});
}

// Guesses the new file's main measure, date and grouping, and what its columns are, at once, so
// that its first typed questions are read as the later ones will be; a failure only leaves the
// guesses to be made later.
void Server::GuessFileRoles(int64_t source_id) {
  try {
    Answers().vocab().GuessRoles(Context().WithTimeout(absl::Seconds(30)), source_id,
                                 /*force=*/true);
  } catch (const std::exception& e) {
    // Best effort: the guesses are made again later.
    log().Warn("could not guess the file's main measure, date and grouping",
               {slog::Int("source_id", source_id), slog::String("err", e.what())});
  }
  // Only a source that cannot be read in time or is busy is passed over: the home page's
  // refresh works the meanings out again. A failed write of them reaches the caller.
  const auto passed_over = [&](const std::exception& e) {
    log().Warn("could not work out what the file's columns are",
               {slog::Int("source_id", source_id), slog::String("err", e.what())});
  };
  try {
    Answers().vocab().GuessSemantics(Context().WithTimeout(absl::Seconds(30)), source_id);
  } catch (const Timeout& e) {
    passed_over(e);
  } catch (const Unavailable& e) {
    passed_over(e);
  }
}

void Server::FileAdd(Call& call) {
  app::App& app_object = AppObject();
  auto gates = FileGates(call);
  DirectUpload upload = ReadDirectUpload(call, app_object.MaxUpload());

  store::SourceSave form;
  form.name = upload.fields.Value("name");
  form.enabled = true;
  form.by = call.user ? call.user->id : 0;
  if (upload.fields.Has("min_role")) {
    try {
      form.visibility.min_role = store::ParseRole(upload.fields.Value("min_role"));
    } catch (const InvalidArgument& e) {
      throw ks::Fail("KS3-5002", e.what());
    }
  } else {
    // Without a choice the new source is everyone's, as a wizard import's is: the same file
    // added by either road reaches the same people.
    form.visibility.min_role = "user";
  }
  form.visibility.groups = IdList(upload.fields.Value("groups"));
  if (app().desktop) {
    // Only what was sent is refused; the uploader's own role is no choice of theirs.
    RefuseSharedOnDesktop(
        true, store::Visibility{.min_role = upload.fields.Has("min_role") ? form.visibility.min_role
                                                                          : std::string(),
                                .groups = form.visibility.groups});
    form.visibility.min_role = "user";  // one person
  }
  std::string actor = call.user ? call.user->username : "?";
  auto [source, load] =
      app_object.sources().AddFile(call.context, TakeFile(call, upload), upload.file_name,
                                   upload.fields.Value("sheet"), form, actor);
  GuessFileRoles(source.id);
  Audit(call, "source.create", source.name,
        {{"plugin", "files"},
         {"file", upload.file_name},
         {"rows", load.rows_loaded},
         {"rejected", load.rows_rejected},
         {"fixes", load.fixes.size()}});
  WriteJson(call, 200,
            {{"source", SourceJson(source, SnapshotOf(*app().store, source.id),
                                   ReadGroupNames(*app().store))},
             {"load", load.ToJson()}});
}

}  // namespace ks::api
