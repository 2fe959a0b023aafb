// File: legal/legal.h
//
// The three legal documents the program carries (end-user licence agreement, terms of
// service, privacy notice) as embedded Markdown under "legal/". Each document's title,
// version and effective date are read from its opening lines and the whole text is rendered
// to HTML (CommonMark with GitHub tables and strikethrough, hard line breaks, raw HTML left
// out). The documents load once, on the first call of any operation here, and are read-only
// afterwards; a loading error is kept too, and then no acceptance counts as current.
//
// Thread safety: every operation may be called from any thread.
//
// Example:
//   if (!ks::legal::Current(accepted_versions)) { /* ask the user to accept again */ }

#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace ks::legal {

struct Doc {
  std::string id;
  std::string title;
  std::string version;
  std::string effective;  // YYYY-MM-DD; empty when the document has no "Effective:" mark
  std::string html;

  // {"id", "title", "version", "effective", "html"}.
  std::string ToJson() const;
};

// The documents in their fixed order ("eula", "terms", "privacy"). Throws the loading error
// ("<file>: <problem>") when they could not be loaded.
const std::vector<Doc>& All();

// The document with exactly this id; false when there is none or loading failed.
bool Get(std::string_view id, Doc& out);

// Each document's id and version; empty when loading failed.
std::map<std::string, std::string> Versions();

// Whether `accepted` holds, for every document, exactly its current version. Keys naming
// no document do not matter. False when loading failed.
bool Current(const std::map<std::string, std::string>& accepted);

// Reads one document file: strips HTML comments, takes the title, version and date and
// renders the HTML. Throws ks::InvalidArgument "no title or no **Version x.y** line".
Doc ParseDocument(std::string_view id, std::string_view bytes);

// Renders Markdown to HTML with the documents' renderer settings.
std::string RenderMarkdown(std::string_view markdown);

}  // namespace ks::legal
