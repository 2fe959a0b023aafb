/*
 * Builds signed zips of the activity record for a span of time, and checks such zips again. On the
 * way out, BuildZip writes the members to temporary files while hashing them, puts the digests and
 * the ends of the hash chain into a manifest, signs the manifest's exact text and packs
 * everything; WriteZipFile gives the result its final name only when complete. On the way in,
 * Verify lets libzip read through a callback, and CheckArchive then tests signature, files and
 * chain, noting each failure in ZipCheck. Both ways share the key that Seed keeps sealed in the
 * settings, so writing and checking must agree on field names and formats.
 */
#include "activity/archive.h"

#include <absl/strings/ascii.h>
#include <absl/strings/str_format.h>
#include <absl/strings/str_join.h>
#include <openssl/evp.h>
#include <zip.h>

#include <charconv>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <system_error>

#include "activity/texts.h"
#include "base/clock.h"
#include "base/json.h"
#include "base/text.h"
#include "base/time.h"
#include "brand/brand.h"
#include "csvsafe/csvsafe.h"
#include "logging/personal.h"
#include "release/key.h"
#include "store/activity.h"
#include "store/ai_calls.h"
#include "store/random.h"
#include "vault/base64.h"
#include "vault/vault.h"

namespace ks::activity {
namespace {

namespace fs = std::filesystem;

// Holds the sealed seed of the key. Under another name the old seed would not be found, a new one
// would be made, and earlier zips would check as signed by another installation.
constexpr std::string_view kSigningKeySetting = "activity.signing_key";
// 8 GiB, used twice: for the sum of the sizes a zip declares, and for the bytes read from one
// member.
constexpr int64_t kMaxTotal = int64_t{8} << 30;
// Counts all entries of the zip, also those in folders. BuildZip writes seven.
constexpr int64_t kMaxMembers = 50;
// 1 MiB, the limit for MANIFEST.json and for MANIFEST.sig.
constexpr int64_t kMaxManifest = 1 << 20;
// 16 MiB, the longest unfinished line CheckChain holds in memory while it waits for a line break.
constexpr size_t kMaxLine = 16 << 20;

// ---- The signing key ----

struct PkeyFree {
  void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct MdCtxFree {
  void operator()(EVP_MD_CTX* ctx) const { EVP_MD_CTX_free(ctx); }
};
using Pkey = std::unique_ptr<EVP_PKEY, PkeyFree>;
using MdCtx = std::unique_ptr<EVP_MD_CTX, MdCtxFree>;

// OpenSSL takes unsigned bytes. The pointer borrows from `s` and lives no longer than the text
// behind it.
const unsigned char* Bytes(std::string_view s) {
  return reinterpret_cast<const unsigned char*>(s.data());
}

// Returns the 32 secret bytes the signing key is made from, and makes them on first use. A stored
// seed that cannot be opened is an error and is not replaced, since a new key would disown the
// zips signed before.
std::string Seed(store::Store& store) {
  // Two first uses at once must not make two keys.
  static std::mutex mu;
  std::lock_guard lock(mu);
  const vault::Vault* vault = store.Vault();
  if (vault == nullptr) throw SigningKeyError("no vault to keep the signing key in");
  const std::string sealed = store.Setting(kSigningKeySetting, "");
  // An empty setting means that no key was made yet; anything else must open to exactly 32 bytes.
  if (!sealed.empty()) {
    std::string seed;
    try {
      seed = vault->Open(sealed);
    } catch (const vault::DecryptError&) {
      seed.clear();  // refused just below, as a key of the wrong size is
    }
    if (seed.size() != 32) {
      throw SigningKeyError(
          "the key that signs activity zips cannot be read (was the vault key replaced?)");
    }
    return seed;
  }
  std::string seed = store::RandomBytes(32);
  // Stored before it is returned: if storing throws, nothing has been signed with a key that would
  // then be lost. Only the sealed form reaches the settings.
  store.SetSetting(kSigningKeySetting, vault->Seal(seed), "system");
  return seed;
}

// An Ed25519 private key is its 32-byte seed, so the same seed gives the same key pair every time
// and the public key need not be stored. A seed of another length makes OpenSSL return null, which
// ends in the exception.
Pkey PrivateKey(std::string_view seed) {
  Pkey key(EVP_PKEY_new_raw_private_key(EVP_PKEY_ED25519, nullptr, Bytes(seed), seed.size()));
  if (!key) throw Internal("the signing key cannot be made");
  return key;
}

std::string RawPublicKey(EVP_PKEY* key) {
  std::string out(32, '\0');
  // Goes in as the room in the buffer and comes back as the number of bytes written.
  size_t size = out.size();
  if (EVP_PKEY_get_raw_public_key(key, reinterpret_cast<unsigned char*>(out.data()), &size) != 1 ||
      size != 32) {
    throw Internal("the public key cannot be read");
  }
  return out;
}

// Ed25519 hashes the message itself and works in one pass. That is why no digest is named and
// EVP_DigestSign gets the whole message at once. The signature is 64 raw bytes.
std::string Sign(EVP_PKEY* key, std::string_view message) {
  MdCtx ctx(EVP_MD_CTX_new());
  std::string signature(64, '\0');
  size_t size = signature.size();
  if (!ctx || EVP_DigestSignInit(ctx.get(), nullptr, nullptr, nullptr, key) != 1 ||
      EVP_DigestSign(ctx.get(), reinterpret_cast<unsigned char*>(signature.data()), &size,
                     Bytes(message), message.size()) != 1) {
    throw Internal("the manifest cannot be signed");
  }
  signature.resize(size);
  return signature;
}

// ---- Writing ----

class Sha256 {
 public:
  Sha256() : ctx_(EVP_MD_CTX_new()) {
    if (!ctx_ || EVP_DigestInit_ex(ctx_.get(), EVP_sha256(), nullptr) != 1) {
      throw Internal("SHA-256 is not available");
    }
  }
  void Add(std::string_view bytes) { EVP_DigestUpdate(ctx_.get(), bytes.data(), bytes.size()); }
  // Ends the digest, so call it once and add nothing afterwards.
  std::string Hex() {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    EVP_DigestFinal_ex(ctx_.get(), digest, &size);
    return store::HexLower(std::string_view(reinterpret_cast<char*>(digest), size));
  }

