// The certificate state file: its JSON form, reading that never fails and the write through a
// temporary file and one rename.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "base/files.h"
#include "base/time.h"
#include "manager/cert_store.h"

namespace ks::manager {
namespace {

using Json = nlohmann::ordered_json;

constexpr size_t kMaxStateBytes = 1 << 20;

void PutText(Json& j, const char* key, const std::string& value) {
  if (!value.empty()) j[key] = value;
}

std::string TextOf(const nlohmann::json& j, const char* key) {
  auto it = j.find(key);
  if (it == j.end() || it->is_null()) return "";
  return it->get<std::string>();
}

absl::Time TimeOf(const std::string& text) {
  if (text.empty()) return absl::UnixEpoch();
  std::optional<absl::Time> t = ParseRFC3339(text);
  if (!t) throw std::invalid_argument("not an RFC 3339 time: " + text);
  return *t;
}

CertFiles FilesOf(const nlohmann::json& j) {
  return {TextOf(j, "cert"), TextOf(j, "key"), TextOf(j, "sha256"), TextOf(j, "subject")};
}

CertRun RunOf(const nlohmann::json& j) {
  CertRun run;
  run.id = TextOf(j, "id");
  run.kind = TextOf(j, "kind");
  run.by = TextOf(j, "by");
  run.ip = TextOf(j, "ip");
  run.state = TextOf(j, "state");
  run.started_at = TimeOf(TextOf(j, "started_at"));
  if (std::string at = TextOf(j, "finished_at"); !at.empty()) run.finished_at = TimeOf(at);
  if (j.contains("from")) run.from = FilesOf(j.at("from"));
  if (j.contains("to")) run.to = FilesOf(j.at("to"));
  if (j.contains("next")) {
    const nlohmann::json& next = j.at("next");
    run.next = {TextOf(next, "scheme"), TextOf(next, "host"), next.value("port", 0)};
  }
  run.error = TextOf(j, "error");
  run.attempts = j.value("attempts", int64_t{0});
  return run;
}

}  // namespace

Json ToJson(const CertFiles& files) {
  Json j = {{"cert", files.cert}, {"key", files.key}};
  PutText(j, "sha256", files.sha256);
  PutText(j, "subject", files.subject);
  return j;
}

Json ToJson(const ManagerAddress& address) {
  Json j = {{"scheme", address.scheme}};
  PutText(j, "host", address.host);
  j["port"] = address.port;
  return j;
}

Json ToJson(const CertRun& run) {
  Json j = {{"id", run.id}, {"kind", run.kind}, {"by", run.by}};
  PutText(j, "ip", run.ip);
  j["state"] = run.state;
  j["started_at"] = FormatRFC3339Nano(run.started_at);
  if (run.finished_at) j["finished_at"] = FormatRFC3339Nano(*run.finished_at);
  j["from"] = ToJson(run.from);
  j["to"] = ToJson(run.to);
  j["next"] = ToJson(run.next);
  PutText(j, "error", run.error);
  if (run.attempts != 0) j["attempts"] = run.attempts;
  return j;
}

Json ToJson(const CertState& state) {
  Json j = Json::object();
  if (state.run) j["run"] = ToJson(*state.run);
  if (state.previous) j["previous"] = ToJson(*state.previous);
  PutText(j, "expiry_logged", state.expiry_logged);
  return j;
}

CertState LoadCertState(const std::string& path) {
  CertState state;
  std::string text;
  try {
    text = ReadFile(path, kMaxStateBytes);
  } catch (const std::exception&) {  // an unreadable state file counts as no state at all
    return state;
  }
  try {
    const nlohmann::json j = nlohmann::json::parse(text);
    if (!j.is_object()) return state;
    if (j.contains("run")) state.run = RunOf(j.at("run"));
    if (j.contains("previous")) state.previous = FilesOf(j.at("previous"));
    state.expiry_logged = TextOf(j, "expiry_logged");
  } catch (const nlohmann::json::exception&) {  // malformed: as if there were no file
    return CertState{};
  } catch (const std::invalid_argument&) {  // a time that does not parse: the same
    return CertState{};
  }
  return state;
}

void SaveCertState(const std::string& path, const CertState& state) {
  const std::string temp = path + ".tmp";
  const std::string text = ToJson(state).dump(2) + "\n";
  UniqueFd fd(::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600));
  if (!fd.valid()) throw std::system_error(errno, std::generic_category(), temp);
  try {
    WriteAll(fd.get(), text);
    if (::fchmod(fd.get(), 0600) != 0 || ::fsync(fd.get()) != 0) {
      throw std::system_error(errno, std::generic_category(), temp);
    }
    if (fd.Close() != 0) throw std::system_error(errno, std::generic_category(), temp);
    if (::rename(temp.c_str(), path.c_str()) != 0) {
      throw std::system_error(errno, std::generic_category(), path);
    }
  } catch (...) {  // the temporary file goes; the failure is rethrown as it is
    ::unlink(temp.c_str());
    throw;
  }
  SyncDir(std::filesystem::path(path).parent_path());
}

}  // namespace ks::manager
