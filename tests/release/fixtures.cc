/*
 * Makes the files, texts and zips that the release tests work on. WritePackage ties most of it
 * together: ManifestJson hashes the files into a manifest, SigningKey::Sign has an outside program
 * sign that text, and WriteZip packs the result. RawZip goes another way and lays down the header
 * bytes itself, with Crc32 and DeflatedZeros able to supply checksums and data. Failed commands
 * and zip calls are recorded as test failures, not thrown, so a caller may go on with an empty or
 * partial result.
 */
#include "release/fixtures.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <sys/stat.h>
#include <zip.h>
#include <zlib.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>

#include "base/json.h"

namespace ks::release::testing {
namespace {

std::string SignTool() {
  return (std::filesystem::path(KS_SOURCE_DIR) / "tools" / "sign-tool").string();
}

// Single quotes make the shell that popen starts take blanks and dollar signs in a path literally.
std::string Quoted(const std::filesystem::path& path) { return "'" + path.string() + "'"; }

void Le16(std::string& out, uint32_t v) {
  out += static_cast<char>(v & 0xff);
  out += static_cast<char>((v >> 8) & 0xff);
}
// Low half first, and Le16 puts the low byte first, so 0x04034b50 goes out as 50 4b 03 04.
void Le32(std::string& out, uint32_t v) {
  Le16(out, v & 0xffff);
  Le16(out, v >> 16);
}

}  // namespace

// A file that cannot be opened reads as an empty string; no failure is recorded here.
std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteFile(const std::filesystem::path& path, std::string_view bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

const brand::Brand& TestBrand() {
  static const brand::Brand brand = [] {
    brand::Brand b;
    b.id = "kestrane";
    b.product = "Kestrane";
    b.company = "Tarnholt Feldway Pty Ltd";
    b.executable = "Kestrane";
    b.package_prefix = "Kestrane3";
    b.file_stem = "kestrane";
    return b;
  }();
  return brand;
}

std::string Run(const std::string& command) {
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  if (!pipe) ADD_FAILURE() << "cannot run " << command;
  std::string out;
  char buffer[4096];
  size_t got = 0;
  while (pipe && (got = fread(buffer, 1, sizeof buffer, pipe.get())) > 0) out.append(buffer, got);
  // Released first so that the pointer's deleter does not close the pipe a second time. pclose
  // waits for the command and gives its wait status, so on Linux exit code 1 is reported as 256.
  const int status = pclose(pipe.release());
  if (status != 0) ADD_FAILURE() << command << " exited with " << status;
  return out;
}

// The command's standard output must parse as the public key. A constructor cannot use ASSERT_, so
// a failure is only recorded and public_key_ keeps its initial value.
SigningKey::SigningKey(const std::filesystem::path& folder)
    : folder_(folder), private_key_(folder / "release-key.pem") {
  const std::string text = Run(SignTool() + " key " + Quoted(private_key_));
  const auto key = ParsePublicKey(text);
  if (!key) ADD_FAILURE() << "sign-tool printed no key: " << text;
  if (key) public_key_ = *key;
}

// Message and signature pass through two fixed names in the key's folder, overwritten by each
// call, so calls sharing a folder must not overlap.
std::string SigningKey::Sign(std::string_view bytes) const {
  const auto message = folder_ / "to-sign";
  const auto signature = folder_ / "signature";
  WriteFile(message, bytes);
  Run(SignTool() + " sign " + Quoted(private_key_) + " " + Quoted(message) + " " +
      Quoted(signature));
  return ReadFile(signature);
}

void WriteZip(const std::filesystem::path& path, const std::vector<ZipItem>& items) {
  int error = 0;
  zip_t* zip = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  ASSERT_NE(zip, nullptr) << "zip_open " << error;
  for (const ZipItem& item : items) {
    zip_int64_t index = -1;
    if (item.name.ends_with('/')) {
      index = zip_dir_add(zip, item.name.c_str(), ZIP_FL_ENC_RAW);
    } else {
      // The final 0 leaves the buffer with the caller, and libzip reads it in zip_close, so the
      // items must stay unchanged until then.
      zip_source_t* source = zip_source_buffer(zip, item.content.data(), item.content.size(), 0);
      // With ZIP_FL_OVERWRITE a second file of the same name replaces the first instead of
      // failing.
      index = zip_file_add(zip, item.name.c_str(), source, ZIP_FL_ENC_RAW | ZIP_FL_OVERWRITE);
      // libzip takes over the source only when the add succeeds.
      if (index < 0) zip_source_free(source);
    }
    ASSERT_GE(index, 0) << item.name << ": " << zip_strerror(zip);
    if (item.unix_mode) {
      // The Unix mode sits in the upper 16 bits: S_IFLNK | 0777 is 0xa1ff, stored as 0xa1ff0000.
      zip_file_set_external_attributes(zip, static_cast<zip_uint64_t>(index), 0, ZIP_OPSYS_UNIX,
                                       *item.unix_mode << 16);
    }
  }
  ASSERT_EQ(zip_close(zip), 0) << zip_strerror(zip);
}

std::string RawZip(const std::vector<RawItem>& items) {
  std::string out;
  std::string central;
  for (const RawItem& item : items) {
    // Taken before the local header goes in, since the central directory must point at that
    // header. A first item named "a" with 3 data bytes takes 30 + 1 + 3 bytes, so the second
    // starts at 34.
    const auto offset = static_cast<uint32_t>(out.size());
    const uint32_t method = item.deflated ? 8 : 0;
    auto header = [&](std::string& to, bool in_central) {
      Le32(to, in_central ? 0x02014b50 : 0x04034b50);
      if (in_central) Le16(to, 0x0314);  // made on Unix
      Le16(to, 20);
      Le16(to, 0);  // flags
      Le16(to, method);
      Le32(to, 0);  // time and date
      Le32(to, item.crc);
      Le32(to, static_cast<uint32_t>(item.data.size()));
      // The packed size above is the real one, so a reader still finds where the data ends
      // whatever is stated here.
      Le32(to, item.stated_size);
      Le16(to, static_cast<uint32_t>(item.name.size()));
      Le16(to, 0);  // extra
      if (in_central) {
        Le16(to, 0);  // comment
        Le16(to, 0);  // disk
        Le16(to, 0);  // internal attributes
        Le32(to, (S_IFREG | 0644u) << 16);
        Le32(to, offset);
      }
      to += item.name;
    };
    header(out, false);
    out += item.data;
    header(central, true);
  }
  // Taken before the directory is appended, because the end record states where it starts.
  const auto central_offset = static_cast<uint32_t>(out.size());
  out += central;
  Le32(out, 0x06054b50);
  Le32(out, 0);
  Le16(out, static_cast<uint32_t>(items.size()));
  Le16(out, static_cast<uint32_t>(items.size()));
  Le32(out, static_cast<uint32_t>(central.size()));
  Le32(out, central_offset);
  Le16(out, 0);
  return out;
}

std::string DeflatedZeros(uint64_t count) {
  // After a full flush the compressor starts afresh, so every mebibyte of zeros deflates to
  // the same bytes: one piece, repeated, then the final empty block.
  constexpr uint64_t kPiece = 1 << 20;
  // The division below drops a remainder, so only whole pieces count: 3 MiB gives the piece three
  // times, 0 gives the end block alone.
  EXPECT_EQ(count % kPiece, 0u);
  z_stream stream{};
  // Negative window bits give raw deflate without the zlib header and checksum, the form a zip
  // entry holds.
  EXPECT_EQ(deflateInit2(&stream, Z_BEST_SPEED, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY), Z_OK);
  std::string zeros(kPiece, '\0');
  std::string buffer(2 * kPiece, '\0');
  auto run = [&](uInt size, int flush) {
    stream.next_in = reinterpret_cast<Bytef*>(zeros.data());
    stream.avail_in = size;
    stream.next_out = reinterpret_cast<Bytef*>(buffer.data());
    stream.avail_out = static_cast<uInt>(buffer.size());
    deflate(&stream, flush);
    return buffer.substr(0, buffer.size() - stream.avail_out);
  };
  // The flush also ends on a byte boundary, which lets the copies be joined as strings.
  const std::string piece = run(static_cast<uInt>(kPiece), Z_FULL_FLUSH);
  const std::string end = run(0, Z_FINISH);
  deflateEnd(&stream);
  std::string out;
  for (uint64_t i = 0; i < count / kPiece; ++i) out += piece;
  return out + end;
}

uint32_t Crc32(std::string_view bytes) {
  return static_cast<uint32_t>(
      crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size())));
}

