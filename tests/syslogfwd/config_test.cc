/*
 * Pins down which syslog settings are refused and with what text, and how a message is built from
 * the settings that pass. A bad setting surfaces as an InvalidArgument, which CheckError turns
 * into text so that a table of cases can compare it. The message tests format at the fixed instant
 * kAt and use Header to split the header from the text behind it. Text that is too long has to end
 * in a visible marker, never inside a character, and JSON has to stay parseable after the cut. The
 * last test ties FitText, which shortens a message before it is queued, to Format, which may cut
 * it again.
 */
#include "syslogfwd/config.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "base/errors.h"
#include "support/temp_dir.h"
#include "syslogfwd/collector.h"

namespace ks::syslogfwd {
namespace {

// An empty result means that Check passed. InvalidArgument is the one type caught, so a setting
// refused with another exception type fails the test instead of being compared.
std::string CheckError(const Config& cfg) {
  try {
    cfg.Check();
  } catch (const InvalidArgument& e) {
    return e.what();
  }
  return "";
}

// The certificate and key are real files because some cases get past the plain string checks and
// are judged by file content. The self-signed certificate also serves as its own root in the CA
// cases.
TEST(Check, RefusesEachBadSetting) {
  ks::testing::TempDir tmp;
  const std::string cert = (tmp / "c.pem").string();
  const std::string key = (tmp / "k.pem").string();
  testing::MakeSelfSigned(cert, key);
  const std::string empty = (tmp / "empty.pem").string();
  // Despite its name the file has text in it. It can be opened and read, so the case reaches the
  // complaint about a missing PEM block and not one about opening the file.
  std::ofstream(empty) << "nothing here\n";

  struct Case {
    Config cfg;
    std::string want;  // empty: passes
  };
  const std::vector<Case> cases = {
      {{}, ""},
      {{.addr = "siem:6514"}, ""},
      {{.addr = "[::1]:6514", .transport = "tcp"}, ""},
      {{.addr = ":514", .transport = "udp"}, ""},  // empty host is not refused here
      {{.addr = "siem"},
       "KS_SYSLOG_ADDR=\"siem\" must be host:port (for example siem.example.org:6514)"},
      {{.addr = "::1:514"},
       "KS_SYSLOG_ADDR=\"::1:514\" must be host:port (for example siem.example.org:6514)"},
      {{.addr = "siem:6514", .transport = "TLS"},
       "KS_SYSLOG_TRANSPORT=\"TLS\": one of tls, tcp, udp"},
      {{.addr = "siem:6514", .facility = "kern"},
       "KS_SYSLOG_FACILITY=\"kern\": one of local0, local1, local2, local3, local4, local5, "
       "local6, "
       "local7, user, daemon, auth, authpriv"},
      {{.addr = "siem:6514", .level = "debug"},
       "KS_SYSLOG_LEVEL=\"debug\": one of info, warn, error"},
      {{.addr = "siem:6514", .cert_file = cert},
       "KS_SYSLOG_CERT and KS_SYSLOG_KEY must be set together"},
      {{.addr = "siem:514", .transport = "tcp", .ca_file = cert},
       "KS_SYSLOG_CA, KS_SYSLOG_CERT and KS_SYSLOG_KEY are for KS_SYSLOG_TRANSPORT=tls"},
      {{.addr = "siem:6514", .ca_file = empty},
       "KS_SYSLOG_CA: " + empty + " has no PEM certificate"},
      {{.addr = "siem:6514", .ca_file = cert, .cert_file = cert, .key_file = key}, ""},
      {{.addr = "siem:6514", .cert_file = key, .key_file = key},
       "KS_SYSLOG_CERT and KS_SYSLOG_KEY: "},
  };
  for (const auto& c : cases) {
    const std::string got = CheckError(c.cfg);
    // A wanted text that ends in a space is a prefix: what follows it is not spelled out here. The
    // empty test has to come first, since back() on an empty string is undefined.
    if (c.want.empty() || c.want.back() != ' ') {
      EXPECT_EQ(got, c.want) << c.cfg.addr;
    } else {
      EXPECT_TRUE(got.starts_with(c.want)) << got;
    }
  }
  // A missing file must be reported as InvalidArgument naming the setting, as CheckError would let
  // any other type through. The rest of the text is left open.
  EXPECT_TRUE(CheckError({.addr = "siem:6514", .ca_file = (tmp / "missing.pem").string()})
                  .starts_with("KS_SYSLOG_CA: "));
}

TEST(Config, SmallOperations) {
  EXPECT_FALSE(Config{}.On());
  EXPECT_EQ(Config{}.EffectiveTransport(), "tls");
  EXPECT_EQ(Config{.transport = "udp"}.max(), 8192u);
  EXPECT_EQ(Config{.transport = "tcp"}.max(), 65536u);
  EXPECT_EQ(Config{.level = "warn"}.SlogLevel(), slog::Level::kWarn);
  EXPECT_EQ(Config{.level = "error"}.SlogLevel(), slog::Level::kError);
  // Level names are matched by exact case. "ERROR" is not "error", so it falls back to info and
  // does not raise the threshold.
  EXPECT_EQ(Config{.level = "ERROR"}.SlogLevel(), slog::Level::kInfo);
  EXPECT_EQ(Config{.addr = "a:1"}, Config{.addr = "a:1"});
  // The parentheses are needed: braces do not shield a comma from the preprocessor, which would
  // otherwise split the second Config into two macro arguments.
  EXPECT_NE(Config{.addr = "a:1"}, (Config{.addr = "a:1", .app = "x"}));
}

std::string Repeat(const std::string& s, int n) {
  std::string out;
  for (int k = 0; k < n; ++k) out += s;
  return out;
}

// The 789 nanoseconds lie below the six digits that are printed. Timestamp must cut them off and
// give .123456; rounding would give .123457.
const absl::Time kAt = absl::FromUnixMicros(1767225600123456) + absl::Nanoseconds(789);

// Splits at the first " - ", which is the empty structured data just before the text; the 3 keeps
// that separator in the header. It needs a non-empty host and app name, because an empty one is
// written as "-" and would match too early.
std::string Header(const std::string& message) {
  return message.substr(0, message.find(" - ") + 3);
}

TEST(Format, HeaderFields) {
  const Config cfg{.app = "kestrane", .hostname = "host-1"};
  const std::string m = cfg.Format(kAt, Severity::kInfo, "log", "{\"a\":1}\r\n\n", 65536);
  const std::string pid = std::to_string(::getpid());
  // The number in front is facility times 8 plus severity: local0 is 16 and info is 6, so 16 * 8 +
  // 6 = 134. The line ends after the JSON are gone. The expected time comes from the same
  // Timestamp call, so the check does not depend on the default time zone.
  EXPECT_EQ(m, "<134>1 " + Timestamp(kAt) + " host-1 kestrane " + pid + " log - {\"a\":1}");
  EXPECT_EQ(Timestamp(kAt, absl::UTCTimeZone()), "2026-01-01T00:00:00.123456Z");
  // Three hours west of UTC the same instant falls on the day before, so the date has to be worked
  // out in the zone as well as the hour.
  EXPECT_EQ(Timestamp(kAt, absl::FixedTimeZone(-3 * 3600)), "2025-12-31T21:00:00.123456-03:00");
  // auth is 4 and error is 3, giving 4 * 8 + 3 = 35.
  EXPECT_EQ((Config{.facility = "auth"}.Format(kAt, Severity::kError, "x", "", 100)).substr(0, 5),
            "<35>1");
  EXPECT_EQ((Config{}.Format(kAt, Severity::kNotice, "x", "", 100)).substr(0, 6), "<133>1");
}

TEST(Format, FieldsKeepPrintableAscii) {
  // Both bytes of the accented letter and the spaces are dropped. Nothing is left, and "-" stands
  // in so that the header keeps its number of fields.
  EXPECT_EQ(Field("  \xC3\xA9 ", 255), "-");
  // Spaces and tabs are removed, not replaced, since a space inside a field would shift all the
  // fields after it.
  EXPECT_EQ(Field("a b\tc", 255), "abc");
  EXPECT_EQ(Field(std::string(60, 'x'), 48), std::string(48, 'x'));
  const Config cfg{.app = "", .hostname = "  "};
  // Host, app and message id are all empty after filtering, so the dashes are, in order, host,
  // app, then after the process id the message id and the structured data.
  EXPECT_NE(cfg.Format(kAt, Severity::kInfo, "", "m", 1000)
                .find(" - - " + std::to_string(::getpid()) + " - - m"),
            std::string::npos);
}

TEST(Format, LongPlainTextIsCutToTheLargestSize) {
  const Config cfg{.transport = "tcp", .app = "k", .hostname = "h"};
  const std::string m = cfg.Format(kAt, Severity::kInfo, "log", std::string(70000, 'a'), cfg.max());
  // One-byte characters let the cut use the room to the last byte. The marker is part of the size:
  // three bytes for the ellipsis and five for "[cut]".
  EXPECT_EQ(m.size(), 65536u);
  EXPECT_TRUE(m.ends_with("a\xE2\x80\xA6[cut]"));
  // The length prefix counts the message alone and comes on top of the largest size. Over udp
  // there is no prefix, because a datagram already marks its own end.
  EXPECT_TRUE(cfg.frame(m).starts_with("65536 <134>1 "));
  EXPECT_EQ(Config{.transport = "udp"}.frame("abc"), "abc");
}

TEST(Format, CutNeverSplitsACharacter) {
  const Config cfg{.app = "k", .hostname = "h"};
  const std::string text(20000, 'x');
  std::string wide;
  for (int n = 0; n < 10000; ++n) wide += "\xE2\x82\xAC";  // the euro sign, three bytes
  const std::string m = cfg.Format(kAt, Severity::kInfo, "log", wide, 1001);
  EXPECT_LE(m.size(), 1001u);
  const std::string body = m.substr(Header(m).size());
  EXPECT_TRUE(body.ends_with("\xE2\x82\xAC\xE2\x80\xA6[cut]"));
  // Without the 8-byte marker the body must be whole three-byte characters. Up to two bytes of
  // room may stay unused for that, hence the upper bound on the size and not an exact value.
  EXPECT_EQ((body.size() - 8) % 3, 0u);
}

TEST(Format, CutKeepsJsonValid) {
  const Config cfg{.transport = "udp", .app = "k", .hostname = "h"};
  nlohmann::ordered_json line = {{"time", "2026-01-01T00:00:00Z"},
                                 {"level", "INFO"},
                                 {"msg", Repeat("\xC3\xA9\"", 3000)},
                                 {"detail", std::string(5000, 'd')},
                                 {"n", 1}};
  const std::string m = cfg.Format(kAt, Severity::kInfo, "log", line.dump(), cfg.max());
  EXPECT_LE(m.size(), 8192u);
  // The lower bound keeps the cut from being wasteful: at most 11 bytes of the 8192 may stay
  // unused.
  EXPECT_GT(m.size(), 8180u);
  const nlohmann::json j = nlohmann::json::parse(m.substr(Header(m).size()));
  EXPECT_EQ(j["level"], "INFO");
  EXPECT_EQ(j["n"], 1);
  EXPECT_TRUE(j["msg"].get<std::string>().ends_with("\xE2\x80\xA6[cut]"));

  // Many strings of the same size: several are cut, the JSON stays whole.
  nlohmann::json many = nlohmann::json::array();
  // With quotes and commas this is 400 * 43 + 1 = 17201 bytes, so shortening one string cannot be
  // enough. Cutting must go on across the strings while the array keeps its 400 elements.
  for (int n = 0; n < 400; ++n) many.push_back(std::string(40, 'a' + n % 26));
  const std::string m2 = cfg.Format(kAt, Severity::kInfo, "log", many.dump(), cfg.max());
  EXPECT_LE(m2.size(), 8192u);
  const nlohmann::json j2 = nlohmann::json::parse(m2.substr(Header(m2).size()));
  EXPECT_EQ(j2.size(), 400u);
}

TEST(Format, HeaderLongerThanTheRoomGivesTheMarkerAlone) {
  const Config cfg{.app = "k", .hostname = std::string(200, 'h')};
  // The long host name leaves no room for even four bytes of text. The marker is still written, so
  // a reader can tell that something was lost.
  const std::string m = cfg.Format(kAt, Severity::kInfo, "log", "text", 100);
  EXPECT_TRUE(m.ends_with(" - \xE2\x80\xA6[cut]"));
}

// The forwarder keeps only what can be sent: a queued message is shortened to
// the largest size at once, and formatting it later gives the same message
// as formatting the original would.
TEST(FitText, ShortensOnceForTheQueue) {
  const Config cfg{.transport = "tcp", .app = "k", .hostname = "h"};
  nlohmann::ordered_json line = {{"level", "INFO"}, {"msg", std::string(1 << 20, 'm')}, {"n", 1}};
  for (const std::string& text : {line.dump() + "\n", std::string(1 << 20, 'p')}) {
    // FitText is given no header, so Format may have to cut the kept text once more to make room
    // for one. The comparison below shows that a second cut leaves no trace, such as a doubled
    // marker.
    const std::string kept = FitText(text, cfg.max());
    EXPECT_LE(kept.size(), cfg.max());
    EXPECT_EQ(cfg.Format(kAt, Severity::kInfo, "log", kept, cfg.max()),
              cfg.Format(kAt, Severity::kInfo, "log", text, cfg.max()));
  }
  EXPECT_EQ(FitText("short\r\n", 100), "short");
  // The marker is 8 bytes and is kept whole even when the room is 4, so the result can be longer
  // than the size asked for.
  EXPECT_EQ(FitText("longer than room", 4), "\xE2\x80\xA6[cut]");
}

}  // namespace
}  // namespace ks::syslogfwd
