/*
 * Turns the bytes of an XML part into tokens, and the tokens into pushed events or a tree of
 * nodes. Work is pulled on demand: Token calls Feed when its queue is empty, Feed hands one chunk
 * to expat, and expat's callbacks queue the tokens that Token then gives out. A failure found in a
 * callback is kept with its place in the queue and thrown by Token only after the tokens before
 * it. Trees are built from the same tokens by SubtreeBuilder, which charges child elements and
 * kept text to a TreeBudget before storing them.
 */
#include "files/readers/xlsx/xml.h"

#include <absl/strings/match.h>
#include <expat.h>

#include <cstring>
#include <stdexcept>

#include "base/errors.h"
#include "base/strings.h"
#include "files/readers/xlsx/errors.h"

namespace ks::files::readers::xlsx {
namespace {

constexpr char kNsSep = '\x01';  // cannot occur in a well-formed document
// Also bounds how many tokens can queue up from one expat call, and must fit the int length that
// XML_Parse takes.
constexpr size_t kChunkBytes = 64 * 1024;

// Splits expat's "uri<sep>local" (or "local") into its two parts.
void SplitName(const XML_Char* raw, std::string& space, std::string& local) {
  // "urn:a\x01row" gives space "urn:a" and local "row"; a name without a namespace has no
  // separator and leaves space empty.
  const char* sep = std::strchr(raw, kNsSep);
  if (sep == nullptr) {
    space.clear();
    local.assign(raw);
  } else {
    space.assign(raw, static_cast<size_t>(sep - raw));
    local.assign(sep + 1);
  }
}

}  // namespace

// Each call drops what it handed out from the front of the view, so 10 bytes read 4 at a time give
// 4, 4, 2 and then 0, the end of the stream.
size_t MemorySource::Read(char* buf, size_t n) {
  size_t take = std::min(n, data_.size());
  std::memcpy(buf, data_.data(), take);
  data_.remove_prefix(take);
  return take;
}

// Passes the bytes through unchanged and counts them on the way. A tag may span several reads, so
// the whole scan state sits in members. The check runs before the chunk is returned, so the parser
// does not see the bytes that cross the limit. For <a b="x>y"> the count is 1 for "a", 5 after the
// opening quote, 9 after the closing one and 10 at the end; the quoted ">" does not end the tag.
size_t TagLimitReader::Read(char* buf, size_t n) {
  const size_t got = r_.Read(buf, n);
  size_t i = 0;
  while (i < got) {
    if (!in_tag_) {
      // Text between tags is not looked at: jump to the next "<".
      const void* lt = std::memchr(buf + i, '<', got - i);
      if (lt == nullptr) break;
      i = static_cast<size_t>(static_cast<const char*>(lt) - buf) + 1;
      in_tag_ = true;
      first_ = true;
      bang_ = false;
      quote_ = 0;
      tag_len_ = 0;
      continue;
    }
    // The first byte decides how the rest is scanned. After "!" quotes are ignored, since the
    // apostrophe in a comment such as <!-- don't --> would otherwise open a value and count the
    // text that follows as part of the tag.
    if (first_) {
      const char b = buf[i++];
      if (++tag_len_ > kMaxTagBytes) ThrowTooLargeToRead();
      first_ = false;
      bang_ = b == '!';
      if (b == '>') in_tag_ = false;
      continue;
    }
    if (quote_ != 0) {
      // Inside a quoted value only its closing quote matters.
      const void* q = std::memchr(buf + i, quote_, got - i);
      // Without a closing quote the rest of the chunk counts and quote_ stays set, so the next
      // Read goes on inside the value.
      const size_t end =
          q == nullptr ? got : static_cast<size_t>(static_cast<const char*>(q) - buf) + 1;
      tag_len_ += static_cast<int64_t>(end - i);
      if (tag_len_ > kMaxTagBytes) ThrowTooLargeToRead();
      if (q != nullptr) quote_ = 0;
      i = end;
      continue;
    }
    size_t j = i;
    while (j < got && buf[j] != '>' && (bang_ || (buf[j] != '"' && buf[j] != '\''))) {
      ++j;
    }
    // The tag goes on in the next chunk: in_tag_ and tag_len_ carry over.
    if (j == got) {
      tag_len_ += static_cast<int64_t>(got - i);
      if (tag_len_ > kMaxTagBytes) ThrowTooLargeToRead();
      break;
    }
    tag_len_ += static_cast<int64_t>(j - i + 1);
    if (tag_len_ > kMaxTagBytes) ThrowTooLargeToRead();
    if (buf[j] == '>') {
      in_tag_ = false;
    } else {
      quote_ = buf[j];
    }
    i = j + 1;
  }
  return got;
}

struct XmlDecoder::Impl {
  explicit Impl(ByteSource& s) : src(s) {
    parser = XML_ParserCreateNS("UTF-8", kNsSep);
    if (parser == nullptr) throw std::bad_alloc();
    // The callbacks get this pointer back, so an Impl must stay at one address; XmlDecoder holds
    // it by unique_ptr.
    XML_SetUserData(parser, this);
    XML_SetElementHandler(parser, &OnStart, &OnEnd);
    XML_SetCharacterDataHandler(parser, &OnText);
    XML_SetStartNamespaceDeclHandler(parser, &OnNsDecl);
    XML_SetXmlDeclHandler(parser, &OnXmlDecl);
    XML_SetEntityDeclHandler(parser, &OnEntityDecl);
    XML_SetSkippedEntityHandler(parser, &OnSkippedEntity);
    XML_SetAttlistDeclHandler(parser, &OnAttlistDecl);
    XML_SetParamEntityParsing(parser, XML_PARAM_ENTITY_PARSING_NEVER);
  }
  ~Impl() { XML_ParserFree(parser); }

