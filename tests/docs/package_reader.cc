/*
 * Takes a written package apart and runs outside checkers over it. Entries reads names and bytes
 * through libzip, then ReadCentralDirectory goes over the raw archive for the method and the
 * stored time, matching entries by position. XmlLint and UnzipTest write their input to a
 * temporary directory and start the tool through Run. Problems are reported as failures of the
 * running test, and the functions still return a value.
 */
#include "docs/package_reader.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <zip.h>

#include <cstdio>
#include <fstream>
#include <memory>

#include "support/temp_dir.h"

namespace ks::docs::testing {
namespace {

// The stream closes on return, so the bytes are on disk before a checker starts.
void WriteFile(const std::filesystem::path& path, const std::string& data) {
  std::ofstream out(path, std::ios::binary);
  out.write(data.data(), static_cast<std::streamsize>(data.size()));
}

// ZIP numbers have the low byte first. The casts to unsigned char keep bytes from 0x80 up from
// being sign-extended into the high bits. The caller makes sure that `at` + 1 is inside the
// string.
uint16_t U16(const std::string& b, size_t at) {
  return static_cast<uint16_t>(static_cast<unsigned char>(b[at]) |
                               (static_cast<unsigned char>(b[at + 1]) << 8));
}

uint32_t U32(const std::string& b, size_t at) {
  return U16(b, at) | (static_cast<uint32_t>(U16(b, at + 2)) << 16);
}

// Method and MS-DOS time of each entry, from the central directory (the archive ends with its
// 22-byte end record: the packages carry no comment).
void ReadCentralDirectory(const std::string& zip, std::vector<Entry>& entries) {
  // A failed ASSERT leaves just this function, which must return void for it; Entries then still
  // returns its list, with zeros for the fields not filled in.
  ASSERT_GE(zip.size(), 22u);
  const size_t end = zip.size() - 22;
  ASSERT_EQ(U32(zip, end), 0x06054b50u) << "no end record";
  // The end record holds the offset of the central directory at byte 16.
  size_t at = U32(zip, end + 16);
  for (Entry& entry : entries) {
    ASSERT_LT(at + 46, zip.size());
    ASSERT_EQ(U32(zip, at), 0x02014b50u);
    entry.method = U16(zip, at + 10);
    entry.dos_time = U16(zip, at + 12);
    entry.dos_date = U16(zip, at + 14);
    // libzip lists entries in directory order, and this comparison proves that the two walks are
    // still in step.
    EXPECT_EQ(zip.substr(at + 46, U16(zip, at + 28)), entry.name);
    // A directory header is 46 fixed bytes followed by name, extra field and comment, each with
    // its own length.
    at += 46 + U16(zip, at + 28) + U16(zip, at + 30) + U16(zip, at + 32);
  }
}

bool HaveCommand(const std::string& name) {
  std::string ignored;
  return Run("command -v " + name, &ignored) == 0;
}

}  // namespace

int Run(const std::string& command, std::string* out) {
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (pipe == nullptr) return -1;
  out->clear();
  char buffer[4096];
  size_t got = 0;
  while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0) out->append(buffer, got);
  // pclose waits for the command and gives its wait status. A command ended by a signal has no
  // exit status and counts as -1.
  const int status = pclose(pipe);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::vector<Entry> Entries(const std::string& zip) {
  std::vector<Entry> entries;
  zip_error_t error;
  zip_error_init(&error);
  // The zero leaves the buffer with the caller: libzip reads straight from `zip`, which must live
  // until the archive is closed.
  zip_source_t* source = zip_source_buffer_create(zip.data(), zip.size(), 0, &error);
  if (source == nullptr) {
    ADD_FAILURE() << "zip source: " << zip_error_strerror(&error);
    return entries;
  }
  zip_t* archive = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error);
  if (archive == nullptr) {
    // A successful open hands the source over to the archive; after a failed one it still has to
    // be freed here.
    zip_source_free(source);
    ADD_FAILURE() << "zip open: " << zip_error_strerror(&error);
    return entries;
  }
  const zip_int64_t count = zip_get_num_entries(archive, 0);
  for (zip_int64_t i = 0; i < count; ++i) {
    const auto index = static_cast<zip_uint64_t>(i);
    zip_stat_t st;
    zip_stat_index(archive, index, 0, &st);
    Entry entry{.name = st.name};
    entry.data.resize(st.size);
    zip_file_t* file = zip_fopen_index(archive, index, 0);
    // A short read counts as a failure too. The entry is added to the list all the same, so that
    // positions keep matching the central directory.
    if (file == nullptr ||
        zip_fread(file, entry.data.data(), st.size) != static_cast<zip_int64_t>(st.size)) {
      ADD_FAILURE() << "zip read " << entry.name;
    }
    if (file != nullptr) zip_fclose(file);
    entries.push_back(std::move(entry));
  }
  // Closes the archive without writing anything and frees the source with it.
  zip_discard(archive);
  ReadCentralDirectory(zip, entries);
  return entries;
}

std::string XmlLint(const std::string& xml) {
  if (!HaveCommand("xmllint")) {
    ADD_FAILURE() << "xmllint is missing (Debian package libxml2-utils)";
    return "xmllint missing";
  }
  ks::testing::TempDir dir;
  WriteFile(dir / "part.xml", xml);
  std::string out;
  const int status = Run("xmllint --noout '" + (dir / "part.xml").string() + "'", &out);
  // Output is returned even on success, so a mere warning also fails a comparison with "". A
  // failure without output gets a text of its own and cannot pass for well-formed.
  return status == 0 ? out : (out.empty() ? "xmllint failed" : out);
}

int UnzipTest(const std::string& zip, std::string* out) {
  if (!HaveCommand("unzip")) {
    ADD_FAILURE() << "unzip is missing (Debian package unzip)";
    return -1;
  }
  ks::testing::TempDir dir;
  WriteFile(dir / "package.zip", zip);
  return Run("unzip -t '" + (dir / "package.zip").string() + "'", out);
}

}  // namespace ks::docs::testing
