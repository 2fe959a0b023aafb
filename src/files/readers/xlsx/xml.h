// File: files/readers/xlsx/xml.h
//
// Bounded XML reading for the parts of a workbook package. Three pieces stack
// on the unpacked bytes of a zip entry:
//
//   TagLimitReader  limits the length of any one tag (1 MiB);
//   XmlDecoder      a strict, namespace-aware XML 1.0 token reader (expat)
//                   that limits nesting depth (64) and namespace declarations
//                   in scope (1,024);
//   ReadSubtree /   build an XmlNode tree from the tokens within a byte
//   ParseXmlTree    budget and limits on nodes, attributes and depth.
//
// Large parts are read as a pushed stream of events instead (XmlEvents, with
// views that live for one call): PumpTokens turns the decoder's tokens into
// events, and ScanPlainXml (plain_xml.h) produces the same events faster for
// the plain XML that spreadsheet writers emit.
//
// Every limit fails with the ParseError kTooLargeToRead. Syntax errors of the
// tokenizer are ks::InvalidArgument errors ("XML syntax error on line N: ...").
// Entity declarations, attribute defaults declared in a document type and
// references to undeclared entities are refused, and namespace URIs are
// limited in length, so neither external entities nor any expansion of a few
// bytes into many can be used against the reader. Only UTF-8 documents of version 1.0 are read.
//
// Nothing here is thread-safe; each reader belongs to one call.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ks::files::readers::xlsx {

// A pull stream of bytes. Read returns the number of bytes placed in `buf`
// (at most `n`), 0 only at the end of the stream; failures throw.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  virtual size_t Read(char* buf, size_t n) = 0;
};

// Limits the length of every tag of the stream it wraps to kMaxTagBytes bytes
// from after its "<" to its ">" (included). Quotes are tracked in ordinary
// tags only; in "<!" tags the first ">" ends the tag.
class TagLimitReader : public ByteSource {
 public:
  static constexpr int64_t kMaxTagBytes = 1048576;

  explicit TagLimitReader(ByteSource& r) : r_(r) {}
  size_t Read(char* buf, size_t n) override;

 private:
  ByteSource& r_;
  bool in_tag_ = false;
  bool bang_ = false;
  char quote_ = 0;
  bool first_ = false;
  int64_t tag_len_ = 0;
};

struct XmlName {
  std::string space;  // namespace URI after resolution, empty for none
  std::string local;
};

struct XmlAttr {
  std::string space;
  std::string local;
  std::string value;
};

enum class XmlTokenKind { kStart, kEnd, kCharData };

// One token. For kStart: name and attrs; kEnd: name; kCharData: text (with
// entities and character references decoded, CDATA delivered as text).
// Comments, processing instructions and declarations are not delivered.
struct XmlToken {
  XmlTokenKind kind = XmlTokenKind::kCharData;
  XmlName name;
  std::vector<XmlAttr> attrs;
  std::string text;
};

// The depth- and namespace-limited token reader.
class XmlDecoder {
 public:
  static constexpr size_t kMaxDepth = 64;
  static constexpr int64_t kMaxNamespaceDecls = 1024;
  // Longest namespace URI a declaration may bind. Every name that uses the
  // declaration carries a copy of the URI, so a long one would let a few
  // bytes of markup unfold into megabytes; real ones are under 100 bytes.
  static constexpr size_t kMaxNamespaceBytes = 1024;

  explicit XmlDecoder(ByteSource& src);
  ~XmlDecoder();
  XmlDecoder(const XmlDecoder&) = delete;
  XmlDecoder& operator=(const XmlDecoder&) = delete;