  // Hands out the next queue entry, reusing old ones so their strings keep their storage. An entry
  // still holds its former contents, so callers must overwrite or clear the fields their kind
  // uses. Growing the vector moves the tokens, so a reference does not outlast the next Slot call.
  XmlToken& Slot() {
    if (count == tokens.size()) tokens.emplace_back();
    return tokens[count++];
  }

  // Records a failure found inside a callback; tokens queued before it are
  // still delivered.
  void Fail(std::string msg, bool too_large) {
    // The first failure wins. Expat may still make a few callbacks after being stopped, which is
    // also why Start, End and Text return early once failed is set.
    if (failed) return;
    failed = true;
    fail_too_large = too_large;
    fail_msg = std::move(msg);
    fail_at = count;
    XML_StopParser(parser, XML_FALSE);
  }
  void FailSyntax(std::string_view what) {
    Fail(ks::StrCat("XML syntax error on line ", XML_GetCurrentLineNumber(parser), ": ", what),
         false);
  }

  // Exceptions must not cross expat's C frames: the callbacks catch what
  // allocation may throw and stop the parser instead.
  static void OnStart(void* ud, const XML_Char* name, const XML_Char** atts) {
    auto* d = static_cast<Impl*>(ud);
    try {
      d->Start(name, atts);
    } catch (const std::exception& e) {  // must not cross expat's C frames
      d->Fail(e.what(), false);
    }
  }

  void Start(const XML_Char* name, const XML_Char** atts) {
    if (failed) return;
    saw_root = true;
    // Expat reports an element's namespace declarations before its start, so pending_ns now holds
    // this element's own count. With 3 on the root and 2 on a child, ns_sum is 5 inside the child
    // and 3 again after its end.
    ns_stack.push_back(pending_ns);
    ns_sum += pending_ns;
    pending_ns = 0;
    // The element is already on the stack here, so depth 64 passes and 65 fails.
    if (ns_stack.size() > kMaxDepth || ns_sum > kMaxNamespaceDecls) {
      Fail(std::string(kTooLargeToRead), true);
      return;
    }
    XmlToken& t = Slot();
    t.kind = XmlTokenKind::kStart;
    SplitName(name, t.name.space, t.name.local);
    // Names and values alternate in atts up to a null pointer, so n counts pairs.
    size_t n = 0;
    while (atts[2 * n] != nullptr) ++n;
    t.attrs.resize(n);
    for (size_t i = 0; i < n; ++i) {
      SplitName(atts[2 * i], t.attrs[i].space, t.attrs[i].local);
      t.attrs[i].value.assign(atts[2 * i + 1]);
    }
    t.text.clear();
  }

  static void OnEnd(void* ud, const XML_Char* name) {
    auto* d = static_cast<Impl*>(ud);
    try {
      d->End(name);
    } catch (const std::exception& e) {  // must not cross expat's C frames
      d->Fail(e.what(), false);
    }
  }

  void End(const XML_Char* name) {
    if (failed) return;
    // Takes the element's declarations out of scope again, undoing what Start added.
    if (!ns_stack.empty()) {
      ns_sum -= ns_stack.back();
      ns_stack.pop_back();
    }
    XmlToken& t = Slot();
    t.kind = XmlTokenKind::kEnd;
    SplitName(name, t.name.space, t.name.local);
    t.attrs.clear();
    t.text.clear();
  }

