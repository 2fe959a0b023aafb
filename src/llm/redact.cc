#include "llm/redact.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <deque>
#include <vector>

#include "absl/strings/str_replace.h"
#include "base/errors.h"
#include "base/strings.h"
#include "llm/errors.h"

namespace ks::llm {
namespace {

// The shortest piece of each form of the key that counts as a trace of it.
constexpr size_t kRawRun = 8;
constexpr size_t kHexRun = 16;
constexpr size_t kPercentRun = 24;
constexpr size_t kJsonEscapeRun = 48;
constexpr size_t kBase64Run = 11;
constexpr char kLowerHex[] = "0123456789abcdef";
constexpr char kUpperHex[] = "0123456789ABCDEF";
constexpr std::string_view kStdAlphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr std::string_view kUrlAlphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

struct Needle {
  std::string text;
  size_t run;
};

std::string Base64(std::string_view bytes, std::string_view alphabet) {
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  for (size_t i = 0; i < bytes.size(); i += 3) {
    uint32_t group = static_cast<uint8_t>(bytes[i]) << 16;
    if (i + 1 < bytes.size()) group |= static_cast<uint8_t>(bytes[i + 1]) << 8;
    if (i + 2 < bytes.size()) group |= static_cast<uint8_t>(bytes[i + 2]);
    out += alphabet[(group >> 18) & 63];
    out += alphabet[(group >> 12) & 63];
    out += i + 1 < bytes.size() ? alphabet[(group >> 6) & 63] : '=';
    out += i + 2 < bytes.size() ? alphabet[group & 63] : '=';
  }
  return out;
}

std::vector<Needle> Needles(std::string_view key) {
  std::vector<Needle> needles;
  needles.push_back({std::string(key), kRawRun});
  std::string hex, percent, escape;
  for (unsigned char byte : key) {
    hex += {kLowerHex[byte >> 4], kLowerHex[byte & 15]};
    percent += {'%', kUpperHex[byte >> 4], kUpperHex[byte & 15]};
    escape += StrCat("\\u00", std::string{kLowerHex[byte >> 4], kLowerHex[byte & 15]});
  }
  needles.push_back({hex, kHexRun});
  needles.push_back({percent, kPercentRun});
  needles.push_back({escape, kJsonEscapeRun});
  // Base64 after j other bytes: the characters from (4j+2)/3 up to the last four depend on
  // the key alone, whatever stands before or after it.
  for (size_t offset = 0; offset < 3; ++offset) {
    for (std::string_view alphabet : {kStdAlphabet, kUrlAlphabet}) {
      std::string encoded = Base64(StrCat(std::string(offset, '\0'), key), alphabet);
      size_t head = (4 * offset + 2) / 3;
      if (head + 4 < encoded.size()) {
        needles.push_back({encoded.substr(head, encoded.size() - 4 - head), kBase64Run});
      }
    }
  }
  return needles;
}

// An Aho-Corasick automaton over every window of every needle, as a full transition table on
// the bytes the windows use (all other bytes share one column). Each state knows the longest
// window that ends there, which covers every shorter one ending at the same byte.
class WindowMatcher {
 public:
  explicit WindowMatcher(const std::vector<Needle>& needles) {
    column_.fill(0);
    for (const Needle& needle : needles) {
      for (unsigned char c : needle.text) {
        if (column_[c] == 0) column_[c] = ++columns_;
      }
    }
    ++columns_;  // column 0 is "any other byte"
    AddState();
    for (const Needle& needle : needles) {
      size_t width = std::min(needle.text.size(), needle.run);
      for (size_t start = 0; start + width <= needle.text.size(); ++start) {
        Add(std::string_view(needle.text).substr(start, width));
      }
    }
    Link();
  }

  // Marks the bytes of every window occurrence in `text`.
  std::vector<bool> Marks(std::string_view text) const {
    // Coverage counts as a difference array: +1 where an occurrence starts, -1 after its end.
    std::vector<int32_t> delta(text.size() + 1, 0);
    int32_t state = 0;
    for (size_t pos = 0; pos < text.size(); ++pos) {
      state = next_[state * columns_ + column_[static_cast<unsigned char>(text[pos])]];
      if (size_t length = longest_[state]; length > 0) {
        ++delta[pos + 1 - length];
        --delta[pos + 1];
      }
    }
    std::vector<bool> marked(text.size(), false);
    int32_t cover = 0;
    for (size_t pos = 0; pos < text.size(); ++pos) {
      cover += delta[pos];
      marked[pos] = cover > 0;
    }
    return marked;
  }