 private:
  MdCtx ctx_;
};

// One member written to a temporary file while its digest is taken.
class MemberFile {
 public:
  explicit MemberFile(const fs::path& path) : path_(path), out_(path, std::ios::binary) {
    if (!out_) throw IoError("cannot write " + path.string());
  }
  // A failed write is not reported here: the stream keeps its error state, and Finish throws on
  // it.
  void Write(std::string_view bytes) {
    out_.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    digest_.Add(bytes);
  }
  // Closes the file and returns the lowercase hex digest of its bytes.
  std::string Finish() {
    // Closing flushes what is still buffered, so a full disk may show only now; the state is
    // therefore tested after the close. libzip later opens the file by its path and needs it
    // complete.
    out_.close();
    if (!out_) throw IoError("cannot write " + path_.string());
    return digest_.Hex();
  }

 private:
  fs::path path_;
  std::ofstream out_;
  Sha256 digest_;
};

// Decides whether a CSV field needs quotes: when it holds a comma, quote or line break, when it
// starts with a space character, or when it is just \. which PostgreSQL's COPY reads as the end of
// the data. So " x" is quoted and "x " is not. The early return for empty text also means
// DecodeRune gets at least one byte.
bool NeedsQuotes(std::string_view field) {
  if (field.empty()) return false;
  if (field == "\\.") return true;
  if (field.find_first_of(",\"\r\n") != std::string_view::npos) return true;
  size_t size = 0;
  return IsSpace(DecodeRune(field, &size));
}

// Joins fields into one line ending in a bare \n. Quotes inside a quoted field are doubled: the
// fields a and say "hi" become a,"say ""hi""".
std::string CsvRow(const std::vector<std::string>& fields) {
  std::string row;
  for (size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) row += ',';
    if (!NeedsQuotes(fields[i])) {
      row += fields[i];
      continue;
    }
    row += '"';
    for (char c : fields[i]) {
      if (c == '"') row += '"';
      row += c;
    }
    row += '"';
  }
  row += '\n';
  return row;
}

// For rows with recorded data. csvsafe works on the plain cells, so it must come before CsvRow
// adds quotes around them. The constant header rows go straight to CsvRow.
std::string GuardedRow(const std::vector<std::string>& fields) {
  return CsvRow(csvsafe::Cells(fields));
}

// Drops fractions of a second: 10:15:30.9 is shown as 10:15:30. The nanosecond form is in
// activity.jsonl.
std::string Seconds(absl::Time t) {
  return absl::FormatTime("%Y-%m-%dT%H:%M:%SZ", t, absl::UTCTimeZone());
}

// A detail value as a cell: text unchanged, numbers in plain decimal.
std::string Cell(const nlohmann::json& detail, const char* key) {
  auto it = detail.find(key);
  if (it == detail.end() || it->is_null()) return "";
  if (it->is_string()) return it->get<std::string>();
  if (it->is_number()) {
    // Fixed notation writes out every digit, so 1e21 becomes a 1 and 21 zeros and not an exponent.
    // The largest double needs 309 digits, hence the large buffer.
    char buffer[400];
    auto [end, ec] =
        std::to_chars(buffer, buffer + sizeof buffer, it->get<double>(), std::chars_format::fixed);
    return ec == std::errc() ? std::string(buffer, end) : "";
  }
  // Booleans come out as true or false, arrays and objects as their JSON text.
  return it->dump();
}

// The order must match the 14 cells BuildZip writes for a question; a column added here needs its
// cell there.
const std::vector<std::string> kQuestionHeader = {"When (UTC)",
                                                  "Person",
                                                  "Source",
                                                  "Question",
                                                  "Asked by",
                                                  "Answered by",
                                                  "Status",
                                                  "Rows",
                                                  "Milliseconds",
                                                  "AI requests",
                                                  "Bytes sent to the AI model",
                                                  "Sent to a cloud model",
                                                  "Entry",
                                                  "Hash"};

// Matches, in order, the eight cells of a flags.csv row in BuildZip.
const std::vector<std::string> kFlagHeader = {"When (UTC)", "Person",    "Question (masked)",
                                              "Looks like", "Went to",   "Cloud",
                                              "Status",     "Coached by"};

// Turns 2024-03-05T14:07:00Z into "5 Mar 2024 14:07"; text that does not parse is returned as it
// is.
std::string ReadmeTime(const std::string& rfc3339) {
  const std::optional<absl::Time> t = ParseRFC3339(rfc3339);
  return t ? absl::FormatTime("%-d %b %Y %H:%M", *t, absl::UTCTimeZone()) : rfc3339;
}

// Composes README.txt from the manifest. It reads the keys without testing for them, so the time
// span, maker, entry count and key fingerprint must be set before, the count with its final value.
std::string Readme(const nlohmann::ordered_json& manifest) {
  const std::string product = manifest["product"];
  // As wide as the %-17s name column below, so that further lines start under the first one.
  // `lines` needs at least one element.
  const std::string indent(17, ' ');
  auto file = [&](std::string_view name, std::vector<std::string_view> lines) {
    std::string out = absl::StrFormat("%-17s%s\n", name, lines[0]);
    for (size_t i = 1; i < lines.size(); ++i) out += indent + std::string(lines[i]) + "\n";
    return out + "\n";
  };
  std::string text = absl::StrFormat(
      "%s \u2014 Activity & trust, %s to %s (UTC)\n\nMade %s by %s. %d entries.\n\n", product,
      ReadmeTime(manifest["from"]), ReadmeTime(manifest["to"]), ReadmeTime(manifest["made_at"]),
      manifest["made_by"].get<std::string>(), manifest["entries"].get<int64_t>());
  text += file("questions.csv",
               {"Every question: who asked it, when, on which source, how it",
                "was answered, the number of rows and how much went to the", "AI model."});
  text += file("activity.jsonl", {"Every entry with its hash. Each hash covers the entry before",
                                  "it, so a changed or removed entry shows."});
  text += file("ai-calls.jsonl", {"The exact text of each AI model request and reply; empty",
                                  "where retention already removed it (its size and digest",
                                  "stay in activity.jsonl)."});
  text += file("flags.csv", {"The questions, masked, that took something looking like a",
                             "personal value to an AI model."});
  text += "MANIFEST.json\n";
  // The joined strings in this list are temporaries seen through string_view. They last until the
  // end of this statement, which is long enough because `file` copies them into its result.
  text += file(
      "MANIFEST.sig",
      {"The SHA-256 of each file above, signed with this installation's key",
       "(signature scheme Ed25519, key " + manifest["key_fingerprint"].get<std::string>() + ").",
       "\"Check a zip\" in " + product + " checks the signature, every file", "and the chain."});
  text += "Result rows are never in this record, and " + product + " never sends them anywhere.\n";
  return text;
}

// zip_discard frees the archive without writing changes. This fits both uses: an exception while
// building drops the unfinished zip, and an archive opened for reading has nothing to write.
struct ZipFree {
  void operator()(zip_t* archive) const {
    if (archive != nullptr) zip_discard(archive);
  }
};
using Zip = std::unique_ptr<zip_t, ZipFree>;

// Removes a folder of temporary member files when the write ends.
struct TempFolder {
  fs::path path;
  ~TempFolder() {
    // The error code keeps remove_all from throwing, which in a destructor would end the program.
    std::error_code ec;
    fs::remove_all(path, ec);
  }
};

// Adds one member and hands `source` over to the archive. A null source is accepted and reported
// here, so callers can pass the result of a zip_source call directly.
void AddMember(zip_t* archive, const std::string& name, zip_source_t* source, time_t mtime) {
  if (source == nullptr) throw IoError(std::string("zip: ") + zip_strerror(archive));
  const zip_int64_t index = zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8);
  if (index < 0) {
    // The archive owns the source only after a successful add; until then it must be freed here.
    zip_source_free(source);
    throw IoError(std::string("zip: ") + zip_strerror(archive));
  }
  // Level 0 asks for the default strength of deflate.
  if (zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 0) != 0 ||
      zip_file_set_mtime(archive, static_cast<zip_uint64_t>(index), mtime, 0) != 0) {
    throw IoError(std::string("zip: ") + zip_strerror(archive));
  }
}

