#include "files/readers/xlsx/plain_xml.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ks::files::readers::xlsx {
namespace {

constexpr size_t kReadBytes = 262144;
constexpr std::string_view kXmlNamespace = "http://www.w3.org/XML/1998/namespace";
constexpr std::string_view kXmlnsNamespace = "http://www.w3.org/2000/xmlns/";
// Longest character reference read here, "&#x10FFFF;" and leading zeros.
constexpr size_t kMaxReferenceBytes = 16;
// Attributes of one tag and namespace bindings in scope read here; both are
// looked through one by one, and writers use a few.
constexpr size_t kMaxAttributes = 64;
constexpr size_t kMaxBindings = 64;

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool IsNameStart(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool IsNameChar(char c) { return IsNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.'; }

bool IsXmlChar(char32_t cp) {
  return cp == 0x9 || cp == 0xA || cp == 0xD || (cp >= 0x20 && cp <= 0xD7FF) ||
         (cp >= 0xE000 && cp <= 0xFFFD) || (cp >= 0x10000 && cp <= 0x10FFFF);
}

// Bytes of the well-formed UTF-8 sequence at s[i] (a byte of 0x80 or more)
// when it encodes an XML character, else 0.
size_t Utf8CharLength(std::string_view s, size_t i) {
  const auto lead = static_cast<unsigned char>(s[i]);
  size_t len = 0;
  char32_t cp = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    len = 2;
    cp = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    len = 3;
    cp = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    len = 4;
    cp = lead & 0x07;
  } else {
    return 0;
  }
  if (i + len > s.size()) return 0;
  for (size_t k = 1; k < len; ++k) {
    const auto next = static_cast<unsigned char>(s[i + k]);
    if ((next & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (next & 0x3F);
  }
  constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
  return cp >= kLeast[len] && IsXmlChar(cp) ? len : 0;
}

void AppendUtf8(char32_t cp, std::string& out) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// Reads the reference at raw[i] ('&') into `out`; the bytes it took, or 0
// when it is not a predefined entity or a reference to an XML character.
size_t ReadReference(std::string_view raw, size_t i, std::string& out) {
  const size_t semi = raw.find(';', i);
  if (semi == std::string_view::npos || semi - i > kMaxReferenceBytes) return 0;
  const std::string_view body = raw.substr(i + 1, semi - i - 1);
  static constexpr std::pair<std::string_view, char> kEntities[] = {
      {"lt", '<'}, {"gt", '>'}, {"amp", '&'}, {"quot", '"'}, {"apos", '\''}};
  for (const auto& [name, ch] : kEntities) {
    if (body == name) {
      out += ch;
      return semi - i + 1;
    }
  }
  if (body.size() < 2 || body[0] != '#') return 0;
  const bool hex = body[1] == 'x';
  std::string_view digits = body.substr(hex ? 2 : 1);
  if (digits.empty()) return 0;
  char32_t cp = 0;
  for (char c : digits) {
    int digit = -1;
    if (c >= '0' && c <= '9') {
      digit = c - '0';
    } else if (hex && c >= 'a' && c <= 'f') {
      digit = c - 'a' + 10;
    } else if (hex && c >= 'A' && c <= 'F') {
      digit = c - 'A' + 10;
    }
    if (digit < 0) return 0;
    cp = cp * (hex ? 16 : 10) + static_cast<char32_t>(digit);
    if (cp > 0x10FFFF) return 0;
  }
  if (!IsXmlChar(cp)) return 0;
  AppendUtf8(cp, out);
  return semi - i + 1;
}

// Checks a run of text or an attribute value and decodes its references
// (and, in a value, turns tabs and line feeds into spaces, as XML's value
// normalisation does). `view` is `raw` itself when nothing changed, else
// `out`. False when the run is outside what this reader takes.
bool Decode(std::string_view raw, bool in_value, std::string& out, std::string_view& view) {
  bool copying = false;
  size_t flushed = 0;  // raw[flushed, i) is still to be copied when copying
  size_t i = 0;
  // Copies what came before a change at i.
  auto flush = [&] {
    if (!copying) {
      out.clear();
      copying = true;
    }
    out.append(raw, flushed, i - flushed);
  };
  while (i < raw.size()) {
    const char c = raw[i];
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x80) {
      const size_t n = Utf8CharLength(raw, i);
      if (n == 0) return false;
      i += n;
    } else if (byte >= 0x20 && c != '&' && c != '<' && c != '>') {
      ++i;
    } else if (c == '>') {
      // "]]>" may not stand in text.
      if (!in_value && i >= 2 && raw[i - 1] == ']' && raw[i - 2] == ']') return false;
      ++i;
    } else if (c == '\n' || c == '\t') {
      if (in_value) {
        flush();
        out += ' ';
        flushed = ++i;
      } else {
        ++i;
      }
    } else if (c == '&') {
      flush();
      const size_t taken = ReadReference(raw, i, out);
      if (taken == 0) return false;
      i += taken;
      flushed = i;
    } else {
      return false;  // '<', a carriage return or another control character
    }
  }
  if (copying) {
    out.append(raw, flushed);
    view = out;
  } else {
    view = raw;
  }
  return true;
}

class Scanner {
 public:
  Scanner(ByteSource& src, XmlEvents& events) : src_(src), events_(events) {}

  PlainScan Run() {
    if (!Prolog()) return PlainScan::kGaveUp;
    for (;;) {
      if (pos_ == size_) {
        if (eof_) return root_seen_ && open_.empty() ? PlainScan::kDone : PlainScan::kGaveUp;
        Fill();
        continue;
      }
      const Step step = data_[pos_] == '<' ? Markup() : TextRun();
      switch (step) {
        case Step::kOk:
          break;
        case Step::kMore:
          if (eof_) return PlainScan::kGaveUp;
          Fill();
          break;
        case Step::kGiveUp:
          return PlainScan::kGaveUp;
        case Step::kStop:
          return PlainScan::kStopped;
      }
    }
  }

 private:
  enum class Step { kOk, kMore, kGiveUp, kStop };

  struct Binding {
    std::string prefix;  // empty for the default namespace
    std::string uri;
  };

  // An attribute as written: its qualified name (prefix_len is the length of
  // the prefix, 0 for none) and its value as decoded.
  struct RawAttr {
    std::string_view qname;
    size_t prefix_len;
    std::string_view value;
    size_t value_at;  // offset of a decoded value in values_, or npos
  };

  static bool IsNamespaceDecl(const RawAttr& a) {
    return a.prefix_len == 0 ? a.qname == "xmlns" : a.qname.substr(0, a.prefix_len) == "xmlns";
  }

  std::string_view Data() const { return {data_.get(), size_}; }

  // Drops what was read and appends the next bytes of the stream.
  void Fill() {
    if (pos_ > 0) {
      std::memmove(data_.get(), data_.get() + pos_, size_ - pos_);
      size_ -= pos_;
      pos_ = 0;
    }
    if (capacity_ - size_ < kReadBytes / 2) {
      const size_t capacity = std::max(size_ + kReadBytes, 2 * capacity_);
      auto bigger = std::make_unique_for_overwrite<char[]>(capacity);
      if (size_ > 0) std::memcpy(bigger.get(), data_.get(), size_);
      data_ = std::move(bigger);
      capacity_ = capacity;
    }
    const size_t n = src_.Read(data_.get() + size_, capacity_ - size_);
    size_ += n;
    if (n == 0) eof_ = true;
  }

  // The XML declaration, when there is one: version 1.0, encoding UTF-8.
  bool Prolog() {
    // The declaration is read whole; sources may hand out little at a time.
    while (!eof_ && size_ < kReadBytes / 2) Fill();
    const std::string_view data = Data();
    if (data.substr(0, 5) != "<?xml" || data.size() < 6 || !IsSpace(data[5])) {
      return data.substr(0, 2) != "<?";  // another processing instruction
    }
    const size_t end = data.find("?>");
    if (end == std::string_view::npos) return false;
    std::string_view rest = data.substr(5, end - 5);
    static constexpr std::string_view kNames[] = {"version", "encoding", "standalone"};
    size_t next = 0;
    while (!rest.empty()) {
      const size_t spaces = rest.find_first_not_of(" \t\r\n");
      if (spaces == 0) return false;
      rest.remove_prefix(spaces == std::string_view::npos ? rest.size() : spaces);
      if (rest.empty()) break;
      const size_t eq = rest.find('=');
      if (eq == std::string_view::npos) return false;
      std::string_view name = rest.substr(0, eq);
      name = name.substr(0, name.find_last_not_of(" \t\r\n") + 1);
      rest.remove_prefix(eq + 1);
      rest.remove_prefix(std::min(rest.size(), rest.find_first_not_of(" \t\r\n")));
      if (rest.empty() || (rest[0] != '"' && rest[0] != '\'')) return false;
      const size_t close = rest.find(rest[0], 1);
      if (close == std::string_view::npos) return false;
      const std::string_view value = rest.substr(1, close - 1);
      rest.remove_prefix(close + 1);
      while (next < std::size(kNames) && kNames[next] != name) ++next;
      if (next == std::size(kNames) || (next > 0 && !declared_version_)) return false;
      if (!DeclarationValueOk(next, value)) return false;
      declared_version_ = true;
      ++next;
    }
    if (!declared_version_) return false;
    pos_ = end + 2;
    return true;
  }

  static bool DeclarationValueOk(size_t which, std::string_view value) {
    switch (which) {
      case 0:
        return value == "1.0";
      case 1:
        return value.size() == 5 && (value[0] | 0x20) == 'u' && (value[1] | 0x20) == 't' &&
               (value[2] | 0x20) == 'f' && value[3] == '-' && value[4] == '8';
      default:
        return value == "yes" || value == "no";
    }
  }

  Step TextRun() {
    const std::string_view data = Data();
    size_t end = data.find('<', pos_);
    if (end == std::string_view::npos) {
      if (size_ - pos_ > kMaxPlainItemBytes) return Step::kGiveUp;
      if (!eof_) return Step::kMore;
      end = size_;
    }
    const std::string_view raw = data.substr(pos_, end - pos_);
    if (open_.empty()) {
      // Before or after the root only white space is taken.
      for (char c : raw) {
        if (!IsSpace(c)) return Step::kGiveUp;
      }
      pos_ = end;
      return Step::kOk;
    }
    std::string_view text;
    if (!Decode(raw, false, scratch_, text)) return Step::kGiveUp;
    pos_ = end;
    return events_.Text(text) ? Step::kOk : Step::kStop;
  }

  Step Markup() {
    if (pos_ + 1 >= size_) return Step::kMore;
    const char c = data_[pos_ + 1];
    if (c == '?' || c == '!') return Step::kGiveUp;
    if (c == '/') return EndTag();
    if (open_.empty() && root_seen_) return Step::kGiveUp;  // a second root
    return StartTag();
  }

  // Reads a qualified name at `i`: its end, and the prefix length (0 when
  // there is none).
  Step Name(size_t i, size_t& end, size_t& prefix_len) const {
    if (i >= size_) return Step::kMore;
    if (!IsNameStart(data_[i])) return Step::kGiveUp;
    prefix_len = 0;
    size_t j = i + 1;
    for (;; ++j) {
      if (j >= size_) return Step::kMore;
      const char c = data_[j];
      if (IsNameChar(c)) continue;
      if (c != ':') break;
      if (prefix_len != 0) return Step::kGiveUp;
      prefix_len = j - i;
      if (j + 1 >= size_) return Step::kMore;
      if (!IsNameStart(data_[j + 1])) return Step::kGiveUp;
    }
    if (static_cast<unsigned char>(data_[j]) >= 0x80) return Step::kGiveUp;
    end = j;
    return Step::kOk;
  }

  size_t SkipSpace(size_t i) const {
    while (i < size_ && IsSpace(data_[i])) ++i;
    return i;
  }

  // The namespace of a prefix in scope; nullptr when it is not bound.
  const std::string* Lookup(std::string_view prefix) const {
    if (prefix.empty()) {  // the default, kept with each open element
      const size_t at = open_.empty() ? kNone : open_.back().default_binding;
      return at == kNone ? nullptr : &bindings_[at].uri;
    }
    for (auto it = bindings_.rbegin(); it != bindings_.rend(); ++it) {
      if (it->prefix == prefix) return &it->uri;
    }
    return nullptr;
  }

  // The namespace of a qualified name; false when its prefix is not bound.
  bool Resolve(std::string_view qname, size_t prefix_len, bool is_attr, std::string_view& space,
               std::string_view& local) const {
    local = prefix_len == 0 ? qname : qname.substr(prefix_len + 1);
    if (prefix_len == 0) {
      const std::string* uri = is_attr ? nullptr : Lookup("");
      space = uri == nullptr ? std::string_view() : std::string_view(*uri);
      return true;
    }
    const std::string_view prefix = qname.substr(0, prefix_len);
    if (prefix == "xml") {
      space = kXmlNamespace;
      return true;
    }
    const std::string* uri = Lookup(prefix);
    if (uri == nullptr) return false;
    space = *uri;
    return true;
  }

  Step StartTag() {
    size_t name_end = 0, name_prefix = 0;
    if (Step s = Name(pos_ + 1, name_end, name_prefix); s != Step::kOk) {
      return s == Step::kMore ? TooLong(size_) : s;
    }
    raw_attrs_.clear();
    values_.clear();
    size_t i = name_end;
    bool empty = false;
    for (;;) {
      const size_t after_space = SkipSpace(i);
      if (after_space >= size_) return TooLong(after_space);
      const char c = data_[after_space];
      if (c == '>') {
        i = after_space + 1;
        break;
      }
      if (c == '/') {
        if (after_space + 1 >= size_) return Step::kMore;
        if (data_[after_space + 1] != '>') return Step::kGiveUp;
        i = after_space + 2;
        empty = true;
        break;
      }
      if (after_space == i) return Step::kGiveUp;  // attributes are set apart by space
      RawAttr attr{};
      size_t attr_end = 0;
      if (Step s = Name(after_space, attr_end, attr.prefix_len); s != Step::kOk) {
        return s == Step::kMore ? TooLong(size_) : s;
      }
      attr.qname = Data().substr(after_space, attr_end - after_space);
      size_t j = SkipSpace(attr_end);
      if (j >= size_) return TooLong(j);
      if (data_[j] != '=') return Step::kGiveUp;
      j = SkipSpace(j + 1);
      if (j >= size_) return TooLong(j);
      const char quote = data_[j];
      if (quote != '"' && quote != '\'') return Step::kGiveUp;
      const void* close = std::memchr(data_.get() + j + 1, quote, size_ - j - 1);
      if (close == nullptr) return TooLong(size_);
      const size_t close_at = static_cast<size_t>(static_cast<const char*>(close) - data_.get());
      std::string_view value;
      if (!Decode(Data().substr(j + 1, close_at - j - 1), true, scratch_, value)) {
        return Step::kGiveUp;
      }
      attr.value_at = std::string::npos;
      if (value.data() == scratch_.data()) {
        attr.value_at = values_.size();
        values_ += scratch_;
      }
      attr.value = value;
      if (raw_attrs_.size() == kMaxAttributes) return Step::kGiveUp;
      raw_attrs_.push_back(attr);
      i = close_at + 1;
    }
    if (i - pos_ > kMaxPlainItemBytes) return Step::kGiveUp;
    const std::string_view qname = Data().substr(pos_ + 1, name_end - pos_ - 1);
    if (Step s = Open(qname, name_prefix); s != Step::kOk) return s;
    pos_ = i;
    if (!events_.Start(space_, local_, attrs_)) return Step::kStop;
    if (empty) return Close();
    return Step::kOk;
  }

  // Asks for more bytes, unless the tag has grown too long for this reader.
  Step TooLong(size_t reached) const {
    return reached - pos_ > kMaxPlainItemBytes ? Step::kGiveUp : Step::kMore;
  }

  // Declares the element's namespaces and resolves its names into space_,
  // local_ and attrs_.
  Step Open(std::string_view qname, size_t prefix_len) {
    size_t declared = 0;
    size_t default_binding = open_.empty() ? kNone : open_.back().default_binding;
    for (RawAttr& a : raw_attrs_) {
      // Decoded values were gathered in values_, which may have moved.
      if (a.value_at != std::string::npos) {
        a.value = std::string_view(values_).substr(a.value_at, a.value.size());
      }
      if (!IsNamespaceDecl(a)) continue;
      const std::string_view prefix = a.prefix_len == 0 ? "" : a.qname.substr(6);
      if (a.value.empty() || a.value.size() > XmlDecoder::kMaxNamespaceBytes ||
          prefix.starts_with("xml") || a.value == kXmlNamespace || a.value == kXmlnsNamespace) {
        return Step::kGiveUp;
      }
      if (prefix.empty()) default_binding = bindings_.size();
      bindings_.push_back({std::string(prefix), std::string(a.value)});
      ++declared;
    }
    open_.push_back({std::string(qname), declared, default_binding});
    if (open_.size() > XmlDecoder::kMaxDepth || bindings_.size() > kMaxBindings) {
      return Step::kGiveUp;
    }
    if (!Resolve(qname, prefix_len, false, space_, local_)) return Step::kGiveUp;
    attrs_.clear();
    for (size_t k = 0; k < raw_attrs_.size(); ++k) {
      const RawAttr& a = raw_attrs_[k];
      for (size_t other = 0; other < k; ++other) {
        if (raw_attrs_[other].qname == a.qname) return Step::kGiveUp;
      }
      if (IsNamespaceDecl(a)) continue;
      XmlAttrView view{{}, {}, a.value};
      if (!Resolve(a.qname, a.prefix_len, true, view.space, view.local)) return Step::kGiveUp;
      for (const XmlAttrView& other : attrs_) {
        if (other.space == view.space && other.local == view.local) return Step::kGiveUp;
      }
      attrs_.push_back(view);
    }
    root_seen_ = true;
    return Step::kOk;
  }

  Step EndTag() {
    size_t name_end = 0, prefix_len = 0;
    if (Step s = Name(pos_ + 2, name_end, prefix_len); s != Step::kOk) {
      return s == Step::kMore ? TooLong(size_) : s;
    }
    const size_t close = SkipSpace(name_end);
    if (close >= size_) return TooLong(close);
    if (data_[close] != '>') return Step::kGiveUp;
    const std::string_view qname = Data().substr(pos_ + 2, name_end - pos_ - 2);
    if (open_.empty() || open_.back().qname != qname) return Step::kGiveUp;
    pos_ = close + 1;
    return Close();
  }

  Step Close() {
    bindings_.resize(bindings_.size() - open_.back().declared);
    open_.pop_back();
    return events_.End() ? Step::kOk : Step::kStop;
  }

  static constexpr size_t kNone = static_cast<size_t>(-1);

  struct OpenElement {
    std::string qname;
    size_t declared;         // bindings this element added
    size_t default_binding;  // the default namespace's binding, or kNone
  };

  ByteSource& src_;
  XmlEvents& events_;
  std::unique_ptr<char[]> data_;
  size_t capacity_ = 0;
  size_t size_ = 0;
  size_t pos_ = 0;  // first byte not yet read
  bool eof_ = false;
  bool declared_version_ = false;
  bool root_seen_ = false;
  std::vector<OpenElement> open_;
  std::vector<Binding> bindings_;  // in scope, innermost last
  std::vector<RawAttr> raw_attrs_;
  std::vector<XmlAttrView> attrs_;
  std::string values_;   // decoded attribute values of the tag being read
  std::string scratch_;  // the last decoded run
  std::string_view space_, local_;
};

}  // namespace

PlainScan ScanPlainXml(ByteSource& src, XmlEvents& events) { return Scanner(src, events).Run(); }

}  // namespace ks::files::readers::xlsx
