// The unit file: writing it and reading its command line back.
#include "base/strings.h"
#include "base/text.h"
#include "service/systemd.h"

namespace ks::service {
namespace {

bool PlainWordChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
         std::string_view("_./:=+,@-").find(c) != std::string_view::npos;
}

// systemd's specifiers and variables: "%" and "$" stand for themselves only doubled.
void AppendEscapedSpecifier(std::string& out, char c) {
  out.push_back(c);
  if (c == '%' || c == '$') out.push_back(c);
}

}  // namespace

std::string QuoteSystemdWord(std::string_view word) {
  bool plain = !word.empty();
  for (char c : word) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
      throw InvalidArgument(
          StrCat("a service command word cannot hold a control character: ", Quote(word)));
    }
    if (!PlainWordChar(c) && c != '%' && c != '$') plain = false;
  }
  std::string out;
  if (!plain) out.push_back('"');
  for (char c : word) {
    if (!plain && (c == '\\' || c == '"')) out.push_back('\\');
    AppendEscapedSpecifier(out, c);
  }
  if (!plain) out.push_back('"');
  return out;
}

std::vector<std::string> SplitSystemdCommandLine(std::string_view line) {
  std::vector<std::string> words;
  std::string word;
  bool started = false;
  char quote = 0;
  for (size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (quote == 0 && (c == ' ' || c == '\t')) {
      if (started) words.push_back(std::move(word));
      word.clear();
      started = false;
    } else if (quote == 0 && (c == '"' || c == '\'')) {
      quote = c;
      started = true;
    } else if (quote != 0 && c == quote) {
      quote = 0;
    } else if (c == '\\' && i + 1 < line.size()) {
      const char next = line[++i];
      word.push_back(next == 'n' ? '\n' : next == 't' ? '\t' : next);
      started = true;
    } else if ((c == '%' || c == '$') && i + 1 < line.size() && line[i + 1] == c) {
      word.push_back(c);
      ++i;
      started = true;
    } else {
      word.push_back(c);
      started = true;
    }
  }
  if (started) words.push_back(std::move(word));
  return words;
}

std::string UnitText(std::string_view display_name, std::string_view program,
                     std::string_view config) {
  const std::string exec =
      StrCat(QuoteSystemdWord(program), " manage -config ", QuoteSystemdWord(config));
  return StrCat("[Unit]\nDescription=", display_name,
                "\nWants=network-online.target\nAfter=network-online.target\n\n"
                "[Service]\nType=notify\nNotifyAccess=main\nExecStart=",
                exec,
                "\nRestart=on-failure\nRestartSec=5\nTimeoutStopSec=180\n\n"
                "[Install]\nWantedBy=multi-user.target\n");
}

Installed ReadUnit(std::string_view unit_text, std::string_view unit) {
  Installed out{
      .manager = "systemd", .name = std::string(unit), .logs = StrCat("journalctl -u ", unit)};
  std::string_view exec;
  size_t start = 0;
  while (start <= unit_text.size()) {
    size_t end = unit_text.find('\n', start);
    if (end == std::string_view::npos) end = unit_text.size();
    const std::string_view line = TrimSpace(unit_text.substr(start, end - start));
    if (line.starts_with("ExecStart=")) exec = line.substr(10);  // the last one counts
    start = end + 1;
  }
  ReadCommandWords(SplitSystemdCommandLine(exec), out);
  return out;
}

}  // namespace ks::service
