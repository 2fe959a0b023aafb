#include "llm/redact.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <random>

#include "base/ascii.h"
#include "llm/errors.h"
#include "llm/kept_reply.h"

namespace ks::llm {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

constexpr char kLongKey[] = "sk-proj-Ab3dEf6hIj9kLm2nOp5qRs8tUv1wXy4z";  // 40 bytes

std::string Hex(std::string_view bytes, bool upper) {
  const char* digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
  std::string out;
  for (unsigned char c : bytes) out += {digits[c >> 4], digits[c & 15]};
  return out;
}

std::string Base64(std::string_view bytes, bool url_safe) {
  const std::string alphabet =
      std::string("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789") +
      (url_safe ? "-_" : "+/");
  std::string out;
  for (size_t i = 0; i < bytes.size(); i += 3) {
    uint32_t n = static_cast<uint8_t>(bytes[i]) << 16;
    if (i + 1 < bytes.size()) n |= static_cast<uint8_t>(bytes[i + 1]) << 8;
    if (i + 2 < bytes.size()) n |= static_cast<uint8_t>(bytes[i + 2]);
    out += alphabet[(n >> 18) & 63];
    out += alphabet[(n >> 12) & 63];
    out += i + 1 < bytes.size() ? alphabet[(n >> 6) & 63] : '=';
    out += i + 2 < bytes.size() ? alphabet[n & 63] : '=';
  }
  return out;
}

TEST(RedactTextTest, ShortKeyOnlyWhole) {
  const std::pair<std::string, std::string> cases[] = {
      {"key Abc1234 used", "key •••• used"},
      {"KEY ABC1234 and abc1234", "KEY •••• and ••••"},
      {"piece Abc123 stays", "piece Abc123 stays"},
      {"Abc1234Abc1234", "••••••••"},
  };
  for (const auto& [text, expected] : cases) {
    EXPECT_EQ(RedactText(text, "Abc1234"), expected) << text;
  }
}

TEST(RedactTextTest, PiecesOfALongKey) {
  std::string key = kLongKey;
  std::string lower = AsciiLower(key);
  const std::pair<std::string, std::string> cases[] = {
      {"head " + key.substr(0, 8) + " tail", "head •••• tail"},
      {"seven " + key.substr(10, 7) + " left", "seven " + key.substr(10, 7) + " left"},
      {"any case " + AsciiLower(key.substr(5, 12)), "any case ••••"},
      {"whole " + key, "whole ••••"},
      {"two " + key.substr(0, 9) + " and " + key.substr(20, 9), "two •••• and ••••"},
      {"touching " + key.substr(0, 8) + key.substr(0, 8), "touching ••••"},
      {"", ""},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(RedactText(text, key), expected) << text;
  EXPECT_EQ(RedactText("no key", ""), "no key");
}

TEST(RedactTextTest, EncodedForms) {
  std::string key = kLongKey;
  std::string percent, escape;
  for (unsigned char c : key) {
    percent += "%" + Hex(std::string(1, static_cast<char>(c)), true);
    escape += "\\u00" + Hex(std::string(1, static_cast<char>(c)), false);
  }
  const std::pair<std::string, std::string> forms[] = {
      {"hex", Hex(key, false)},
      {"HEX", Hex(key, true)},
      {"hex piece", Hex(key.substr(3, 8), false)},
      {"percent", percent},
      {"percent lower case", AsciiLower(percent)},
      {"json escape", escape},
  };
  for (const auto& [name, form] : forms) {
    EXPECT_EQ(RedactText("<" + form + ">", key), "<••••>") << name;
  }
  std::string short_hex = Hex(key.substr(3, 7), false);
  EXPECT_EQ(RedactText(short_hex, key), short_hex);
}

TEST(RedactTextTest, Base64FormsAtEveryAlignment) {
  std::string key = kLongKey;
  for (std::string before : {"", "x", "xy"}) {
    for (bool url_safe : {false, true}) {
      std::string encoded = Base64(before + key + "\x01\x02", url_safe);
      std::string out = RedactText("auth=" + encoded + ";", key);
      SCOPED_TRACE(encoded);
      EXPECT_THAT(out, HasSubstr("••••"));
      // Only the few characters that also depend on the bytes around the key survive.
      EXPECT_LT(out.size(), std::string("auth=;").size() + 12 + 12);
    }
  }
}

// The obvious form of the same rule: one search of the lowered text per window of each form.
std::string ReferenceRedact(std::string_view text, std::string_view key) {
  std::vector<std::pair<std::string, size_t>> forms = {{std::string(key), 8},
                                                       {Hex(key, false), 16}};
  std::string percent, escape;
  for (unsigned char c : key) {
    percent += "%" + Hex(std::string(1, static_cast<char>(c)), true);
    escape += "\\u00" + Hex(std::string(1, static_cast<char>(c)), false);
  }
  forms.emplace_back(percent, 24);
  forms.emplace_back(escape, 48);
  for (size_t offset = 0; offset < 3; ++offset) {
    for (bool url_safe : {false, true}) {
      std::string encoded = Base64(std::string(offset, '\0') + std::string(key), url_safe);
      size_t head = (4 * offset + 2) / 3;
      if (head + 4 < encoded.size()) {
        forms.emplace_back(encoded.substr(head, encoded.size() - 4 - head), 11);
      }
    }
  }
  std::string lowered = AsciiLower(text);
  std::vector<bool> marked(text.size(), false);
  for (const auto& [form, run] : forms) {
    std::string lowered_form = AsciiLower(form);
    size_t width = std::min(run, lowered_form.size());
    for (size_t start = 0; start + width <= lowered_form.size(); ++start) {
      std::string window = lowered_form.substr(start, width);
      for (size_t hit = lowered.find(window); hit != std::string::npos;
           hit = lowered.find(window, hit + 1)) {
        std::fill(marked.begin() + hit, marked.begin() + hit + width, true);
      }
    }
  }
  std::string out;
  for (size_t pos = 0; pos < text.size(); ++pos) {
    if (!marked[pos]) {
      out += text[pos];
    } else if (pos == 0 || !marked[pos - 1]) {
      out += kKeyMask;
    }
  }
  return out;
}

TEST(RedactTextTest, AgreesWithOneSearchPerWindow) {
  std::mt19937 random(20261217);
  const std::string key = kLongKey;
  std::vector<std::string> sources = {key,
                                      AsciiLower(key),
                                      Hex(key, false),
                                      Hex(key, true),
                                      Base64(key, false),
                                      Base64("z" + key, true)};
  for (unsigned char c : key) sources[0] += "%" + Hex(std::string(1, static_cast<char>(c)), true);
  for (int round = 0; round < 300; ++round) {
    std::string text;
    while (text.size() < 400) {
      std::uniform_int_distribution<int> pick(0, 3);
      if (pick(random) == 0) {
        const std::string& source = sources[random() % sources.size()];
        size_t start = random() % source.size();
        text += source.substr(start, 4 + random() % 20);
      } else {
        text += static_cast<char>(" abcxyz012%\\=/+-_\"{}"[random() % 20]);
      }
    }
    ASSERT_EQ(RedactText(text, key), ReferenceRedact(text, key)) << text;
  }
}

TEST(ReplaceFoldTest, WholeOccurrencesInAnyCase) {
  EXPECT_EQ(ReplaceFold("aXbxaxb", "AXB", "#"), "#x#");
  EXPECT_EQ(ReplaceFold("aaaa", "aa", "-"), "--");
  EXPECT_EQ(ReplaceFold("none here", "key", "-"), "none here");
}

TEST(RedactBytesTest, ExactKeyOnly) {
  EXPECT_EQ(RedactBytes("a KEY123 b key123", "key123"), "a KEY123 b [API key removed]");
  EXPECT_EQ(RedactBytes("", "key"), "");
  EXPECT_EQ(RedactBytes("abc", ""), "abc");
}

TEST(RedactTest, KeepsTheErrorUnlessItHoldsTheKey) {
  std::exception_ptr plain = std::make_exception_ptr(HttpError("OpenAI", 418, "teapot"));
  EXPECT_EQ(Redact(plain, kLongKey), plain);

  struct Case {
    std::exception_ptr error;
    bool unavailable, timeout, canceled;
  };
  std::string leak = std::string("failed for ") + kLongKey;
  const Case cases[] = {
      {std::make_exception_ptr(Unavailable(leak)), true, false, false},
      {std::make_exception_ptr(ks::Timeout(leak)), false, true, false},
      {std::make_exception_ptr(ks::Canceled(leak)), false, false, true},
      {std::make_exception_ptr(HttpError("OpenAI", 418, leak)), false, false, false},
  };
  for (const Case& c : cases) {
    try {
      std::rethrow_exception(Redact(c.error, kLongKey));
    } catch (const std::exception& e) {
      EXPECT_THAT(e.what(), Not(HasSubstr("Ab3dEf6h")));
      EXPECT_THAT(e.what(), HasSubstr("••••"));
      EXPECT_EQ(Is<Unavailable>(e), c.unavailable) << e.what();
      EXPECT_EQ(Is<ks::Timeout>(e), c.timeout) << e.what();
      EXPECT_EQ(Is<ks::Canceled>(e), c.canceled) << e.what();
      EXPECT_FALSE(Is<HttpError>(e)) << e.what();
    }
  }
}

TEST(KeptReplyTest, ReadableReasonOnly) {
  const std::pair<std::string, std::string> cases[] = {
      {R"({"error":{"message":"Rate limit reached","code":429,"type":"requests"}})",
       "Rate limit reached 429 requests"},
      {R"({"type":"error","error":{"type":"invalid_request_error","message":"bad"}})",
       "bad invalid_request_error error"},
      {"token a1b2c3d4e5 refused", "token … refused"},
      {"wait 12345 seconds", "wait … seconds"},
      {"wait 1234 seconds", "wait 1234 seconds"},
      {"word abcdefghijklmnopqrstuvwxy ends", "word … ends"},
      {"word abcdefghijklmnopqrstuvwx stays", "word abcdefghijklmnopqrstuvwx stays"},
      {"ids a b c here", "ids … here"},
      {"ids 12 34 56 here", "ids … here"},
      {"pair a b stays", "pair a b stays"},
      {R"(say "quoted" (word))", R"(say "quoted" (word))"},
      {"x1y2 z3w4 end", "… end"},
      {"... !!", ""},
      {"429", ""},
      {"{}", ""},
      {R"({"errors":[{"detail":"first"},{"detail":"second"}]})", "first second"},
      {R"({"a":{"message":"ignored"},"status":"FAILED"})", "FAILED"},
      {R"({"error":{"error":{"error":{"error":{"error":{"error":{"message":"deep"}}}}}}})", ""},
  };
  for (const auto& [reply, expected] : cases) EXPECT_EQ(KeptReply(reply), expected) << reply;
}

}  // namespace
}  // namespace ks::llm