  static void OnText(void* ud, const XML_Char* s, int len) {
    auto* d = static_cast<Impl*>(ud);
    try {
      d->Text(s, len);
    } catch (const std::exception& e) {  // must not cross expat's C frames
      d->Fail(e.what(), false);
    }
  }

  void Text(const XML_Char* s, int len) {
    if (failed) return;
    // Expat cuts text at line ends and references, so pieces are joined here. The queue restarts
    // with each chunk, so a run that crosses a chunk boundary still arrives as two tokens and
    // receivers must append.
    if (count > 0 && tokens[count - 1].kind == XmlTokenKind::kCharData) {
      tokens[count - 1].text.append(s, len);
      return;
    }
    XmlToken& t = Slot();
    t.kind = XmlTokenKind::kCharData;
    t.attrs.clear();
    t.text.assign(s, len);
  }

  static void OnNsDecl(void* ud, const XML_Char*, const XML_Char* uri) {
    auto* d = static_cast<Impl*>(ud);
    // Counted for the element whose start comes next. The uri is null when a declaration removes
    // the default namespace (xmlns=""), and that counts too.
    d->pending_ns++;
    if (uri != nullptr && std::strlen(uri) > kMaxNamespaceBytes) {
      d->Fail(std::string(kTooLargeToRead), true);
    }
  }

  static void OnXmlDecl(void* ud, const XML_Char* version, const XML_Char* encoding, int) {
    auto* d = static_cast<Impl*>(ud);
    // A declaration without an encoding is accepted, and "UTF-8" matches in either case; version
    // "1.1" is refused.
    if (version != nullptr && std::strcmp(version, "1.0") != 0) {
      d->FailSyntax(
          ks::StrCat("unsupported version \"", version, "\"; only version 1.0 is supported"));
    } else if (encoding != nullptr &&
               !absl::EqualsIgnoreCase(absl::string_view(encoding), "utf-8")) {
      d->FailSyntax(ks::StrCat("encoding \"", encoding, "\" is not supported"));
    }
  }

  static void OnEntityDecl(void* ud, const XML_Char* name, int, const XML_Char*, int,
                           const XML_Char*, const XML_Char*, const XML_Char*, const XML_Char*) {
    static_cast<Impl*>(ud)->FailSyntax(
        ks::StrCat("entity declarations are not allowed (", name, ")"));
  }

  // A declared default is copied into every element of that name, which
  // would let a short document unfold without bound, as entities would.
  static void OnAttlistDecl(void* ud, const XML_Char* element, const XML_Char* attribute,
                            const XML_Char*, const XML_Char* dflt, int) {
    // No default value means #REQUIRED or #IMPLIED, which adds nothing to the elements.
    if (dflt == nullptr) return;
    static_cast<Impl*>(ud)->FailSyntax(
        ks::StrCat("attribute defaults are not allowed (", element, " ", attribute, ")"));
  }

  static void OnSkippedEntity(void* ud, const XML_Char* name, int) {
    // Expat skips a reference when the entity might be declared in a part of the document type it
    // did not read. Without this handler the reference would silently drop out of the text.
    static_cast<Impl*>(ud)->FailSyntax(ks::StrCat("invalid character entity &", name, ";"));
  }

  // Feeds the next chunk of bytes to expat. Returns false at the end.
  bool Feed() {
    // Restarts the queue, overwriting the tokens of the last chunk; Token therefore calls this
    // only once all of them are delivered.
    count = 0;
    head = 0;
    size_t n = src.Read(buf, sizeof buf);
    // An empty read is still passed to expat as the final piece, which is how it notices elements
    // left open.
    bool final = n == 0;
    if (XML_Parse(parser, buf, static_cast<int>(n), final) == XML_STATUS_ERROR) {
      // When failed is already set, the error is only expat's report of being stopped by Fail, and
      // the recorded message must stay.
      if (!failed) {
        XML_Error code = XML_GetErrorCode(parser);
        // A stream that ends without any element counts as an empty one, not as a syntax error.
        if (code == XML_ERROR_NO_ELEMENTS && !saw_root) {
          done = true;
          return false;
        }
        FailSyntax(XML_ErrorString(code));
      }
      return true;
    }
    if (final) done = true;
    return !final || count > 0;
  }

