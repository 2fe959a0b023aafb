/*
 * Load builds the document list on first use by passing each embedded file through ParseDocument,
 * which strips comments, reads the marks and calls RenderMarkdown. Its result, either the full
 * list or the caught exception, is shared by the public lookups for the life of the process. All
 * rethrows a stored error, while Get, Versions and Current see an empty list instead.
 * RenderMarkdown also works alone, and it rewrites raw HTML nodes in the parsed tree before it
 * produces any output.
 */
#include "legal/legal.h"

#include <cmark-gfm-core-extensions.h>
#include <cmark-gfm-extension_api.h>
#include <cmark-gfm.h>
#include <re2/re2.h>

#include <cstdlib>
#include <exception>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <vector>

#include "base/embedded.h"
#include "base/errors.h"
#include "base/json.h"
#include "base/strings.h"
#include "base/text.h"

namespace ks::legal {
namespace {

// Trims ASCII white space from both ends.
struct Entry {
  const char* id;
  const char* file;
};
constexpr Entry kDocuments[] = {
    {"eula", "EULA.md"}, {"terms", "TERMS-OF-SERVICE.md"}, {"privacy", "PRIVACY-NOTICE.md"}};

struct ParserDeleter {
  void operator()(cmark_parser* p) const { cmark_parser_free(p); }
};
struct NodeDeleter {
  void operator()(cmark_node* n) const { cmark_node_free(n); }
};
struct FreeDeleter {
  void operator()(char* p) const { std::free(p); }
};
struct IterDeleter {
  void operator()(cmark_iter* i) const { cmark_iter_free(i); }
};

// Turns every piece of raw HTML into plain text, so that it shows escaped instead of being
// passed through. A block of HTML becomes a paragraph of its text.
void EscapeRawHtml(cmark_node* root) {
  // Nodes are collected first and replaced after the iterator is gone, because freeing a node
  // during the walk could leave the iterator pointing at freed memory.
  std::vector<cmark_node*> raw;
  {
    std::unique_ptr<cmark_iter, IterDeleter> it(cmark_iter_new(root));
    while (cmark_iter_next(it.get()) != CMARK_EVENT_DONE) {
      cmark_node* node = cmark_iter_get_node(it.get());
      cmark_node_type type = cmark_node_get_type(node);
      if (type == CMARK_NODE_HTML_INLINE || type == CMARK_NODE_HTML_BLOCK) raw.push_back(node);
    }
  }
  // The iterator visits a node on entry and on exit only for containers; raw HTML nodes are
  // leaves, so each appears once.
  for (cmark_node* node : raw) {
    const char* literal = cmark_node_get_literal(node);
    std::string text = literal == nullptr ? "" : literal;
    cmark_node* replacement = nullptr;
    cmark_node* text_node = cmark_node_new(CMARK_NODE_TEXT);
    // A block node needs a block in its place, so the text goes inside a paragraph; an inline node
    // is replaced by the bare text node.
    if (cmark_node_get_type(node) == CMARK_NODE_HTML_BLOCK) {
      while (!text.empty() && text.back() == '\n') text.pop_back();
      replacement = cmark_node_new(CMARK_NODE_PARAGRAPH);
      cmark_node_append_child(replacement, text_node);
    } else {
      replacement = text_node;
    }
    cmark_node_set_literal(text_node, text.c_str());
    cmark_node_replace(node, replacement);
    cmark_node_free(node);
  }
}

// Copies the stretches between comments: "a<!--x-->b" gives "ab". The search for the end starts
// after the four opening characters, so "<!-->" does not close itself.
std::string StripComments(std::string_view text) {
  std::string out;
  size_t pos = 0;
  while (true) {
    size_t open = text.find("<!--", pos);
    if (open == std::string_view::npos) break;
    size_t close = text.find("-->", open + 4);
    if (close == std::string_view::npos) break;  // an unclosed comment stays as text
    out.append(text.substr(pos, open - pos));
    pos = close + 3;
  }
  out.append(text.substr(pos));
  return out;
}

struct Loaded {
  std::vector<Doc> docs;
  std::exception_ptr error;
};

const Loaded& Load() {
  // The object is never deleted, so references into it stay valid until the process ends. A
  // function-local static is initialised once even when several threads arrive together.
  static const Loaded* loaded = [] {
    auto* out = new Loaded;
    try {
      std::vector<Doc> docs;
      for (const Entry& e : kDocuments) {
        auto bytes = Embedded(ks::StrCat("legal/", e.file));
        if (!bytes) throw NotFound(ks::StrCat(e.file, ": not built into this program"));
        try {
          docs.push_back(ParseDocument(e.id, *bytes));
        } catch (const std::exception& err) {
          // Names the document; any parse failure means it is damaged.
          throw InvalidArgument(ks::StrCat(e.file, ": ", err.what()));
        }
      }
      // Published only after every document has parsed, so a failure on the third leaves docs
      // empty instead of holding two.
      out->docs = std::move(docs);
    } catch (...) {  // kept and rethrown to each caller, from a static initialiser
      // An exception leaving the initialiser would make the next call run it again; storing it
      // makes the first failure final.
      out->error = std::current_exception();
    }
    return out;
  }();
  return *loaded;
}

}  // namespace

std::string Doc::ToJson() const {
  nlohmann::ordered_json out;
  out["id"] = id;
  out["title"] = title;
  out["version"] = version;
  out["effective"] = effective;
  out["html"] = html;
  return ks::ToJson(out);
}

std::string RenderMarkdown(std::string_view markdown) {
  static std::once_flag registered;
  std::call_once(registered, [] { cmark_gfm_core_extensions_ensure_registered(); });
  // Hard breaks: a single line break inside a paragraph stays a line break. Raw HTML is
  // turned into text before rendering; without CMARK_OPT_UNSAFE dangerous link schemes are
  // dropped as well.
  const int options = CMARK_OPT_HARDBREAKS;
  std::unique_ptr<cmark_parser, ParserDeleter> parser(cmark_parser_new(options));
  if (!parser) throw Unavailable("markdown: cannot make a parser");
  for (const char* name : {"table", "strikethrough"}) {
    cmark_syntax_extension* ext = cmark_find_syntax_extension(name);
    if (ext == nullptr || cmark_parser_attach_syntax_extension(parser.get(), ext) == 0) {
      throw Unavailable(ks::StrCat("markdown: the ", name, " extension is missing"));
    }
  }
  cmark_parser_feed(parser.get(), markdown.data(), markdown.size());
  std::unique_ptr<cmark_node, NodeDeleter> doc(cmark_parser_finish(parser.get()));
  if (!doc) throw Unavailable("markdown: the document could not be parsed");
  EscapeRawHtml(doc.get());
  // The extension list belongs to the parser, so the parser must still be alive while rendering.
  std::unique_ptr<char, FreeDeleter> html(
      cmark_render_html(doc.get(), options, cmark_parser_get_syntax_extensions(parser.get())));
  if (!html) throw Unavailable("markdown: the document could not be rendered");
  return std::string(html.get());
}

Doc ParseDocument(std::string_view id, std::string_view bytes) {
  static const RE2 kVersionMark(R"(\*\*Version (\d+(?:\.\d+)*)\*\*)");
  static const RE2 kEffectiveMark(R"(Effective: (\d{4}-\d{2}-\d{2}))");
  std::string text = StripComments(bytes);
  Doc d;
  d.id = std::string(id);
  size_t pos = 0;
  while (pos <= text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    std::string_view line(text.data() + pos, end - pos);
    // Only a level-one heading matches: "## Scope" has no space after its first "#". The line
    // stays in the text, so the title also appears in the HTML.
    if (line.starts_with("# ")) {
      d.title = std::string(TrimAsciiSpace(line.substr(2)));
      break;
    }
    pos = end + 1;
  }
  // A mark that is not found leaves its field empty; "**Version 1.2**" yields "1.2". Comments are
  // already stripped, so a mark inside one does not count.
  RE2::PartialMatch(text, kVersionMark, &d.version);
  RE2::PartialMatch(text, kEffectiveMark, &d.effective);
  if (d.title.empty() || d.version.empty()) {
    throw InvalidArgument("no title or no **Version x.y** line");
  }
  d.html = RenderMarkdown(text);
  return d;
}

const std::vector<Doc>& All() {
  const Loaded& l = Load();
  if (l.error) std::rethrow_exception(l.error);
  return l.docs;
}

bool Get(std::string_view id, Doc& out) {
  for (const Doc& d : Load().docs) {
    if (d.id == id) {
      out = d;
      return true;
    }
  }
  out = Doc{};
  return false;
}

std::map<std::string, std::string> Versions() {
  std::map<std::string, std::string> out;
  for (const Doc& d : Load().docs) out[d.id] = d.version;
  return out;
}

bool Current(const std::map<std::string, std::string>& accepted) {
  auto versions = Versions();
  // Without this check a failed load would skip the loop and return true.
  if (versions.empty()) return false;
  for (const auto& [id, version] : versions) {
    auto it = accepted.find(id);
    // A missing id compares as an empty string, which differs from every loaded version because
    // ParseDocument refuses an empty one.
    if ((it == accepted.end() ? std::string() : it->second) != version) return false;
  }
  return true;
}

}  // namespace ks::legal
