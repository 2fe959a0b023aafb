/*
 * Keeps the record by which a second start finds the running copy, and carries out the exchange in
 * which it asks that copy for a sign-in link. WriteInstance stores port, secret and process id;
 * RunningInstance reads them back and drops a record whose process has ended. NewLink then posts a
 * fresh nonce to the address in the record, and ServeLink answers it in the running copy. Each
 * side shows that it knows the secret through an HMAC made by Proof, so NewLink does not send the
 * secret itself.
 */
#include "desktop/instance.h"

#include <absl/strings/ascii.h>
#include <absl/strings/str_format.h>
#include <fcntl.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <system_error>

#include "api/router.h"
#include "base/errors.h"
#include "base/files.h"
#include "base/strings.h"
#include "llm/http_client.h"
#include "store/random.h"

namespace ks::desktop {
namespace {

namespace fs = std::filesystem;

constexpr size_t kMinNonceChars = 32;
constexpr size_t kMaxAnswerBytes = 4096;
constexpr size_t kMaxRecordBytes = 64 << 10;
// Bounds both the connecting and the whole request, so a second start is not held up by a process
// that accepts but does not answer.
constexpr absl::Duration kAskLimit = absl::Seconds(3);

// Lenient on purpose of its callers: a field that is missing or of the wrong type keeps its
// default, and the caller decides what it needs. For {"port": "8930", "pid": 7} the port is
// ignored as a string and the pid is read.
std::optional<Instance> ReadRecord(const fs::path& file) {
  std::string text;
  try {
    text = ReadFile(file, kMaxRecordBytes);
  } catch (const std::exception&) {  // unreadable counts as no record
    return std::nullopt;
  }
  // Broken JSON gives a discarded value rather than an exception; that is no object, so it ends as
  // no record.
  nlohmann::json json = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (!json.is_object()) return std::nullopt;
  Instance record;
  auto port = json.find("port");
  auto secret = json.find("secret");
  auto pid = json.find("pid");
  if (port != json.end() && port->is_number_integer()) record.port = port->get<int>();
  if (secret != json.end() && secret->is_string()) record.secret = secret->get<std::string>();
  if (pid != json.end() && pid->is_number_integer()) record.pid = pid->get<int64_t>();
  return record;
}

// The value of `name` in a JSON object, whatever the letter case of the key.
std::string MemberText(const nlohmann::json& object, std::string_view name) {
  // A matching key whose value is not a string is passed over. Callers cannot tell a missing
  // member from an empty one, and NewLink treats both as no answer.
  for (auto it = object.begin(); it != object.end(); ++it) {
    if (absl::EqualsIgnoreCase(it.key(), ToAbsl(name)) && it->is_string())
      return it->get<std::string>();
  }
  return "";
}

void Forbidden(api::Call& call) { api::PlainText(call, api::http::status::forbidden, "forbidden"); }

}  // namespace

std::string Instance::Base() const { return absl::StrFormat("http://127.0.0.1:%d/", port); }

// HMAC-SHA-256 keyed with the secret, as 64 lowercase hex digits. The newline between texts keeps
// their borders in the message: {"ab", "c"} and {"a", "bc"} would otherwise give the same proof.
// Both sides must pass the same texts in the same order, label first.
std::string Instance::Proof(const std::vector<std::string_view>& texts) const {
  std::string message;
  for (size_t at = 0; at < texts.size(); ++at) {
    if (at > 0) message += '\n';
    message += texts[at];
  }
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (HMAC(EVP_sha256(), secret.data(), static_cast<int>(secret.size()),
           reinterpret_cast<const unsigned char*>(message.data()), message.size(), digest,
           &length) == nullptr) {
    throw Internal("HMAC-SHA-256 failed");
  }
  return store::HexLower(std::string_view(reinterpret_cast<const char*>(digest), length));
}

Instance NewInstance(int port) {
  return Instance{.port = port, .secret = store::NewToken(), .pid = ::getpid()};
}

void WriteInstance(const Instance& instance, const fs::path& data_dir) {
  nlohmann::ordered_json record = {
      {"port", instance.port}, {"secret", instance.secret}, {"pid", instance.pid}};
  const fs::path file = data_dir / kRunningFile;
  // The mode keeps the secret to the owner, O_NOFOLLOW makes the open fail when the name is a
  // symbolic link, and O_CLOEXEC keeps the descriptor out of programs started later.
  UniqueFd fd(::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600));
  if (!fd.valid()) throw std::system_error(errno, std::generic_category(), file.string());
  // An earlier file keeps its rights through O_TRUNC: narrow them too.
  if (::fchmod(fd.get(), 0600) != 0) {
    throw std::system_error(errno, std::generic_category(), file.string());
  }
  // The secret goes in only after the mode has been narrowed.
  WriteAll(fd.get(), record.dump());
}

void RemoveInstance(const Instance& instance, const fs::path& data_dir) {
  const fs::path file = data_dir / kRunningFile;
  std::optional<Instance> stored = ReadRecord(file);
  // The file may by now belong to a copy started later in the same folder; only a record with this
  // instance's own secret is removed.
  if (!stored || stored->secret.empty() ||
      !store::ConstantTimeEqual(stored->secret, instance.secret)) {
    return;
  }
  std::error_code ignored;  // a file already gone is what we wanted
  fs::remove(file, ignored);
}

