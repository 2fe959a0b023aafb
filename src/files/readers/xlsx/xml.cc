#include "files/readers/xlsx/xml.h"

#include <expat.h>

#include <cstring>
#include <stdexcept>

#include "absl/strings/match.h"
#include "base/strings.h"
#include "files/readers/xlsx/errors.h"

namespace ks::files::readers::xlsx {
namespace {

constexpr char kNsSep = '\x01';  // cannot occur in a well-formed document
constexpr size_t kChunkBytes = 64 * 1024;

void SplitName(const XML_Char* raw, xmlName& out) {
  const char* sep = std::strrchr(raw, kNsSep);
  if (sep == nullptr) {
    out.space.clear();
    out.local.assign(raw);
  } else {
    out.space.assign(raw, sep - raw);
    out.local.assign(sep + 1);
  }
}

}  // namespace

size_t MemorySource::Read(char* buf, size_t n) {
  size_t take = std::min(n, data_.size());
  std::memcpy(buf, data_.data(), take);
  data_.remove_prefix(take);
  return take;
}

size_t tagLimitReader::Read(char* buf, size_t n) {
  size_t got = r_.Read(buf, n);
  for (size_t i = 0; i < got; ++i) {
    char b = buf[i];
    if (!inTag_) {
      if (b == '<') {
        inTag_ = true;
        first_ = true;
        bang_ = false;
        quote_ = 0;
        tagLen_ = 0;
      }
      continue;
    }
    if (++tagLen_ > kMaxTagBytes) ThrowTooLargeToRead();
    if (first_) {
      first_ = false;
      bang_ = b == '!';
      if (b == '>') inTag_ = false;
    } else if (quote_ == 0) {
      if (b == '>') {
        inTag_ = false;
      } else if ((b == '"' || b == '\'') && !bang_) {
        quote_ = b;
      }
    } else if (b == quote_) {
      quote_ = 0;
    }
  }
  return got;
}

struct xmlDecoder::Impl {
  explicit Impl(ByteSource& s) : src(s) {
    parser = XML_ParserCreateNS("UTF-8", kNsSep);
    if (parser == nullptr) throw std::bad_alloc();
    XML_SetUserData(parser, this);
    XML_SetElementHandler(parser, &OnStart, &OnEnd);
    XML_SetCharacterDataHandler(parser, &OnText);
    XML_SetStartNamespaceDeclHandler(parser, &OnNsDecl);
    XML_SetXmlDeclHandler(parser, &OnXmlDecl);
    XML_SetEntityDeclHandler(parser, &OnEntityDecl);
    XML_SetSkippedEntityHandler(parser, &OnSkippedEntity);
    XML_SetParamEntityParsing(parser, XML_PARAM_ENTITY_PARSING_NEVER);
  }
  ~Impl() { XML_ParserFree(parser); }

  xmlToken& Slot() {
    if (count == tokens.size()) tokens.emplace_back();
    return tokens[count++];
  }

  // Records a failure found inside a callback; tokens queued before it are
  // still delivered.
  void Fail(std::string msg, bool too_large) {
    if (failed) return;
    failed = true;
    fail_too_large = too_large;
    fail_msg = std::move(msg);
    fail_at = count;
    XML_StopParser(parser, XML_FALSE);
  }
  void FailSyntax(std::string_view what) {
    Fail(ks::StrCat("XML syntax error on line ",
                      XML_GetCurrentLineNumber(parser), ": ", what),
         false);
  }

  static void OnStart(void* ud, const XML_Char* name, const XML_Char** atts) {
    auto* d = static_cast<Impl*>(ud);
    if (d->failed) return;
    d->saw_root = true;
    d->ns_stack.push_back(d->pending_ns);
    d->ns_sum += d->pending_ns;
    d->pending_ns = 0;
    if (d->ns_stack.size() > kMaxDepth || d->ns_sum > kMaxNamespaceDecls) {
      d->Fail(std::string(kTooLargeToRead), true);
      return;
    }
    xmlToken& t = d->Slot();
    t.kind = xmlTokenKind::kStart;
    SplitName(name, t.name);
    size_t n = 0;
    while (atts[2 * n] != nullptr) ++n;
    t.attrs.resize(n);
    for (size_t i = 0; i < n; ++i) {
      xmlName an;
      SplitName(atts[2 * i], an);
      t.attrs[i].space = std::move(an.space);
      t.attrs[i].local = std::move(an.local);
      t.attrs[i].value.assign(atts[2 * i + 1]);
    }
    t.text.clear();
  }

  static void OnEnd(void* ud, const XML_Char* name) {
    auto* d = static_cast<Impl*>(ud);
    if (d->failed) return;
    if (!d->ns_stack.empty()) {
      d->ns_sum -= d->ns_stack.back();
      d->ns_stack.pop_back();
    }
    xmlToken& t = d->Slot();
    t.kind = xmlTokenKind::kEnd;
    SplitName(name, t.name);
    t.attrs.clear();
    t.text.clear();
  }

  static void OnText(void* ud, const XML_Char* s, int len) {
    auto* d = static_cast<Impl*>(ud);
    if (d->failed) return;
    if (d->count > 0 && d->tokens[d->count - 1].kind == xmlTokenKind::kCharData) {
      d->tokens[d->count - 1].text.append(s, len);
      return;
    }
    xmlToken& t = d->Slot();
    t.kind = xmlTokenKind::kCharData;
    t.attrs.clear();
    t.text.assign(s, len);
  }

  static void OnNsDecl(void* ud, const XML_Char*, const XML_Char*) {
    static_cast<Impl*>(ud)->pending_ns++;
  }

