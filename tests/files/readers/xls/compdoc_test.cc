/*
 * Checks how a named stream is found and read inside an OLE2 compound document, and which message
 * each kind of damage gives. BuildCfb returns the file bytes together with the places of its
 * tables, so a test can overwrite one field through Put32, DirEntry or SatEntry and leave the rest
 * sound. Locate then opens the bytes, looks up the stream and returns its content or the error
 * text. Sector numbers count from the end of the 512-byte header, so sector n starts at byte 512 +
 * n * 512.
 */
#include "files/readers/xls/compdoc.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "files/readers/xls/xls_builder.h"

namespace ks::files::readers::xls {
namespace {

using testing::BuildCfb;
using testing::Cfb;
using testing::CfbStream;
using testing::Le32;

// Reads the stream at `path` and returns its bytes, or "error: <message>".
std::string Locate(const std::string& file, std::string_view path) {
  // Opening and look-up are both inside the try, so damage is reported alike whichever step meets
  // it.
  try {
    CompDoc doc(file);
    std::optional<LocatedStream> s = doc.LocateNamedStream(path);
    if (!s) return "not found";
    // data() can be the whole file or a copy padded to full sectors, so the stream is only the
    // part given by base and size.
    return std::string(s->data().substr(s->base, s->size));
  } catch (const ReaderError& e) {
    return std::string("error: ") + e.what();
  }
}

// The alphabet does not divide a sector evenly (512 = 19 * 26 + 18), so neighbouring sectors start
// with different letters and sectors joined in the wrong order show up.
std::string Payload(size_t n) {
  std::string s;
  for (size_t i = 0; i < n; ++i) s.push_back(static_cast<char>('a' + i % 26));
  return s;
}

TEST(CompDoc, ReadsStreams) {
  const std::string big = Payload(1500);
  const std::string small = Payload(100);
  // Streams below the last argument go to the short-stream container. With 1024, the 100 bytes go
  // there and the 1500 bytes get sectors of their own.
  Cfb cfb = BuildCfb({{"Workbook", big}, {"Small", small}}, 1024);
  EXPECT_EQ(Locate(cfb.bytes, "Workbook"), big);
  EXPECT_EQ(Locate(cfb.bytes, "WORKBOOK"), big);  // names compare without case
  EXPECT_EQ(Locate(cfb.bytes, "Small"), small);   // from the short-stream container
  EXPECT_EQ(Locate(cfb.bytes, "Book"), "not found");

  // A fragmented stream is gathered into a copy that ends with whole sectors.
  Cfb frag = BuildCfb({{"Workbook", big, true}}, 0);
  CompDoc doc(frag.bytes);
  auto s = doc.LocateNamedStream("Workbook");
  ASSERT_TRUE(s);
  EXPECT_TRUE(s->copied);
  // 1500 bytes take three sectors, 1536 bytes in all, so the last 36 bytes of the copy are not
  // part of the stream.
  EXPECT_EQ(s->data().size(), 3u * 512);
  EXPECT_EQ(std::string(s->data().substr(0, 1500)), big);

  // A consecutive stream is read in place.
  Cfb plain = BuildCfb({{"Workbook", big}}, 0);
  CompDoc doc2(plain.bytes);
  auto in_place = doc2.LocateNamedStream("Workbook");
  ASSERT_TRUE(in_place);
  EXPECT_FALSE(in_place->copied);
  // The view starts at the file's first byte and shares its memory, so the file bytes must outlive
  // the located stream.
  EXPECT_EQ(in_place->data().data(), plain.bytes.data());
}

TEST(CompDoc, Damage) {
  const std::string big = Payload(1500);
  struct Case {
    std::string name;
    std::function<std::string()> file;
    std::string want;
  };
  // Builds a new file for each case, so no damage carries over to the next. The file has five
  // sectors after the header: three for the stream, one for the directory and one for the SAT.
  auto base = [&] { return BuildCfb({{"Workbook", big}}, 0); };
  const std::vector<Case> cases = {
      {"no signature", [] { return std::string(600, 'x'); },
       "error: Not an OLE2 compound document"},
      {"byte order",
       [&] {
         // Bytes 28 and 29 hold the byte order marker.
         Cfb c = base();
         c.bytes[28] = 0;
         c.bytes[29] = 0;
         return c.bytes;
       },
       "error: Expected \"little-endian\" marker, found b'\\x00\\x00'"},
      {"short header", [&] { return base().bytes.substr(0, 300); },
       "error: unpack requires a buffer of 436 bytes"},
      {"512 bytes, no sector",
       [&] {
         // Offset 48 holds the directory's first sector. Sector 0 is named, but the file ends with
         // the header.
         std::string h = base().bytes.substr(0, 512);
         h.replace(48, 4, Le32(0));
         return h;
       },
       "error: array index out of range"},
      {"sector exponent 21 means 512",
       [&] {
         Cfb c = base();
         c.bytes[30] = 21;
         return c.bytes;
       },
       big},
      {"cyclic chain",
       [&] {
         Cfb c = base();
         // The second sector's entry leads back to the first. Visited sectors carry a mark, and
         // finding one again ends the walk.
         c.Put32(c.SatEntry(c.first_sid[0] + 1), c.first_sid[0]);
         return c.bytes;
       },
       "error: Workbook corruption: seen[0] == 7"},
      {"chain one sector too long",
       [&] {
         Cfb c = base();
         // Offset 120 of a directory entry is the stream size. 1024 bytes need two sectors, but
         // the chain has three.
         c.Put32(c.DirEntry(1) + 120, 1024);
         return c.bytes;
       },
       "error: Workbook: size exceeds expected 1024 bytes; corrupt?"},
      {"chain one sector too short",
       [&] {
         Cfb c = base();
         // 2012 bytes need four sectors, one more than the chain has.
         c.Put32(c.DirEntry(1) + 120, 1500 + 512);
         return c.bytes;
       },
       "error: "},
      {"stream larger than the file",
       [&] {
         Cfb c = base();
         c.Put32(c.DirEntry(1) + 120, 1 << 30);
         return c.bytes;
       },
       "error: 'Workbook' stream length (1073741824 bytes) > file data size (2560 bytes)"},
      {"negative first sector",
       [&] {
         Cfb c = base();
         c.Put32(c.DirEntry(1) + 116, -3);
         return c.bytes;
       },
       "error: _locate_stream: start_sid (-3) is -ve"},
      {"partial SAT sector",
       [&] {
         Cfb c = base();
         // The file ends 100 bytes into the SAT sector, and that sector can only be unpacked
         // whole.
         return c.bytes.substr(0, c.sat_offset + 100);
       },
       "error: unpack requires a buffer of 512 bytes"},
      {"SAT entry beyond the table",
       [&] {
         Cfb c = base();
         // A SAT sector holds 512 / 4 = 128 entries, so 9999 lies outside the table.
         c.Put32(c.SatEntry(c.first_sid[0]), 9999);
         return c.bytes;
       },
       "error: array index out of range"},
      {"SAT entry to a free sector",
       [&] {
         Cfb c = base();
         // -1 marks a free sector, where the chain's last entry should hold the end mark -2.
         c.Put32(c.SatEntry(c.first_sid[0] + 2), -1);
         return c.bytes;
       },
       "error: "},
      {"invalid MSAT id",
       [&] {
         Cfb c = base();
         // The header's MSAT starts at offset 76, so this is its second slot.
         c.Put32(76 + 4, -5);
         return c.bytes;
       },
       "error: MSAT: invalid sector id: -5"},
      {"MSAT names a SAT sector twice",
       [&] {
         Cfb c = base();
         // Turns the byte offset of the SAT back into its sector number, 4 here, as the message
         // shows.
         c.Put32(76 + 4, (c.sat_offset - 512) / 512);
         return c.bytes;
       },
       "error: MSAT extension corruption: seen[4] == 2"},
      {"MSAT extension beyond the file",
       [&] {
         Cfb c = base();
         // Offset 68 names the first MSAT extension sector and 72 gives their number.
         c.Put32(68, 900);
         c.Put32(72, 1);
         return c.bytes;
       },
       "error: MSAT extension: accessing sector 900 but only 5 in file"},
      {"circular siblings",
       [&] {
         Cfb c = base();
         // Offset 72 is a sibling link. Entry 1 names itself, so the walk over the siblings would
         // not end without a depth limit.
         c.Put32(c.DirEntry(1) + 72, 1);
         return c.bytes;
       },
       "error: maximum recursion depth exceeded"},
      {"sibling beyond the directory",
       [&] {
         Cfb c = base();
         c.Put32(c.DirEntry(1) + 72, 40);
         return c.bytes;
       },
       "error: list index out of range"},
      {"root of the wrong type",
       [&] {
         Cfb c = base();
         // Offset 66 is the entry type: 5 for the root, 2 for a stream, 1 for a storage.
         c.bytes[c.DirEntry(0) + 66] = 1;
         return c.bytes;
       },
       "error: "},
      {"path ends at a storage",
       [&] {
         Cfb c = base();
         c.bytes[c.DirEntry(1) + 66] = 1;
         return c.bytes;
       },
       "error: Requested component is a 'storage'"},
      {"entry of another type",
       [&] {
         Cfb c = base();
         c.bytes[c.DirEntry(1) + 66] = 3;
         return c.bytes;
       },
       "error: Requested stream is not a 'user stream'"},
  };
  for (const auto& c : cases) EXPECT_EQ(Locate(c.file(), "Workbook"), c.want) << c.name;
}

TEST(CompDoc, ShortStreamDamage) {
  const std::string small = Payload(200);  // four short sectors
  Cfb c = BuildCfb({{"Workbook", small}}, 4096);
  // Offset 60 holds the first sector of the short-sector table. Reading its low byte is enough
  // while the id is below 256.
  const int32_t ssat_first = static_cast<uint8_t>(c.bytes[60]);
  const int64_t ssat_at = 512 + int64_t{ssat_first} * 512;
  std::string loop = c.bytes;
  // The stream uses short sectors 0 to 3, so sending entry 3 to 0 closes a loop.
  loop.replace(ssat_at + 4 * 3, 4, Le32(0));
  EXPECT_EQ(Locate(loop, "Workbook"),
            "error: OLE2 stream 'Workbook (from SSCS)': sector chain loops");
  std::string beyond = c.bytes;
  beyond.replace(ssat_at + 4 * 1, 4, Le32(5000));
  EXPECT_EQ(Locate(beyond, "Workbook"),
            "error: OLE2 stream 'Workbook (from SSCS)': sector allocation table invalid "
            "entry (5000)");
}

TEST(CompDoc, MsatExtension) {
  // More than 109 SAT sectors: the MSAT goes on in extension sectors.
  const std::string big = Payload(110 * 128 * 512);
  // The payload fills 110 * 128 = 14080 sectors. One SAT sector covers 128 of them, so at least
  // 110 are needed, and the header has room for 109.
  Cfb c = BuildCfb({{"Workbook", big}}, 0);
  const int32_t ext = static_cast<uint8_t>(c.bytes[68]) + (static_cast<uint8_t>(c.bytes[69]) << 8) +
                      (static_cast<uint8_t>(c.bytes[70]) << 16);
  ASSERT_GT(ext, 0);
  EXPECT_EQ(Locate(c.bytes, "Workbook"), big);
  // The extension's next-sector link points back at itself.
  const int64_t ext_at = 512 + int64_t{ext} * 512;
  // The last four bytes of an extension sector link to the next one; the 127 entries before them
  // name SAT sectors.
  c.Put32(ext_at + 508, ext);
  EXPECT_EQ(Locate(c.bytes, "Workbook"),
            "error: MSAT corruption: seen[" + std::to_string(ext) + "] == 1");
  c.Put32(ext_at + 508, -7);
  EXPECT_EQ(Locate(c.bytes, "Workbook"), "error: MSAT extension: invalid sector id: -7");
}

TEST(CompDoc, DirectoryEntry250CannotBeMarked) {
  std::vector<CfbStream> streams;
  // The root is entry 0 and these are entries 1 to 249, which makes Workbook entry 250.
  for (int i = 1; i < 250; ++i) streams.push_back({"s" + std::to_string(i), ""});
  streams.push_back({"Workbook", Payload(600)});
  Cfb c = BuildCfb(streams, 0);
  // Sectors are marked with a byte that depends on the entry: entry 1 leaves a 7 in the cyclic
  // case above. At the same distance entry 250 would need 256, over the byte's limit of 255.
  EXPECT_EQ(Locate(c.bytes, "Workbook"), "error: unsigned byte integer is greater than maximum");
}

}  // namespace
}  // namespace ks::files::readers::xls