 private:
  int32_t AddState() {
    next_.resize(next_.size() + columns_, -1);
    longest_.push_back(0);
    fail_.push_back(0);
    return static_cast<int32_t>(longest_.size() - 1);
  }

  void Add(std::string_view window) {
    int32_t state = 0;
    for (unsigned char c : window) {
      int32_t& slot = next_[state * columns_ + column_[c]];
      if (slot < 0) {
        int32_t created = AddState();
        next_[state * columns_ + column_[c]] = created;  // AddState may have moved `slot`
        state = created;
      } else {
        state = slot;
      }
    }
    longest_[state] = std::max(longest_[state], static_cast<uint32_t>(window.size()));
  }

  // Breadth-first: failure links, the longest window ending at each state, and the missing
  // transitions filled from the failure state.
  void Link() {
    std::deque<int32_t> queue;
    for (size_t col = 0; col < columns_; ++col) {
      int32_t& slot = next_[col];
      if (slot < 0) {
        slot = 0;
      } else {
        fail_[slot] = 0;
        queue.push_back(slot);
      }
    }
    while (!queue.empty()) {
      int32_t state = queue.front();
      queue.pop_front();
      longest_[state] = std::max(longest_[state], longest_[fail_[state]]);
      for (size_t col = 0; col < columns_; ++col) {
        int32_t& slot = next_[state * columns_ + col];
        int32_t via_fail = next_[fail_[state] * columns_ + col];
        if (slot < 0) {
          slot = via_fail;
        } else {
          fail_[slot] = via_fail;
          queue.push_back(slot);
        }
      }
    }
  }

  std::array<uint32_t, 256> column_;
  size_t columns_ = 0;
  std::vector<int32_t> next_;
  std::vector<uint32_t> longest_;
  std::vector<int32_t> fail_;
};

}  // namespace

std::string AsciiLower(std::string_view text) {
  std::string lowered(text);
  for (char& c : lowered) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lowered;
}

std::string RedactText(std::string_view text, std::string_view key) {
  if (key.empty() || text.empty()) return std::string(text);
  if (key.size() < kRawRun) return ReplaceFold(text, key, kKeyMask);
  std::vector<Needle> needles = Needles(key);
  for (Needle& needle : needles) needle.text = AsciiLower(needle.text);
  std::vector<bool> marked = WindowMatcher(needles).Marks(AsciiLower(text));
  std::string out;
  out.reserve(text.size());
  for (size_t pos = 0; pos < text.size(); ++pos) {
    if (!marked[pos]) {
      out += text[pos];
    } else if (pos == 0 || !marked[pos - 1]) {
      out += kKeyMask;
    }
  }
  return out;
}

std::string ReplaceFold(std::string_view text, std::string_view key, std::string_view mask) {
  if (key.empty()) return std::string(text);
  std::string lowered_text = AsciiLower(text);
  std::string lowered_key = AsciiLower(key);
  std::string out;
  size_t done = 0;
  for (size_t hit = lowered_text.find(lowered_key); hit != std::string::npos;
       hit = lowered_text.find(lowered_key, done)) {
    out.append(text.substr(done, hit - done));
    out.append(mask);
    done = hit + key.size();
  }
  out.append(text.substr(done));
  return out;
}

std::string RedactBytes(std::string_view bytes, std::string_view key) {
  if (bytes.empty() || key.empty()) return std::string(bytes);
  return absl::StrReplaceAll(ToAbsl(bytes), {{ToAbsl(key), ToAbsl(kKeyRemoved)}});
}

std::exception_ptr Redact(std::exception_ptr error, std::string_view key) {
  if (error == nullptr) return error;
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    std::string text = RedactText(e.what(), key);
    if (text == e.what()) return error;
    if (Is<llm::Unavailable>(e)) return std::make_exception_ptr(llm::Unavailable(text));
    if (Is<ks::Timeout>(e)) return std::make_exception_ptr(ks::Timeout(text));
    if (Is<ks::Canceled>(e)) return std::make_exception_ptr(ks::Canceled(text));
    return std::make_exception_ptr(ModelError(text));
  } catch (...) {
    return error;
  }
}

}  // namespace ks::llm