  // Returns the next token, valid until the next call, or nullptr at the end
  // of a well-formed stream (or of a stream holding no element at all).
  // Throws the tokenizer's syntax error or kTooLargeToRead.
  const XmlToken* Token();

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

// An attribute seen through views valid for one event.
struct XmlAttrView {
  std::string_view space;
  std::string_view local;
  std::string_view value;
};

// The receiver of a pushed token stream. The views live only for the call.
// Each call returns false to stop the reading.
class XmlEvents {
 public:
  virtual ~XmlEvents() = default;
  virtual bool Start(std::string_view space, std::string_view local,
                     std::span<const XmlAttrView> attrs) = 0;
  virtual bool End() = 0;
  // Character data, entities decoded; a run may come in several calls.
  virtual bool Text(std::string_view text) = 0;
};

// Feeds every token `dec` still has to `events`. Returns false when events
// stopped the reading.
bool PumpTokens(XmlDecoder& dec, XmlEvents& events);

// An element read whole.
struct XmlNode {
  XmlName name;
  std::vector<XmlAttr> attrs;
  std::string text;  // character data before the first child element
  std::vector<XmlNode> children;

  // The first attribute of that local name without a namespace, or "".
  const std::string& attr(std::string_view local) const;
  // The first attribute of that namespace and local name, or "".
  const std::string& AttrNS(std::string_view space, std::string_view local) const;
  // The first attribute of that local name without a namespace, or nullptr.
  const std::string* AttrOk(std::string_view local) const;
};

// Tree limits (the byte budget is the caller's).
inline constexpr int64_t kMaxTreeNodes = 1048576;
inline constexpr int64_t kMaxTreeAttrs = 4194304;
inline constexpr size_t kMaxTreeDepth = 64;

// The running counts of one tree being read. Every charge that goes past a
// limit throws the ParseError kTooLargeToRead.
struct TreeBudget {
  int64_t bytes;      // left of the byte budget
  int64_t nodes = 0;  // elements so far, root included
  int64_t attrs = 0;  // attributes so far, root's included

  // The root element: its cost (ElementCost), one node and its attributes.
  void ChargeRoot(int64_t cost, size_t attr_count);
  // An element that would stand at `depth` (the root is at 1).
  void ChargeElement(int64_t cost, size_t attr_count, size_t depth);
  // Character data kept as a node's text.
  void ChargeText(size_t n);
};

// Cost of an element: 96 and the bytes of its namespace plus, per attribute,
// 64 and the bytes of its namespace, local name and value.
int64_t ElementCost(std::string_view space, std::span<const XmlAttrView> attrs);

// Builds the tree of one element from pushed events, charged to the running
// counts of the tree it stands in.
//
// Example:
//   SubtreeBuilder b(budget, depth, space, local, attrs);  // start charged
//   ... b.Start(...); b.Text(...); ... until b.End() returns true
//   XmlNode node = b.Take();
class SubtreeBuilder {
 public:
  // The root of the subtree stands at `depth`; its own charge is the caller's.
  SubtreeBuilder(TreeBudget& budget, size_t depth, std::string_view space, std::string_view local,
                 std::span<const XmlAttrView> attrs);
  void Start(std::string_view space, std::string_view local, std::span<const XmlAttrView> attrs);
  void Text(std::string_view text);
  // True when the subtree's root element ended.
  bool End();
  XmlNode Take() { return std::move(root_); }

 private:
  TreeBudget& budget_;
  const size_t depth_;
  XmlNode root_;
  std::vector<XmlNode*> stack_;
  std::string text_;
};

// Builds the element whose start token (`start`) was just read from `dec`,
// leaving the decoder just after the element's end. `budget` is in bytes: the
// ElementCost of each element plus the bytes of its text.
XmlNode ReadSubtree(XmlDecoder& dec, const XmlToken& start, int64_t budget);

// The same for an element inside a tree being read, at `depth`, charged to
// that tree's running counts (its own start already charged).
XmlNode ReadSubtreeWithin(XmlDecoder& dec, const XmlToken& start, TreeBudget& budget, size_t depth);

// Reads the first element of `src` (through a TagLimitReader and an
// XmlDecoder) as a tree. Throws "no element found" when there is none.
// Nothing after the element's end is read.
XmlNode ParseXmlTree(ByteSource& src, int64_t budget);

// A ByteSource over bytes in memory (the caller keeps them alive).
class MemorySource : public ByteSource {
 public:
  explicit MemorySource(std::string_view data) : data_(data) {}
  size_t Read(char* buf, size_t n) override;

 private:
  std::string_view data_;
};

}  // namespace ks::files::readers::xlsx