std::string Sha256Hex(std::string_view bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  EVP_Digest(bytes.data(), bytes.size(), digest, &size, EVP_sha256(), nullptr);
  static const char kHex[] = "0123456789abcdef";
  std::string hex;
  for (unsigned int i = 0; i < size; ++i) {
    hex += kHex[digest[i] >> 4];
    hex += kHex[digest[i] & 15];
  }
  return hex;
}

std::string Upper(std::string text) {
  // The inner cast matters where char is signed: toupper is undefined for negative values other
  // than EOF.
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

std::string ManifestJson(const ManifestFields& fields,
                         const std::map<std::string, std::string>& files) {
  // Made an array explicitly so that an empty file map gives [] and not null.
  nlohmann::ordered_json listed = nlohmann::ordered_json::array();
  for (const auto& [path, content] : files) {
    listed.push_back({{"path", path}, {"sha256", Sha256Hex(content)}, {"size", content.size()}});
  }
  nlohmann::ordered_json manifest = {{"format", fields.format},   {"brand", fields.brand},
                                     {"product", "Kestrane"},     {"edition", fields.edition},
                                     {"version", fields.version}, {"platform", fields.platform},
                                     {"package", fields.package}, {"files", listed}};
  if (!fields.channel.empty()) manifest["channel"] = fields.channel;
  return ToJson(manifest, {.indent = 2}) + "\n";
}

std::map<std::string, std::string> ServerFiles() {
  // The executable is 64 bytes, 7 + 9 + 4 + 44, the length of a 64-bit ELF header. Explicit
  // lengths keep the zero bytes, and the literal is split after 7f because the E would be read as
  // another hex digit.
  return {
      {"INSTALL-SERVER.txt", "Install the server like this.\n"},
      {"kestrane.env.example", "KS_PORT=8080\n"},
      {"Kestrane", std::string("\x7f"
                               "ELF\x02\x01\x01",
                               7) +
                       std::string(9, '\0') + std::string("\x02\x00\x3e\x00", 4) +
                       std::string(44, '\0')},
      {"RELEASE-NOTES.txt", "\n  What is new.  \n"},
      {"docs/guide.txt", "A guide.\n"},
  };
}

void WritePackage(const std::filesystem::path& zip, const PackageSpec& spec,
                  const SigningKey* key) {
  std::map<std::string, std::optional<std::string>> entries(spec.files.begin(), spec.files.end());
  // A key or a given signature brings in the manifest even when with_manifest is false, and a
  // given signature wins over the key.
  if (spec.with_manifest || key != nullptr || spec.signature) {
    const std::string manifest = ManifestJson(spec.manifest, spec.files);
    entries["MANIFEST.json"] = manifest;
    if (spec.signature) {
      entries["MANIFEST.sig"] = *spec.signature;
    } else if (key != nullptr) {
      entries["MANIFEST.sig"] = key->Sign(manifest);
    }
  }
  // Must follow the signing: replacing a listed file here leaves its old digest in the manifest,
  // which makes a package changed after signing.
  for (const auto& [name, content] : spec.after_signing) entries[name] = content;
  std::vector<ZipItem> items;
  const std::string prefix = spec.folder.empty() ? "" : spec.folder + "/";
  if (!prefix.empty()) items.push_back({prefix, "", std::nullopt});
  for (const auto& [name, content] : entries) {
    if (content) items.push_back({prefix + name, *content, std::nullopt});
  }
  // These go in under their own names, without the folder prefix.
  items.insert(items.end(), spec.extra.begin(), spec.extra.end());
  WriteZip(zip, items);
}

}  // namespace ks::release::testing