  ByteSource& src;
  XML_Parser parser = nullptr;
  std::vector<XmlToken> tokens;  // reused between chunks
  size_t count = 0;              // tokens queued from the current chunk
  size_t head = 0;               // next token to deliver
  bool done = false;
  bool saw_root = false;
  bool failed = false;
  bool fail_too_large = false;
  // Number of queued tokens that came before the failure.
  size_t fail_at = 0;
  std::string fail_msg;
  // Declarations reported since the last element start.
  int pending_ns = 0;
  std::vector<int> ns_stack;
  int64_t ns_sum = 0;
  char buf[kChunkBytes];
};

XmlDecoder::XmlDecoder(ByteSource& src) : impl_(std::make_unique<Impl>(src)) {}
XmlDecoder::~XmlDecoder() = default;

const XmlToken* XmlDecoder::Token() {
  Impl& d = *impl_;
  for (;;) {
    // After a failure only the tokens before it are given out. The failure stays set, so each
    // later call throws it again. The loop is needed because a chunk may complete no token, for
    // instance when it lies wholly inside one long tag.
    size_t limit = d.failed ? d.fail_at : d.count;
    if (d.head < limit) return &d.tokens[d.head++];
    if (d.failed) {
      if (d.fail_too_large) throw ParseError(d.fail_msg);
      throw ks::InvalidArgument(d.fail_msg);
    }
    if (d.done) return nullptr;
    d.Feed();
  }
}

namespace {

// The attribute getters return references, so a missing attribute needs a string that outlives the
// call.
const std::string kEmpty;

// The views of a token's attributes, into `out` (whose storage is reused).
std::span<const XmlAttrView> AttrViews(const XmlToken& t, std::vector<XmlAttrView>& out) {
  // The views point into the token's strings, so the span is good only until the next Token call
  // or the next use of `out`.
  out.clear();
  for (const XmlAttr& a : t.attrs) out.push_back({a.space, a.local, a.value});
  return out;
}

XmlNode MakeNode(std::string_view space, std::string_view local,
                 std::span<const XmlAttrView> attrs) {
  // Copies every view, because event views end with the call while the node stays.
  XmlNode node;
  node.name = {std::string(space), std::string(local)};
  node.attrs.reserve(attrs.size());
  for (const XmlAttrView& a : attrs) {
    node.attrs.push_back({std::string(a.space), std::string(a.local), std::string(a.value)});
  }
  return node;
}

}  // namespace

bool PumpTokens(XmlDecoder& dec, XmlEvents& events) {
  std::vector<XmlAttrView> attrs;
  while (const XmlToken* t = dec.Token()) {
    bool more = true;
    switch (t->kind) {
      case XmlTokenKind::kStart:
        more = events.Start(t->name.space, t->name.local, AttrViews(*t, attrs));
        break;
      case XmlTokenKind::kEnd:
        more = events.End();
        break;
      case XmlTokenKind::kCharData:
        more = events.Text(t->text);
        break;
    }
    // The token that made the receiver stop is already consumed; a later read from the decoder
    // starts after it.
    if (!more) return false;
  }
  return true;
}

int64_t ElementCost(std::string_view space, std::span<const XmlAttrView> attrs) {
  // The namespace is a copy of the declared URI, not bytes of the markup.
  int64_t cost = 96 + static_cast<int64_t>(space.size());
  for (const XmlAttrView& a : attrs) {
    // With a 10-byte namespace and one attribute r="A1" the cost is 96 + 10 + 64 + 1 + 2 = 173.
    cost += 64 + static_cast<int64_t>(a.space.size() + a.local.size() + a.value.size());
  }
  return cost;
}

const std::string& XmlNode::attr(std::string_view local) const {
  const std::string* v = AttrOk(local);
  return v == nullptr ? kEmpty : *v;
}

const std::string* XmlNode::AttrOk(std::string_view local) const {
  for (const XmlAttr& a : attrs) {
    // A prefixed attribute does not match: looking for "id" passes over r:id, which AttrNS finds.
    if (a.space.empty() && a.local == local) return &a.value;
  }
  return nullptr;
}

const std::string& XmlNode::AttrNS(std::string_view space, std::string_view local) const {
  for (const XmlAttr& a : attrs) {
    if (a.space == space && a.local == local) return a.value;
  }
  return kEmpty;
}

void TreeBudget::ChargeRoot(int64_t cost, size_t attr_count) {
  // Only the bytes run down from what was left; the node and attribute counts are set afresh, as a
  // root begins a new tree. Spending the budget to exactly 0 is allowed.
  bytes -= cost;
  if (bytes < 0) ThrowTooLargeToRead();
  nodes = 1;
  attrs = static_cast<int64_t>(attr_count);
}

void TreeBudget::ChargeElement(int64_t cost, size_t attr_count, size_t depth) {
  if (++nodes > kMaxTreeNodes) ThrowTooLargeToRead();
  attrs += static_cast<int64_t>(attr_count);
  if (attrs > kMaxTreeAttrs) ThrowTooLargeToRead();
  if (depth > kMaxTreeDepth) ThrowTooLargeToRead();
  bytes -= cost;
  if (bytes < 0) ThrowTooLargeToRead();
}

void TreeBudget::ChargeText(size_t n) {
  bytes -= static_cast<int64_t>(n);
  if (bytes < 0) ThrowTooLargeToRead();
}

SubtreeBuilder::SubtreeBuilder(TreeBudget& budget, size_t depth, std::string_view space,
                               std::string_view local, std::span<const XmlAttrView> attrs)
    : budget_(budget), depth_(depth), root_(MakeNode(space, local, attrs)), stack_{&root_} {}

void SubtreeBuilder::Start(std::string_view space, std::string_view local,
                           std::span<const XmlAttrView> attrs) {
  // The stack holds the open elements, the subtree root included: with the root at depth 1, its
  // child is charged at 1 + 1 = 2.
  budget_.ChargeElement(ElementCost(space, attrs), attrs.size(), depth_ + stack_.size());
  XmlNode& cur = *stack_.back();
  // A node's text is the character data before its first child.
  if (cur.children.empty()) cur.text = std::move(text_);
  text_.clear();
  // Pointers to open elements stay valid although children is a growing vector: a node gets a new
  // child only while it is on top of the stack, so its earlier children, which growth may move,
  // have all been closed.
  stack_.push_back(&cur.children.emplace_back(MakeNode(space, local, attrs)));
}

void SubtreeBuilder::Text(std::string_view text) {
  // Text after the first child is dropped and not charged: <a>x<b/>y</a> keeps "x" for a.
  if (!stack_.back()->children.empty()) return;
  budget_.ChargeText(text.size());
  text_ += text;
}

bool SubtreeBuilder::End() {
  XmlNode& cur = *stack_.back();
  // With children present, the text was already stored when the first one started.
  if (cur.children.empty()) cur.text = std::move(text_);
  text_.clear();
  // The root stays on the stack; the caller should now Take it and send no more events.
  if (stack_.size() == 1) return true;
  stack_.pop_back();
  return false;
}

XmlNode ReadSubtreeWithin(XmlDecoder& dec, const XmlToken& start, TreeBudget& budget,
                          size_t depth) {
  std::vector<XmlAttrView> attrs;
  SubtreeBuilder builder(budget, depth, start.name.space, start.name.local,
                         AttrViews(start, attrs));
  for (;;) {
    const XmlToken* t = dec.Token();
    if (t == nullptr) {
      throw ks::InvalidArgument("XML syntax error: unexpected end of stream");
    }
    switch (t->kind) {
      case XmlTokenKind::kStart:
        builder.Start(t->name.space, t->name.local, AttrViews(*t, attrs));
        break;
      case XmlTokenKind::kEnd:
        if (builder.End()) return builder.Take();
        break;
      case XmlTokenKind::kCharData:
        builder.Text(t->text);
        break;
    }
  }
}

XmlNode ReadSubtree(XmlDecoder& dec, const XmlToken& start, int64_t budget) {
  TreeBudget b{budget};
  std::vector<XmlAttrView> attrs;
  // The builder leaves its root's cost to the caller, so it is charged here, before the subtree is
  // read at depth 1.
  b.ChargeRoot(ElementCost(start.name.space, AttrViews(start, attrs)), start.attrs.size());
  return ReadSubtreeWithin(dec, start, b, 1);
}

XmlNode ParseXmlTree(ByteSource& src, int64_t budget) {
  TagLimitReader limited(src);
  XmlDecoder dec(limited);
  for (;;) {
    const XmlToken* t = dec.Token();
    if (t == nullptr) throw ks::InvalidArgument("no element found");
    // Returns at the root's end, so a syntax error after it goes unreported, even one in the chunk
    // expat has already parsed.
    if (t->kind == XmlTokenKind::kStart) return ReadSubtree(dec, *t, budget);
  }
}

}  // namespace ks::files::readers::xlsx