  static void OnXmlDecl(void* ud, const XML_Char* version,
                        const XML_Char* encoding, int) {
    auto* d = static_cast<Impl*>(ud);
    if (version != nullptr && std::strcmp(version, "1.0") != 0) {
      d->FailSyntax(ks::StrCat("unsupported version \"", version,
                                 "\"; only version 1.0 is supported"));
    } else if (encoding != nullptr &&
               !absl::EqualsIgnoreCase(absl::string_view(encoding), "utf-8")) {
      d->FailSyntax(
          ks::StrCat("encoding \"", encoding, "\" is not supported"));
    }
  }

  static void OnEntityDecl(void* ud, const XML_Char* name, int, const XML_Char*,
                           int, const XML_Char*, const XML_Char*,
                           const XML_Char*, const XML_Char*) {
    static_cast<Impl*>(ud)->FailSyntax(
        ks::StrCat("entity declarations are not allowed (", name, ")"));
  }

  static void OnSkippedEntity(void* ud, const XML_Char* name, int) {
    static_cast<Impl*>(ud)->FailSyntax(
        ks::StrCat("invalid character entity &", name, ";"));
  }

  // Feeds the next chunk of bytes to expat. Returns false at the end.
  bool Feed() {
    count = 0;
    head = 0;
    size_t n = src.Read(buf, sizeof buf);
    bool final = n == 0;
    if (XML_Parse(parser, buf, static_cast<int>(n), final) ==
        XML_STATUS_ERROR) {
      if (!failed) {
        XML_Error code = XML_GetErrorCode(parser);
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
  std::vector<xmlToken> tokens;  // reused between chunks
  size_t count = 0;              // tokens queued from the current chunk
  size_t head = 0;               // next token to deliver
  bool done = false;
  bool saw_root = false;
  bool failed = false;
  bool fail_too_large = false;
  size_t fail_at = 0;
  std::string fail_msg;
  int pending_ns = 0;
  std::vector<int> ns_stack;
  int64_t ns_sum = 0;
  char buf[kChunkBytes];
};

xmlDecoder::xmlDecoder(ByteSource& src) : impl_(std::make_unique<Impl>(src)) {}
xmlDecoder::~xmlDecoder() = default;

const xmlToken* xmlDecoder::Token() {
  Impl& d = *impl_;
  for (;;) {
    size_t limit = d.failed ? d.fail_at : d.count;
    if (d.head < limit) return &d.tokens[d.head++];
    if (d.failed) {
      if (d.fail_too_large) throw ParseError(d.fail_msg);
      throw std::runtime_error(d.fail_msg);
    }
    if (d.done) return nullptr;
    d.Feed();
  }
}

namespace {

const std::string kEmpty;

int64_t ElementCost(const xmlToken& t) {
  int64_t cost = 96;
  for (const xmlAttr& a : t.attrs) {
    cost += 64 + static_cast<int64_t>(a.space.size() + a.local.size() +
                                      a.value.size());
  }
  return cost;
}

void MakeNode(const xmlToken& t, xmlNode& node) {
  node.name = t.name;
  node.attrs = t.attrs;
}

}  // namespace

const std::string& xmlNode::attr(std::string_view local) const {
  const std::string* v = attrOK(local);
  return v == nullptr ? kEmpty : *v;
}

const std::string* xmlNode::attrOK(std::string_view local) const {
  for (const xmlAttr& a : attrs) {
    if (a.space.empty() && a.local == local) return &a.value;
  }
  return nullptr;
}

const std::string& xmlNode::attrNS(std::string_view space,
                                   std::string_view local) const {
  for (const xmlAttr& a : attrs) {
    if (a.space == space && a.local == local) return a.value;
  }
  return kEmpty;
}

xmlNode readSubtree(xmlDecoder& dec, const xmlToken& start, int64_t budget) {
  xmlNode root;
  MakeNode(start, root);
  budget -= ElementCost(start);
  if (budget < 0) ThrowTooLargeToRead();
  int64_t nodes = 1;
  int64_t attrs = static_cast<int64_t>(start.attrs.size());
  std::vector<xmlNode*> stack{&root};
  std::string text;
  for (;;) {
    const xmlToken* t = dec.Token();
    if (t == nullptr) {
      throw std::runtime_error("XML syntax error: unexpected end of stream");
    }
    xmlNode& cur = *stack.back();
    switch (t->kind) {
      case xmlTokenKind::kStart: {
        if (++nodes > kMaxTreeNodes) ThrowTooLargeToRead();
        attrs += static_cast<int64_t>(t->attrs.size());
        if (attrs > kMaxTreeAttrs) ThrowTooLargeToRead();
        if (stack.size() >= kMaxTreeDepth) ThrowTooLargeToRead();
        budget -= ElementCost(*t);
        if (budget < 0) ThrowTooLargeToRead();
        if (cur.children.empty()) cur.text = std::move(text);
        text.clear();
        xmlNode& child = cur.children.emplace_back();
        MakeNode(*t, child);
        stack.push_back(&child);
        break;
      }
      case xmlTokenKind::kEnd:
        if (cur.children.empty()) cur.text = std::move(text);
        text.clear();
        if (stack.size() == 1) return root;
        stack.pop_back();
        break;
      case xmlTokenKind::kCharData:
        if (!cur.children.empty()) break;
        budget -= static_cast<int64_t>(t->text.size());
        if (budget < 0) ThrowTooLargeToRead();
        text += t->text;
        break;
    }
  }
}

xmlNode parseXMLTree(ByteSource& src, int64_t budget) {
  tagLimitReader limited(src);
  xmlDecoder dec(limited);
  for (;;) {
    const xmlToken* t = dec.Token();
    if (t == nullptr) throw std::runtime_error("no element found");
    if (t->kind == xmlTokenKind::kStart) return readSubtree(dec, *t, budget);
  }
}

}  // namespace ks::files::readers::xlsx