// Writes the zip's members into `folder` and the zip itself to `target`.
void BuildZip(Recorder& recorder, const fs::path& target, const fs::path& folder, absl::Time from,
              absl::Time to, std::string_view made_by) {
  store::Store& store = *recorder.store();
  // Comes first, so that a missing vault or an unreadable key stops the work before any member is
  // written.
  const Pkey key = PrivateKey(Seed(store));
  const std::string public_key = RawPublicKey(key.get());
  const absl::Time made_at = store.clock().Now();
  const brand::Brand& brand = brand::Current();
  // Keeps its keys in the order given here. The entry count and the two chain fields are
  // placeholders until the activity entries have been walked; with no entries in the span they
  // stay 0 and empty.
  nlohmann::ordered_json manifest = {{"product", brand.product},
                                     {"company", brand.company},
                                     {"from", FormatRFC3339Nano(from)},
                                     {"to", FormatRFC3339Nano(to)},
                                     {"made_at", FormatRFC3339Nano(made_at)},
                                     {"made_by", made_by},
                                     {"entries", 0},
                                     {"chain_starts", ""},
                                     {"chain_ends", ""},
                                     {"public_key", vault::Base64Encode(public_key)},
                                     {"key_fingerprint", Fingerprint(public_key)}};
  nlohmann::json files = nlohmann::json::object();

  {
    MemberFile out(folder / "activity.jsonl");
    int64_t entries = 0;
    store::EachActivity(store, from, to, [&](const store::ActivityEntry& entry) {
      // A hash covers the one before it, so the reader needs the hash that came before the first
      // entry of the span. Without it, the first line of a zip that starts in mid-chain could not
      // be recomputed.
      if (entries == 0) manifest["chain_starts"] = store::ActivityBefore(store, entry.id);
      ++entries;
      manifest["chain_ends"] = entry.hash;
      // ReadLine reads these names back to recompute the hash, so a renamed or dropped field makes
      // the chain check fail. The detail goes out as its raw text, the form that is hashed, and
      // not as nested JSON that might be written differently.
      nlohmann::ordered_json line = {{"id", entry.id},
                                     {"at", FormatRFC3339Nano(entry.at)},
                                     {"user_id", entry.user_id},
                                     {"username", entry.username},
                                     {"kind", entry.kind},
                                     {"trace", entry.trace},
                                     {"question_id", entry.question_id},
                                     {"source_name", entry.source_name},
                                     {"text", entry.text},
                                     {"detail", entry.raw_detail},
                                     {"hash", entry.hash}};
      out.Write(ks::ToJson(line) + "\n");
    });
    manifest["entries"] = entries;
    files["activity.jsonl"] = out.Finish();
  }
  {
    MemberFile out(folder / "questions.csv");
    out.Write(CsvRow(kQuestionHeader));
    // Walks the same span again, this time keeping only the questions.
    store::EachActivity(store, from, to, [&](const store::ActivityEntry& entry) {
      if (entry.kind != "question") return;
      const nlohmann::json& d = entry.detail;
      auto calls = d.find("ai_calls");
      // The request count is the length of the ai_calls array, or 0 when there is none. Entry
      // number and hash lead from a row back to its line in activity.jsonl.
      out.Write(GuardedRow(
          {Seconds(entry.at), entry.username, entry.source_name, entry.text, Cell(d, "asked_by"),
           Cell(d, "answered_by"), Cell(d, "status"), Cell(d, "row_count"), Cell(d, "millis"),
           std::to_string(calls != d.end() && calls->is_array() ? calls->size() : 0),
           Cell(d, "sent_bytes"), Cell(d, "sent_to_cloud"), std::to_string(entry.id), entry.hash}));
    });
    files["questions.csv"] = out.Finish();
  }
  {
    MemberFile out(folder / "ai-calls.jsonl");
    store::EachAiCall(store, from, to, [&](const store::AiCall& call) {
      out.Write(ks::ToJson(store::ToJson(call)) + "\n");
    });
    files["ai-calls.jsonl"] = out.Finish();
  }
  {
    MemberFile out(folder / "flags.csv");
    out.Write(CsvRow(kFlagHeader));
    constexpr int kPage = 500;
    // Reads the flags in pages and ends at the first one that is not full. With 1200 flags the
    // offsets are 0, 500 and 1000, the last giving 200; with exactly 1000, a third, empty page
    // ends the loop.
    for (int offset = 0;; offset += kPage) {
      const store::FlagPage page =
          store::Flags(store, {.since = from, .until = to, .limit = kPage, .offset = offset});
      for (const store::ActivityFlag& flag : page.flags) {
        // One pass gathers both the positions that Mask covers in the question and the labels for
        // the "Looks like" column.
        std::vector<logging::Found> found;
        std::vector<std::string> labels;
        for (const store::FlagFound& f : flag.found) {
          found.push_back({f.kind, static_cast<int>(f.start), static_cast<int>(f.end)});
          labels.push_back(KindLabel(f.kind));
        }
        // A flag without a time is shown as 1970-01-01T00:00:00Z.
        out.Write(GuardedRow({Seconds(flag.at.value_or(absl::UnixEpoch())), flag.username,
                              logging::Mask(flag.question, found), absl::StrJoin(labels, ", "),
                              flag.provider, flag.cloud ? "true" : "false", flag.status,
                              flag.coached_by}));
      }
      if (page.flags.size() < kPage) break;
    }
    files["flags.csv"] = out.Finish();
  }
  {
    manifest["files"] = files;  // README.txt added below; keys stay in byte order
    MemberFile out(folder / "README.txt");
    out.Write(Readme(manifest));
    files["README.txt"] = out.Finish();
  }
  // Set again because the digest of README.txt is known only now. Nothing in the manifest may
  // change after this, as the next line fixes the text that gets signed.
  manifest["files"] = files;
  // The same bytes are signed and stored. Formatting the manifest a second time for the zip could
  // differ from what was signed and spoil the signature.
  const std::string manifest_text = ks::ToJson(manifest, {.indent = 2});
  const std::string signature = vault::Base64Encode(Sign(key.get(), manifest_text)) + "\n";

  int error = 0;
  // ZIP_TRUNCATE discards whatever an earlier attempt left under this name.
  Zip archive(zip_open(target.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error));
  if (!archive) throw IoError("cannot write " + target.string());
  const time_t mtime = absl::ToTimeT(made_at);
  for (const char* name :
       {"activity.jsonl", "questions.csv", "ai-calls.jsonl", "flags.csv", "README.txt"}) {
    // This only registers the file; libzip reads it during zip_close. The folder must therefore
    // stay until BuildZip has returned.
    AddMember(archive.get(), name, zip_source_file(archive.get(), (folder / name).c_str(), 0, 0),
              mtime);
  }
  // The final 0 leaves the buffer with the caller and libzip makes no copy, so manifest_text and
  // signature must stay alive and unchanged until zip_close.
  AddMember(archive.get(), "MANIFEST.json",
            zip_source_buffer(archive.get(), manifest_text.data(), manifest_text.size(), 0), mtime);
  AddMember(archive.get(), "MANIFEST.sig",
            zip_source_buffer(archive.get(), signature.data(), signature.size(), 0), mtime);
  // Here the members are read, compressed and written, so most disk errors surface at this point.
  // On failure the archive still exists and the Zip deleter discards it; on success it is already
  // freed, and without the release below it would be freed twice.
  if (zip_close(archive.get()) != 0) {
    throw IoError(std::string("zip: ") + zip_strerror(archive.get()));
  }
  archive.release();  // closed
}

