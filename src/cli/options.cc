/*
 * Turns a command line into an Invocation, or into an exit code with a message. Flags builds a
 * table that ties each option name to a field of one Options object, so ParseOptions stores values
 * straight into the result. ParseCommandLine alternates between ParseOptions, which eats options
 * up to the next word, and collecting that word, until nothing is left; only then are the words
 * given their places. OptionList prints the same table, so help and parsing share one set of
 * names. A caller must look at exit_code first, since fields may already be set when a later
 * argument fails.
 */
#include "cli/options.h"

#include <absl/strings/str_join.h>

#include <algorithm>
#include <variant>

#include "base/strings.h"
#include "base/text.h"

namespace ks::cli {
namespace {

// One option: its name without dashes, its help and the field it fills. The pointer's type decides
// whether it is a switch or takes text.
struct Flag {
  const char* name;
  std::string help;
  std::variant<bool*, std::string*> target;

  bool IsSwitch() const { return std::holds_alternative<bool*>(target); }
};

// The targets point into `o`, which must stay alive and in place while the table is used.
std::vector<Flag> Flags(Options& o, std::string_view file_stem) {
  return {
      {"no-browser", "desktop: do not open the browser (print the sign-in link instead)",
       &o.no_browser},
      {"no-tray", "desktop: no tray icon; stop with Ctrl+C, Enter opens the browser again",
       &o.no_tray},
      {"config",
       ks::StrCat("server: settings file (default: ", file_stem, ".env beside the program)"),
       &o.config},
      {"yes", "upgrade: do not ask before upgrading", &o.yes},
      {"dry-run", "upgrade: check the package and say what would happen; change nothing",
       &o.dry_run},
      {"force", "upgrade: install the same version again", &o.force},
      {"cert", "manage cert install: the certificate (PEM; may hold the chain)", &o.cert.cert},
      {"key",
       "manage cert install: its private key (PEM; not needed for a certificate answering cert "
       "csr)",
       &o.cert.key},
      {"chain", "manage cert install: the intermediate certificates (PEM)", &o.cert.chain},
      {"pfx", "manage cert install: a PKCS#12 / PFX file instead of --cert and --key", &o.cert.pfx},
      {"password-file",
       "manage cert install: a file holding the PFX's password or the key's passphrase",
       &o.cert.password_file},
      {"names",
       "manage cert: the names people use to reach this server, comma-separated (csr: the names "
       "to request)",
       &o.cert.names},
      {"key-type",
       "manage cert csr: ecdsa-p256 (the default), ecdsa-p384, rsa-2048, rsa-3072 or rsa-4096",
       &o.cert.key_type},
      {"out", "manage cert csr: where to write the request (default: <first name>.csr here)",
       &o.cert.out},
      {"no-restart",
       "manage cert install: do not restart the service (it applies at its next start)",
       &o.cert.no_restart},
      {"prefix", "install: where the program goes (default: the standard place for this system)",
       &o.install.prefix},
      {"app-listen", "install: the app's address, host:port (default 127.0.0.1:8930)",
       &o.install.app_listen},
      {"manager-listen", "install: the Manager's address, host:port (default 127.0.0.1:8931)",
       &o.install.manager_listen},
      {"data-dir", "install: the data folder (default: the standard place for this system)",
       &o.install.data_dir},
      {"remove-data", "uninstall: also remove the data folder and the settings file",
       &o.install.remove_data},
  };
}

// The spellings a switch accepts after "=".
std::optional<bool> ParseSwitch(std::string_view v) {
  // Only these spellings count; "yes" or "on" gives nullopt, which the caller reports as an error.
  for (std::string_view t : {"1", "t", "T", "TRUE", "true", "True"}) {
    if (v == t) return true;
  }
  for (std::string_view f : {"0", "f", "F", "FALSE", "false", "False"}) {
    if (v == f) return false;
  }
  return std::nullopt;
}

enum class Step { kOk, kHelp, kError };

// Parses options from the front of `args` until the first word that is not an option (or
// after "--"). On return `args` holds what is left.
Step ParseOptions(std::vector<Flag>& flags, std::vector<std::string>& args, std::string& problem) {
  while (!args.empty()) {
    const std::string& word = args.front();
    // A lone "-" is an ordinary word, as is an empty argument.
    if (word.size() < 2 || word[0] != '-') return Step::kOk;
    size_t dashes = 1;
    if (word[1] == '-') {
      dashes = 2;
      if (word.size() == 2) {  // "--" ends the options
        // Only the word right after "--" is kept from being read as an option: ParseCommandLine
        // takes it and then parses options again. In "-- -a -yes", "-a" is a word and "-yes" still
        // a switch.
        args.erase(args.begin());
        return Step::kOk;
      }
    }
    std::string name = word.substr(dashes);
    // Refuses "---x" and "-=x", which have no usable name.
    if (name.empty() || name[0] == '-' || name[0] == '=') {
      problem = ks::StrCat("bad flag syntax: ", word);
      return Step::kError;
    }
    // `name` is a copy, so the argument can go now; `word` refers to the removed element and must
    // not be read past this point.
    args.erase(args.begin());
    std::optional<std::string> value;
    if (size_t eq = name.find('='); eq != std::string::npos) {
      // Splits at the first "=", so "-config=a=b" sets "a=b", and "-config=" gives an empty value
      // without taking the next word.
      value = name.substr(eq + 1);
      name.resize(eq);
    }
    auto flag =
        std::find_if(flags.begin(), flags.end(), [&](const Flag& f) { return name == f.name; });
    if (flag == flags.end()) {
      if (name == "help" || name == "h") return Step::kHelp;
      problem = ks::StrCat("flag provided but not defined: -", name);
      return Step::kError;
    }
    if (flag->IsSwitch()) {
      // A switch does not take the next word: in "-yes false", "false" is left as a word.
      bool on = true;
      if (value) {
        auto parsed = ParseSwitch(*value);
        if (!parsed) {
          problem =
              ks::StrCat("invalid boolean value ", Quote(*value), " for -", name, ": parse error");
          return Step::kError;
        }
        on = *parsed;
      }
      *std::get<bool*>(flag->target) = on;
      continue;
    }
    if (!value) {
      if (args.empty()) {
        problem = ks::StrCat("flag needs an argument: -", name);
        return Step::kError;
      }
      // The next argument is taken as it stands, even with a dash: "-config -yes" sets config to
      // "-yes". A repeated option overwrites the earlier value.
      value = args.front();
      args.erase(args.begin());
    }
    *std::get<std::string*>(flag->target) = *value;
  }
  return Step::kOk;
}

}  // namespace

std::string OptionList(std::string_view executable, std::string_view file_stem) {
  Options scratch;
  std::vector<Flag> flags = Flags(scratch, file_stem);
  // The names are C strings; one side has to be a string_view, or the addresses would be compared
  // instead of the letters.
  std::sort(flags.begin(), flags.end(),
            [](const Flag& a, const Flag& b) { return std::string_view(a.name) < b.name; });
  std::string out = ks::StrCat("Usage of ", executable, ":\n");
  for (const Flag& f : flags) {
    ks::StrAppend(&out, "  -", f.name, f.IsSwitch() ? "" : " string", "\n    \t", f.help, "\n");
  }
  return out;
}

ParseOutcome ParseCommandLine(const std::vector<std::string>& args, std::string_view executable,
                              std::string_view file_stem) {
  ParseOutcome outcome;
  Options& options = outcome.invocation.options;
  std::vector<Flag> flags = Flags(options, file_stem);
  std::vector<std::string> left = args;
  std::vector<std::string> words;
  while (true) {
    std::string problem;
    Step step = ParseOptions(flags, left, problem);
    if (step == Step::kHelp) {
      outcome.exit_code = 0;
      outcome.message = OptionList(executable, file_stem);
      return outcome;
    }
    if (step == Step::kError) {
      outcome.exit_code = 2;
      outcome.message = ks::StrCat(problem, "\n", OptionList(executable, file_stem));
      return outcome;
    }
    if (left.empty()) break;
    words.push_back(left.front());
    left.erase(left.begin());
  }

  Invocation& inv = outcome.invocation;
  size_t next = 0;
  inv.command = words.empty() ? "desktop" : words[next++];
  const std::string& c = inv.command;
  if ((c == "service" || c == "restore" || c == "upgrade" || c == "manage") &&
      next < words.size()) {
    inv.second = words[next++];
  }
  // The verb is taken only when it is the last word: "manage cert show extra" leaves "show extra"
  // to be refused as a whole.
  if (c == "manage" && inv.second == "cert" && words.size() - next == 1) {
    options.cert.verb = words[next++];
  }
  std::vector<std::string> remaining(words.begin() + static_cast<std::ptrdiff_t>(next),
                                     words.end());
  if (!remaining.empty()) {
    if (c == "verify" || c == "verify-package") {
      inv.rest = std::move(remaining);
    } else {
      outcome.exit_code = 2;
      outcome.message = ks::StrCat("unexpected ", Quote(absl::StrJoin(remaining, " ")), "\n");
      return outcome;
    }
  }
  // The install flags have their own copy of yes, set after parsing so that the switch counts
  // wherever it stood.
  options.install.yes = options.yes;
  return outcome;
}

}  // namespace ks::cli