std::optional<Instance> RunningInstance(const fs::path& data_dir) {
  const fs::path file = data_dir / kRunningFile;
  std::optional<Instance> record = ReadRecord(file);
  // A record without port or secret is of no use for asking, but its file is left in place; only
  // one whose process has ended is deleted below.
  if (!record || record->port == 0 || record->secret.empty()) return std::nullopt;
  // A live process may merely have been given the same number later. NewLink settles that, since
  // such a process cannot produce the proof.
  if (OwnProcessAlive(record->pid)) return record;
  std::error_code ignored;  // a record nobody can act on is stale either way
  fs::remove(file, ignored);
  return std::nullopt;
}

bool OwnProcessAlive(int64_t pid) {
  if (pid <= 0) return false;
  const fs::path proc = fs::path("/proc") / std::to_string(pid);
  struct stat st {};
  // The entry in /proc must belong to the same effective user, so a number reused by another
  // user's process counts as ended.
  if (::stat(proc.c_str(), &st) != 0 || st.st_uid != ::geteuid()) return false;
  // "<pid> (<name>) <state> ...": a zombie has ended though its entry stays.
  std::ifstream stat_file(proc / "stat");
  std::string line;
  if (!std::getline(stat_file, line)) return false;
  // The name may itself hold spaces and parentheses, so the last one counts: in "1234 (a) b) S 1"
  // it is at index 10 and the state "S" at 12.
  size_t name_end = line.rfind(')');
  if (name_end == std::string::npos || name_end + 2 >= line.size()) return false;
  const char state = line[name_end + 2];
  return state != 'Z' && state != 'X';
}

bool IsSignInLink(std::string_view text) {
  constexpr std::string_view kPrefix = "/api/auth/link?code=";
  constexpr size_t kCodeDigits = 64;
  // Exactly 20 characters of prefix and 64 lowercase hex digits, 84 in all. Nothing may follow the
  // code, so an accepted text is just this path and can be appended to the loopback address.
  if (!text.starts_with(kPrefix) || text.size() != kPrefix.size() + kCodeDigits) return false;
  for (char c : text.substr(kPrefix.size())) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

std::string NewLink(const Instance& instance) {
  const std::string nonce = store::NewToken();
  // Built on the first call and shared by later ones.
  static const llm::HttpClient client(
      llm::HttpClient::Options{.connect_timeout = kAskLimit, .total_timeout = kAskLimit});
  llm::HttpReply reply =
      client.Send(Context(),
                  {.method = "POST",
                   .url = instance.Base() + "api/desktop/link",
                   .headers = {{"X-Desktop-Nonce", nonce},
                               {"X-Desktop-Proof", instance.Proof({kAskLabel, nonce})},
                               {"X-KS", "1"}}},
                  kMaxAnswerBytes);
  if (!reply.failure.empty()) throw Unavailable(reply.failure);
  if (reply.status != 200) Errorf<Unavailable>("running copy answered %d", reply.status);
  // An answer cut off here no longer parses as a JSON object and so ends as "gave no link".
  if (reply.body.size() > kMaxAnswerBytes) reply.body.resize(kMaxAnswerBytes);
  nlohmann::json json = nlohmann::json::parse(reply.body, nullptr, /*allow_exceptions=*/false);
  const std::string link = json.is_object() ? MemberText(json, "link") : "";
  if (link.empty()) throw Unavailable("running copy gave no link");
  // The proof covers the nonce of this call and the link, so neither an answer to an earlier
  // request nor a changed link passes. It is checked before the link's form, so the last error
  // below can only concern an answer from a holder of the secret.
  if (!store::ConstantTimeEqual(MemberText(json, "proof"),
                                instance.Proof({kAnswerLabel, nonce, link}))) {
    throw Unavailable("the answer did not come from the running copy");
  }
  if (!IsSignInLink(link)) throw Unavailable("the running copy's answer is not a sign-in link");
  return link;
}

// The returned handler keeps its own copies of the instance and of make_link, so it does not
// depend on the caller's objects, though whatever make_link captures must outlive it.
api::Handler ServeLink(Instance instance, std::function<std::string()> make_link) {
  return [instance = std::move(instance), make_link = std::move(make_link)](api::Call& call) {
    // Set before any return, so refusals and errors are not cached either.
    call.response.set(api::http::field::cache_control, "no-store");
    const std::string nonce = call.Header("X-Desktop-Nonce");
    // A nonce of 31 characters fails whatever its proof says. The caller may instead send the
    // secret itself, in which case no nonce is needed.
    const bool proved = nonce.size() >= kMinNonceChars &&
                        store::ConstantTimeEqual(call.Header("X-Desktop-Proof"),
                                                 instance.Proof({kAskLabel, nonce}));
    const bool knows_secret =
        call.HasHeader("X-Desktop-Secret") &&
        store::ConstantTimeEqual(call.Header("X-Desktop-Secret"), instance.secret);
    if (!proved && !knows_secret) return Forbidden(call);
    std::string link;
    try {
      link = make_link();
    } catch (const std::exception& e) {  // told to the asking copy, which prints it
      return api::PlainText(call, api::http::status::internal_server_error, e.what());
    }
    nlohmann::ordered_json answer = {{"link", link}};
    // Without a nonce there is nothing to bind an answer to, so a caller that sent only the secret
    // gets the link alone.
    if (!nonce.empty()) answer["proof"] = instance.Proof({kAnswerLabel, nonce, link});
    call.response.result(api::http::status::ok);
    call.response.set(api::http::field::content_type, "application/json");
    call.response.body() = answer.dump();
  };
}

}  // namespace ks::desktop