// ---- Reading ----

// A libzip source over ReadAt: seekable, read-only.
struct ReaderSource {
  // Borrowed: the function must outlive the archive that reads through this source.
  const ReadAt* read_at;
  uint64_t size;
  uint64_t offset = 0;
  // Set up and released by Verify, since libzip does neither for a source of the caller's own.
  zip_error_t error;

  // The one entry point libzip calls. What `data` points to and what the result means depend on
  // `cmd`; -1 reports a failure whose cause is kept in `error`.
  static zip_int64_t Call(void* state, void* data, zip_uint64_t length, zip_source_cmd_t cmd) {
    auto* self = static_cast<ReaderSource*>(state);
    switch (cmd) {
      case ZIP_SOURCE_OPEN:
        self->offset = 0;
        return 0;
      case ZIP_SOURCE_READ: {
        // The inner min keeps the unsigned subtraction from wrapping: with size 100 and offset
        // 120, 0 bytes are left and the read reports the end.
        const uint64_t left = self->size - std::min(self->offset, self->size);
        const size_t want = static_cast<size_t>(std::min<uint64_t>(length, left));
        if (want == 0) return 0;
        try {
          const size_t got = (*self->read_at)(self->offset, static_cast<char*>(data), want);
          // Moves on by what was really read, so a short read is continued from the right place.
          self->offset += got;
          return static_cast<zip_int64_t>(got);
        } catch (const std::exception&) {  // a C callback: libzip hears of it as a read error
          zip_error_set(&self->error, ZIP_ER_READ, 0);
          return -1;
        }
      }
      case ZIP_SOURCE_CLOSE:
        return 0;
      case ZIP_SOURCE_STAT: {
        auto* st = static_cast<zip_stat_t*>(data);
        zip_stat_init(st);
        // Only the size is known, and the valid flag tells libzip so.
        st->size = self->size;
        st->valid |= ZIP_STAT_SIZE;
        return sizeof(zip_stat_t);
      }
      case ZIP_SOURCE_SEEK: {
        // Turns a seek from the start, the current place or the end into an absolute offset, and
        // refuses one outside the data.
        const zip_int64_t to =
            zip_source_seek_compute_offset(self->offset, self->size, data, length, &self->error);
        if (to < 0) return -1;
        self->offset = static_cast<uint64_t>(to);
        return 0;
      }
      case ZIP_SOURCE_TELL:
        return static_cast<zip_int64_t>(self->offset);
      case ZIP_SOURCE_ERROR:
        return zip_error_to_data(&self->error, data, length);
      case ZIP_SOURCE_FREE:
        // Nothing to free, because the state lives on Verify's stack.
        return 0;
      case ZIP_SOURCE_SUPPORTS:
        // The -1 ends the argument list. Seeking has to be offered, since the directory of a zip
        // stands at its end.
        return zip_source_make_command_bitmap(
            ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR,
            ZIP_SOURCE_FREE, ZIP_SOURCE_SEEK, ZIP_SOURCE_TELL, ZIP_SOURCE_SUPPORTS, -1);
      default:
        zip_error_set(&self->error, ZIP_ER_OPNOTSUPP, 0);
        return -1;
    }
  }
};

