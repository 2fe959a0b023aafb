/*
 * Recognises compound documents by their leading signature and, among those, encrypted workbooks
 * by searching the raw bytes for a UTF-16LE entry name, without walking the container's directory.
 */
#include "files/readers/workbook_problems.h"

#include <string>

namespace ks::files::readers {
namespace {

constexpr std::string_view kCompoundSignature = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";

// A directory entry's name as stored: UTF-16LE.
std::string Utf16Name(std::string_view ascii) {
  std::string out;
  for (char c : ascii) {
    out += c;
    out += '\0';
  }
  return out;
}

}  // namespace

bool IsCompoundDocument(std::string_view data) { return data.starts_with(kCompoundSignature); }

bool IsPasswordProtected(std::string_view data) {
  if (!IsCompoundDocument(data)) return false;
  // Sixteen letters become 32 bytes, each followed by a zero byte.
  static const std::string kPackage = Utf16Name("EncryptedPackage");
  return data.find(kPackage) != std::string_view::npos;
}

}  // namespace ks::files::readers
