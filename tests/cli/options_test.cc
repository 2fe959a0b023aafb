/*
 * Checks how a list of command-line words becomes either an invocation or an exit code with a
 * message. The tests call the parser through one helper that fixes the program names, then read
 * the outcome. An exit code that is set means the program should stop there, so tests of valid
 * input assert that it is absent before they look at the invocation. Tables cover word order and
 * refusals, and separate tests cover the certificate and install options and the option list.
 */
#include "cli/options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ks::cli {
namespace {

// The words start after the program's own name: an empty list means the desktop command.
ParseOutcome P(std::vector<std::string> args) {
  return ParseCommandLine(args, "Kestrane", "kestrane");
}

TEST(ParseCommandLine, WordsAndOptionsInAnyOrder) {
  struct Case {
    std::vector<std::string> args;
    std::string command, second, verb, config;
    std::vector<std::string> rest;
    bool yes;
  };
  // An option that needs a value takes the next word even if it starts with a dash, so "--config
  // -dash.env" sets the config to "-dash.env". A yes/no option takes a value only after "=", so in
  // "-yes upgrade pkg.zip" the word upgrade is still the command. After "--" every word is plain,
  // which lets restore name "-odd-folder". Words for verify and verify-package land in rest, not
  // in second.
  const Case cases[] = {
      {{}, "desktop", "", "", "", {}, false},
      {{"desktop"}, "desktop", "", "", "", {}, false},
      {{"serve", "-config", "a.env"}, "serve", "", "", "a.env", {}, false},
      {{"-config", "a.env", "serve"}, "serve", "", "", "a.env", {}, false},
      {{"--config=a.env", "serve"}, "serve", "", "", "a.env", {}, false},
      {{"serve", "--config", "-dash.env"}, "serve", "", "", "-dash.env", {}, false},
      {{"upgrade", "pkg.zip", "-yes"}, "upgrade", "pkg.zip", "", "", {}, true},
      {{"-yes", "upgrade", "pkg.zip"}, "upgrade", "pkg.zip", "", "", {}, true},
      {{"upgrade", "-yes=false", "pkg.zip"}, "upgrade", "pkg.zip", "", "", {}, false},
      {{"upgrade", "--yes=1", "pkg.zip"}, "upgrade", "pkg.zip", "", "", {}, true},
      {{"manage", "cert", "install", "-cert", "c.pem", "-key", "k.pem"},
       "manage",
       "cert",
       "install",
       "",
       {},
       false},
      {{"manage", "cert"}, "manage", "cert", "", "", {}, false},
      {{"manage"}, "manage", "", "", "", {}, false},
      {{"service", "status"}, "service", "status", "", "", {}, false},
      {{"verify", "a", "b"}, "verify", "", "", "", {"a", "b"}, false},
      {{"verify-package", "-yes", "dir"}, "verify-package", "", "", "", {"dir"}, true},
      {{"--", "serve"}, "serve", "", "", "", {}, false},
      {{"restore", "--", "-odd-folder"}, "restore", "-odd-folder", "", "", {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    ParseOutcome p = P(c.args);
    ASSERT_FALSE(p.exit_code.has_value()) << p.message;
    EXPECT_EQ(p.invocation.command, c.command);
    EXPECT_EQ(p.invocation.second, c.second);
    EXPECT_EQ(p.invocation.options.cert.verb, c.verb);
    EXPECT_EQ(p.invocation.options.config, c.config);
    EXPECT_EQ(p.invocation.rest, c.rest);
    EXPECT_EQ(p.invocation.options.yes, c.yes);
  }
}

// Mixes one and two dashes, and "=" with separate values. The names stay one comma-joined string;
// the parser does not split them.
TEST(ParseCommandLine, GathersCertificateAndInstallOptions) {
  ParseOutcome p = P({"manage", "cert", "csr", "-names=a.example,b.example", "--key-type",
                      "rsa-2048", "-out", "req.csr", "-no-restart", "-password-file", "pw.txt",
                      "-pfx", "x.pfx", "-chain", "chain.pem"});
  ASSERT_FALSE(p.exit_code.has_value()) << p.message;
  // This refers into p, which is assigned again below, so the certificate checks have to come
  // before that.
  const CertFlags& c = p.invocation.options.cert;
  EXPECT_EQ(c.verb, "csr");
  EXPECT_EQ(c.names, "a.example,b.example");
  EXPECT_EQ(c.key_type, "rsa-2048");
  EXPECT_EQ(c.out, "req.csr");
  EXPECT_TRUE(c.no_restart);
  EXPECT_EQ(c.password_file, "pw.txt");
  EXPECT_EQ(c.pfx, "x.pfx");
  EXPECT_EQ(c.chain, "chain.pem");

  p = P({"uninstall", "-yes", "-remove-data", "-prefix", "/opt/k", "-app-listen", ":1",
         "-manager-listen", ":2", "-data-dir", "/srv/k"});
  ASSERT_FALSE(p.exit_code.has_value()) << p.message;
  const InstallFlags& i = p.invocation.options.install;
  // The table above reads -yes from options.yes and this test reads it from install.yes, so the
  // one flag has to reach both places.
  EXPECT_TRUE(i.yes);
  EXPECT_TRUE(i.remove_data);
  EXPECT_EQ(i.prefix, "/opt/k");
  EXPECT_EQ(i.app_listen, ":1");
  EXPECT_EQ(i.manager_listen, ":2");
  EXPECT_EQ(i.data_dir, "/srv/k");
}

TEST(ParseCommandLine, RefusesBadOptionsAndExtraWords) {
  struct Case {
    std::vector<std::string> args;
    int exit_code;
    std::string first_line;
  };
  // Mistakes exit with 2, a request for help with 0. Surplus words are joined by spaces and quoted
  // with escapes, so x"y is shown as "x\"y".
  const Case cases[] = {
      {{"serve", "now"}, 2, "unexpected \"now\""},
      {{"manage", "cert", "a", "b"}, 2, "unexpected \"a b\""},
      {{"version", "x\"y"}, 2, "unexpected \"x\\\"y\""},
      {{"-bogus"}, 2, "flag provided but not defined: -bogus"},
      {{"serve", "-config"}, 2, "flag needs an argument: -config"},
      {{"-yes=maybe"}, 2, "invalid boolean value \"maybe\" for -yes: parse error"},
      {{"---yes"}, 2, "bad flag syntax: ---yes"},
      {{"-=x"}, 2, "bad flag syntax: -=x"},
      {{"-h"}, 0, "Usage of Kestrane:"},
      {{"serve", "--help"}, 0, "Usage of Kestrane:"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    ParseOutcome p = P(c.args);
    ASSERT_TRUE(p.exit_code.has_value());
    EXPECT_EQ(*p.exit_code, c.exit_code);
    // Some messages go on with the option list, so only the first line is compared. Without a
    // newline, find returns npos and substr takes the whole message.
    EXPECT_EQ(p.message.substr(0, p.message.find('\n')), c.first_line);
  }
}

TEST(ParseCommandLine, OptionProblemsShowTheOptionList) {
  ParseOutcome p = P({"-nope"});
  // The leading newline in the searched text shows that the list follows the problem line rather
  // than opening the message, as it does for -h.
  EXPECT_NE(p.message.find("\nUsage of Kestrane:\n"), std::string::npos);
  EXPECT_NE(p.message.find("server: settings file (default: kestrane.env beside the program)"),
            std::string::npos);
  EXPECT_NE(p.message.find("uninstall: also remove the data folder and the settings file"),
            std::string::npos);
}

}  // namespace
}  // namespace ks::cli