// Streams one member; false when it cannot be opened or read (a bad check
// sum shows as a failed read).
template <class Fn>
bool ReadMember(zip_t* archive, zip_uint64_t index, int64_t max_bytes, Fn&& fn) {
  // A stop by max_bytes or by `fn` returning false still counts as success, so a caller that needs
  // to know why reading ended must keep track itself.
  zip_file_t* file = zip_fopen_index(archive, index, 0);
  if (file == nullptr) return false;
  std::string buffer(64 * 1024, '\0');
  int64_t total = 0;
  bool ok = true;
  // The limit is tested before a read, so `fn` may be given up to one buffer, 64 KiB, more than
  // the limit.
  while (total < max_bytes) {
    const zip_int64_t n = zip_fread(file, buffer.data(), buffer.size());
    if (n < 0) {
      ok = false;
      break;
    }
    if (n == 0) break;
    total += n;
    if (!fn(std::string_view(buffer.data(), static_cast<size_t>(n)))) break;
  }
  zip_fclose(file);
  return ok;
}

// What the check needs from MANIFEST.json. Fields absent there keep the defaults: no time, empty
// text, 0 entries, no files.
struct Manifest {
  std::optional<absl::Time> from, to, made_at;
  std::string made_by, chain_starts, chain_ends, public_key, key_fingerprint;
  int64_t entries = 0;
  std::map<std::string, std::string> files;
};

std::optional<Manifest> ParseManifest(std::string_view text) {
  const nlohmann::json j = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
  // Text that is not JSON gives a discarded value instead of an exception, and that is no object
  // either.
  if (!j.is_object()) return std::nullopt;
  Manifest m;
  // An absent or null field is accepted and leaves `out` alone; a value of another type makes the
  // whole manifest unreadable.
  auto text_of = [&](const char* key, std::string& out) {
    auto it = j.find(key);
    if (it == j.end() || it->is_null()) return true;
    if (!it->is_string()) return false;
    out = it->get<std::string>();
    return true;
  };
  auto time_of = [&](const char* key, std::optional<absl::Time>& out) {
    std::string value;
    if (!text_of(key, value)) return false;
    // Only an absent key leaves the time unset. A key that is present with null or empty text
    // still has to parse.
    if (value.empty() && !j.contains(key)) return true;
    out = ParseRFC3339(value);
    return out.has_value();
  };
  // Product and company are tested for their type and then dropped.
  std::string ignored;
  if (!text_of("product", ignored) || !text_of("company", ignored) ||
      !text_of("made_by", m.made_by) || !text_of("chain_starts", m.chain_starts) ||
      !text_of("chain_ends", m.chain_ends) || !text_of("public_key", m.public_key) ||
      !text_of("key_fingerprint", m.key_fingerprint) || !time_of("from", m.from) ||
      !time_of("to", m.to) || !time_of("made_at", m.made_at)) {
    return std::nullopt;
  }
  if (auto it = j.find("entries"); it != j.end() && !it->is_null()) {
    // A count such as 12.5 or "12" is refused, not rounded or converted.
    if (!it->is_number_integer()) return std::nullopt;
    m.entries = it->get<int64_t>();
  }
  if (auto it = j.find("files"); it != j.end() && !it->is_null()) {
    if (!it->is_object()) return std::nullopt;
    for (const auto& [name, digest] : it->items()) {
      if (!digest.is_string()) return std::nullopt;
      m.files[name] = digest.get<std::string>();
    }
  }
  return m;
}

// The hash a line of activity.jsonl should carry, and its id and hash;
// nothing when the line does not read as an activity line.
struct Line {
  int64_t id = 0;
  std::string hash;
  std::string expected;
};

// Recomputes the hash of one line from its fields and `previous`, the hash of the entry before. It
// only reports both hashes; CheckChain compares them.
std::optional<Line> ReadLine(std::string_view text, const std::string& previous) {
  const nlohmann::json j = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (!j.is_object()) return std::nullopt;
  // Absent or null text reads as empty and an absent number as 0, while a wrong type makes the
  // line unreadable.
  auto str = [&](const char* key) -> std::optional<std::string> {
    auto it = j.find(key);
    if (it == j.end() || it->is_null()) return std::string();
    if (!it->is_string()) return std::nullopt;
    return it->get<std::string>();
  };
  auto num = [&](const char* key) -> std::optional<int64_t> {
    auto it = j.find(key);
    if (it == j.end() || it->is_null()) return int64_t{0};
    if (!it->is_number_integer()) return std::nullopt;
    return it->get<int64_t>();
  };
  const auto id = num("id"), user_id = num("user_id"), question_id = num("question_id");
  const auto at_text = str("at"), username = str("username"), kind = str("kind"),
             trace = str("trace"), source = str("source_name"), body = str("text"),
             detail = str("detail"), hash = str("hash");
  if (!id || !user_id || !question_id || !at_text || !username || !kind || !trace || !source ||
      !body || !detail || !hash) {
    return std::nullopt;
  }
  const std::optional<absl::Time> at = ParseRFC3339(*at_text);
  if (!at) return std::nullopt;
  return Line{*id, *hash,
              store::ActivityHash(previous, *at, *user_id, *username, *kind, *trace, *question_id,
                                  *source, *body, *detail)};
}

// Walks activity.jsonl and returns the chain verdict.
std::string CheckChain(zip_t* archive, std::optional<zip_uint64_t> index, const Manifest& m) {
  // Each line must follow from the hash before it. With chain_starts A and two lines carrying B
  // and C, the first must hash from A to B, the second from B to C, and C must be chain_ends. The
  // first line that fails settles the verdict and ends the walk.
  std::string chain = "ok";
  std::string previous = m.chain_starts;
  int64_t count = 0;
  if (index) {
    std::string pending;
    bool stop = false;
    auto take = [&](std::string_view line) {
      const std::optional<Line> read = ReadLine(line, previous);
      if (!read) {
        chain = "unreadable";
        return false;
      }
      ++count;
      if (read->expected != read->hash) {
        chain = "broken at entry " + std::to_string(read->id);
        return false;
      }
      previous = read->hash;
      return true;
    };
    const bool read_ok = ReadMember(archive, *index, kMaxTotal, [&](std::string_view chunk) {
      pending.append(chunk);
      size_t start = 0;
      // Chunks do not end at line breaks, so the rest is carried over: "abc\nde" hands on "abc"
      // and keeps "de" for the next chunk.
      for (size_t nl; (nl = pending.find('\n', start)) != std::string::npos; start = nl + 1) {
        if (!take(std::string_view(pending).substr(start, nl - start))) {
          stop = true;
          return false;
        }
      }
      pending.erase(0, start);
      // Stops reading once an unfinished line outgrows the limit, so a file without line breaks
      // cannot fill the memory.
      return pending.size() <= kMaxLine;
    });
    // Takes a last line that has no line break, unless the walk has already ended with a verdict.
    if (read_ok && !stop && !pending.empty() && pending.size() <= kMaxLine) take(pending);
  }
  // Finds what the hashes alone cannot: if the last two of five entries are cut off, the other
  // three still link up, but the count is 3 and not 5. An absent activity.jsonl counts 0 entries
  // and so passes only when the manifest states 0.
  if (chain == "ok" && (count != m.entries || (count > 0 && previous != m.chain_ends))) {
    chain = "incomplete";
  }
  return chain;
}

// The zip's members by name: index and size. Members in a folder are not an
// activity zip's and are reported, not kept.
using Members = std::map<std::string, std::pair<zip_uint64_t, int64_t>>;

// Lists the members into `members`; false, with the problem noted, when the
// zip is larger than an activity zip can be.
bool ListMembers(zip_t* archive, Members& members, ZipCheck& check) {
  const zip_int64_t count = zip_get_num_entries(archive, 0);
  int64_t total = 0;
  for (zip_int64_t i = 0; i < count; ++i) {
    zip_stat_t st;
    zip_stat_init(&st);
    // An entry libzip cannot describe is left out of `members`; if the manifest names it,
    // CheckFiles reports it as missing.
    if (zip_stat_index(archive, static_cast<zip_uint64_t>(i), 0, &st) != 0) continue;
    const std::string name = (st.valid & ZIP_STAT_NAME) ? st.name : "";
    const int64_t size = (st.valid & ZIP_STAT_SIZE) ? static_cast<int64_t>(st.size) : 0;
    total += size;
    if (name.find_first_of("/\\") != std::string::npos) {
      // Noted without stopping, so that the remaining checks still run; the note alone keeps the
      // result from being ok.
      check.problems.push_back("The zip holds files an activity zip does not: " + name);
    } else {
      members[name] = {static_cast<zip_uint64_t>(i), size};
    }
  }
  // These are the sizes the zip declares. ReadMember also counts the bytes that really come out.
  if (total > kMaxTotal || count > kMaxMembers) {
    check.problems.push_back("The zip is larger than an activity zip can be.");
    return false;
  }
  return true;
}

// A member no larger than a manifest may be, read whole; nothing when it is
// absent, too large or unreadable.
std::optional<std::string> SmallMember(zip_t* archive, const Members& members,
                                       const std::string& name) {
  auto it = members.find(name);
  // The declared size is tested before anything is unpacked.
  if (it == members.end() || it->second.second > kMaxManifest) return std::nullopt;
  std::string bytes;
  if (!ReadMember(archive, it->second.first, kMaxManifest, [&](std::string_view chunk) {
        bytes.append(chunk);
        return true;
      })) {
    return std::nullopt;
  }
  return bytes;
}

// Fills in the signature verdict and whose key made it.
void CheckSignature(store::Store& store, const Manifest& manifest, std::string_view manifest_text,
                    const std::optional<std::string>& signature_text, ZipCheck& check) {
  if (!signature_text) {
    check.signature = "missing";
  } else {
    // The key comes from the manifest itself, so "valid" means only that the holder of that key
    // signed this text. Whether it is this installation's key is settled separately below.
    const auto key = vault::Base64Decode(manifest.public_key);
    // BuildZip ends the signature with a line break, which must go before decoding.
    const auto signature = vault::Base64Decode(std::string(TrimAsciiSpace(*signature_text)));
    if (!key || !signature || key->size() != 32 ||
        !release::VerifyEd25519(*key, *signature, manifest_text)) {
      check.signature = "invalid";
    } else {
      check.signature = "valid";
      // Computed from the key that passed, in place of the fingerprint the manifest claims.
      check.key_fingerprint = Fingerprint(*key);
      try {
        // PublicKey makes and stores a key when this installation has none yet; the comparison is
        // then false.
        check.this_installation = PublicKey(store) == *key;
      } catch (const SigningKeyError&) {  // no readable key here: made elsewhere, as far as we know
        check.this_installation = false;
      }
    }
  }
  // Covers a missing signature as well as an invalid one.
  if (check.signature != "valid") {
    check.problems.push_back(
        "The signature does not match: MANIFEST.json was changed, or it was not made by " +
        brand::Current().product + ".");
  } else if (!check.this_installation) {
    check.problems.push_back("Signed by another installation (key " + check.key_fingerprint +
                             "), not this one.");
  }
}

// Compares each file the manifest lists with its recorded digest.
void CheckFiles(zip_t* archive, const Members& members, const Manifest& manifest, ZipCheck& check) {
  // Follows the manifest's list, so a digest without its member is found too.
  for (const auto& [name, digest] : manifest.files) {
    auto it = members.find(name);
    if (it == members.end()) {
      check.files[name] = "missing";
      check.problems.push_back(name + " is missing.");
      continue;
    }
    // Opened once just to tell a member that cannot be opened from one whose content differs. Both
    // count as "changed", but the noted problem is not the same.
    zip_file_t* probe = zip_fopen_index(archive, it->second.first, 0);
    if (probe == nullptr) {
      check.files[name] = "changed";
      check.problems.push_back(name + " cannot be read.");
      continue;
    }
    zip_fclose(probe);
    Sha256 sha;
    const bool read = ReadMember(archive, it->second.first, kMaxTotal, [&](std::string_view chunk) {
      sha.Add(chunk);
      return true;
    });
    // A read that fails midway, for example on a bad check sum, counts as a change. The digests
    // are compared as text, both in lowercase hex.
    if (!read || sha.Hex() != digest) {
      check.files[name] = "changed";
      check.problems.push_back(name + " was changed after the zip was made.");
    } else {
      check.files[name] = "ok";
    }
  }
}

// Examines an opened zip: manifest, signature, files and the hash chain.
void CheckArchive(store::Store& store, zip_t* archive, ZipCheck& check) {
  Members members;
  // An oversized zip is not examined further; its problem is already noted.
  if (!ListMembers(archive, members, check)) return;
  const std::optional<std::string> manifest_text = SmallMember(archive, members, "MANIFEST.json");
  const std::optional<std::string> signature_text = SmallMember(archive, members, "MANIFEST.sig");
  const std::optional<Manifest> manifest =
      manifest_text ? ParseManifest(*manifest_text) : std::nullopt;
  if (!manifest) {
    check.problems.push_back(
        "MANIFEST.json is missing or unreadable: this is not an activity zip, or it was "
        "changed.");
    return;
  }
  // Filled in before the signature is judged, so these values may come from a zip that fails. A
  // caller must look at `ok` before relying on them.
  check.from = manifest->from;
  check.to = manifest->to;
  check.made_at = manifest->made_at;
  check.made_by = manifest->made_by;
  check.entries = manifest->entries;
  check.key_fingerprint = manifest->key_fingerprint;
  CheckSignature(store, *manifest, *manifest_text, signature_text, check);
  CheckFiles(archive, members, *manifest, check);
  auto jsonl = members.find("activity.jsonl");
  // Runs even if the signature or a file has failed, so one check reports everything that is
  // wrong.
  check.chain = CheckChain(
      archive,
      jsonl == members.end() ? std::nullopt : std::optional<zip_uint64_t>(jsonl->second.first),
      *manifest);
  if (check.chain != "ok") check.problems.push_back("The chain of entries is " + check.chain + ".");
}

}  // namespace

// Makes and stores the key if there is none yet, and throws SigningKeyError when the stored one
// cannot be read.
std::string PublicKey(store::Store& store) { return RawPublicKey(PrivateKey(Seed(store)).get()); }

// Shows the first 16 hex digits of the key's SHA-256 in groups of four: 9f86d081884c7d65 becomes
// 9F86-D081-884C-7D65.
std::string Fingerprint(std::string_view public_key) {
  const std::string hex = absl::AsciiStrToUpper(store::Sha256Hex(public_key).substr(0, 16));
  return hex.substr(0, 4) + "-" + hex.substr(4, 4) + "-" + hex.substr(8, 4) + "-" +
         hex.substr(12, 4);
}

fs::path WriteZipFile(Recorder& recorder, const std::string& name, absl::Time from, absl::Time to,
                      std::string_view made_by) {
  const fs::path& dir = recorder.dir();
  fs::create_directories(dir);
  // Replaces the folder's permissions, also when it existed before, so that only the owner can
  // enter it.
  fs::permissions(dir, fs::perms::owner_all, fs::perm_options::replace);
  // The zip grows under this name in the same folder as the final one, so the rename below is a
  // single step and no reader finds half a zip under the final name.
  const fs::path part = dir / (name + ".part");
  // Declared outside the try block, so the member files go away on success and on failure alike.
  TempFolder members{dir / ("." + name + ".members")};
  try {
    fs::create_directories(members.path);
    BuildZip(recorder, part, members.path, from, to, made_by);
    // Done before the rename, so the zip is already private to its owner when it appears under its
    // final name.
    fs::permissions(part, fs::perms::owner_read | fs::perms::owner_write,
                    fs::perm_options::replace);
  } catch (...) {  // no half-written zip is left; the failure travels on
    std::error_code ec;
    fs::remove(part, ec);
    throw;
  }
  fs::rename(part, dir / name);
  return dir / name;
}

// The times and the maker are left out when unknown, as for a file that is no zip; the other keys
// are present in every answer.
nlohmann::ordered_json ToJson(const ZipCheck& check) {
  nlohmann::ordered_json out;
  out["ok"] = check.ok;
  out["signature"] = check.signature;
  out["this_installation"] = check.this_installation;
  out["key_fingerprint"] = check.key_fingerprint;
  if (check.from) out["from"] = FormatRFC3339Nano(*check.from);
  if (check.to) out["to"] = FormatRFC3339Nano(*check.to);
  if (check.made_at) out["made_at"] = FormatRFC3339Nano(*check.made_at);
  if (!check.made_by.empty()) out["made_by"] = check.made_by;
  out["entries"] = check.entries;
  out["files"] = check.files;
  out["chain"] = check.chain;
  out["problems"] = check.problems;
  return out;
}

BuiltZip::~BuiltZip() {
  // An empty path owns no file.
  if (path_.empty()) return;
  std::error_code ignored;  // best effort: a leftover private file is harmless
  fs::remove(path_, ignored);
}

BuiltZip BuildDownloadZip(Recorder& recorder, absl::Time from, absl::Time to,
                          std::string_view made_by) {
  // Eight random bytes, 16 hex digits, keep downloads made at the same time apart. The returned
  // object deletes the file when it is destroyed.
  const std::string name = ".download-" + store::HexLower(store::RandomBytes(8)) + ".tmp";
  return BuiltZip(WriteZipFile(recorder, name, from, to, made_by));
}

// Finishes the whole zip on disk before the first byte goes to `out`, so a failure while building
// leaves the stream untouched.
void WriteZip(Recorder& recorder, std::ostream& out, absl::Time from, absl::Time to,
              std::string_view made_by) {
  const std::string name = ".stream-" + store::HexLower(store::RandomBytes(8)) + ".zip";
  const fs::path zip = WriteZipFile(recorder, name, from, to, made_by);
  // Declared before the input stream and so destroyed after it: the file is closed first and then
  // removed, also when an exception is thrown.
  struct Remove {
    fs::path path;
    ~Remove() {
      std::error_code ec;
      fs::remove(path, ec);
    }
  } remove{zip};
  std::ifstream in(zip, std::ios::binary);
  if (!in) throw IoError("cannot read " + zip.string());
  out << in.rdbuf();
  if (!out) throw IoError("the activity zip could not be written out");
}

ZipCheck Verify(store::Store& store, const ReadAt& read_at, uint64_t size) {
  ZipCheck check;
  // Must outlive the archive, which still calls into it while closing. Locals are destroyed in
  // reverse order, so the archive, declared later, goes first.
  ReaderSource state{&read_at, size};
  zip_error_init(&state.error);
  struct ErrorFini {
    zip_error_t* error;
    ~ErrorFini() { zip_error_fini(error); }
  } error_fini{&state.error};
  zip_error_t open_error;
  zip_error_init(&open_error);
  zip_source_t* source = zip_source_function_create(&ReaderSource::Call, &state, &open_error);
  // A successful open takes over `source`. After a failed one it still belongs to this function,
  // which is why it is freed below.
  Zip archive(source == nullptr ? nullptr : zip_open_from_source(source, ZIP_RDONLY, &open_error));
  zip_error_fini(&open_error);
  if (!archive) {
    if (source != nullptr) zip_source_free(source);
    check.problems.push_back("This is not a zip file.");
  } else {
    CheckArchive(store, archive.get(), check);
  }
  // The result depends on the list of problems alone, so a new check must add a problem when it
  // fails, not just set its own field.
  check.ok = check.problems.empty();
  return check;
}

ZipCheck VerifyZip(store::Store& store, const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::error_code ec;
  const uintmax_t size = fs::file_size(path, ec);
  // A path that cannot be opened gives a failed check and not an exception, as a file that is no
  // zip does.
  if (!in || ec) {
    ZipCheck check;
    check.problems.push_back("This is not a zip file.");
    return check;
  }
  return Verify(
      store,
      [&in](uint64_t offset, char* into, size_t size) {
        // A read that reached the end leaves the stream in a failed state, in which the next seek
        // and read would do nothing.
        in.clear();
        in.seekg(static_cast<std::streamoff>(offset));
        in.read(into, static_cast<std::streamsize>(size));
        // Reaching the end is no error and gives a short count. This exception is caught in
        // ReaderSource::Call and does not pass through libzip's C code.
        if (in.bad()) throw IoError("read error");
        return static_cast<size_t>(in.gcount());
      },
      size);
}

}  // namespace ks::activity
