/*
 * Decodes UTF-8 (with or without a signature), UTF-16, UTF-32 and UTF-7 into UTF-8. Each family
 * has one worker that takes a `final` flag; DecodeAll passes true, so a cut-off tail becomes an
 * error, while DecodeInc can stop before it and report fewer bytes consumed. The codecs keep no
 * state between calls, so the caller has to pass unconsumed bytes again. A null `out` checks the
 * data without writing text.
 */
#include "files/readers/chardet/codecs/utf.h"

#include <cstdint>
#include <cstring>

namespace ks::chardet {
namespace {

constexpr std::string_view kUtf8Signature = "\xEF\xBB\xBF";
constexpr std::string_view kReplacementUtf8 = "\xEF\xBF\xBD";

inline uint8_t Byte(std::string_view data, size_t pos) { return static_cast<uint8_t>(data[pos]); }

// The position of the first byte of 0x80 or above at or after `pos`, or the
// end; eight bytes at a time.
inline size_t SkipAscii(std::string_view data, size_t pos) {
  // Masks the top bit of each of eight bytes, so a non-zero result means that one of them is not
  // ASCII; the byte loop below then finds which. The test does not depend on byte order.
  constexpr uint64_t kHighBits = 0x8080808080808080ull;
  while (data.size() - pos >= 8) {
    uint64_t word;
    // memcpy because the position may not be aligned for a 64-bit read.
    std::memcpy(&word, data.data() + pos, 8);
    if (word & kHighBits) break;
    pos += 8;
  }
  while (pos < data.size() && Byte(data, pos) < 0x80) ++pos;
  return pos;
}

}  // namespace

// Needs `pos` inside the data and a non-ASCII byte there: an ASCII lead would be reported as
// invalid, so callers run SkipAscii first. On failure the length covers the lead and the
// continuation bytes that still fitted, so E2 82 41 gives 2 and the 41 is looked at afresh.
Utf8Seq Utf8Check(std::string_view data, size_t pos) {
  const uint8_t lead = Byte(data, pos);
  int continuation = 0;
  uint8_t first_lo = 0x80;
  uint8_t first_hi = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    continuation = 1;
  } else if (lead == 0xE0) {
    continuation = 2;
    // E0 followed by less than A0 would be an overlong form of a code point below U+0800.
    first_lo = 0xA0;
  } else if (lead >= 0xE1 && lead <= 0xEF) {
    continuation = 2;
    // ED A0 and above would encode the surrogates U+D800 to U+DFFF.
    if (lead == 0xED) first_hi = 0x9F;
  } else if (lead == 0xF0) {
    continuation = 3;
    // F0 followed by less than 90 would be an overlong form of a code point below U+10000.
    first_lo = 0x90;
  } else if (lead >= 0xF1 && lead <= 0xF3) {
    continuation = 3;
  } else if (lead == 0xF4) {
    continuation = 3;
    // F4 8F BF BF is U+10FFFF, the last code point.
    first_hi = 0x8F;
  } else {
    // Stray continuation bytes, C0, C1 and F5 upwards cannot start a character. The length of 1
    // lets a replacing caller move on.
    return {1, false, false};
  }
  for (int k = 1; k <= continuation; ++k) {
    // The data ended while every byte so far fitted, so more input could still complete the
    // character.
    if (pos + k >= data.size()) return {static_cast<size_t>(k), false, true};
    const uint8_t byte = Byte(data, pos + k);
    const uint8_t lo = k == 1 ? first_lo : 0x80;
    const uint8_t hi = k == 1 ? first_hi : 0xBF;
    if (byte < lo || byte > hi) return {static_cast<size_t>(k), false, false};
  }
  return {static_cast<size_t>(continuation + 1), true, false};
}

IncResult Utf8Decode(std::string_view data, bool final, std::string* out) {
  if (out != nullptr) out->reserve(out->size() + data.size());
  size_t pos = 0;
  IncResult result{data.size(), CodecError::kNone};
  while ((pos = SkipAscii(data, pos)) < data.size()) {
    const Utf8Seq seq = Utf8Check(data, pos);
    if (seq.valid) {
      pos += seq.length;
      continue;
    }
    // An incomplete last character is held back, not rejected, while more data may follow; `pos`
    // is its first byte in both cases.
    if (seq.truncated && !final) {
      result = {pos, CodecError::kNone};
    } else {
      result = {pos, CodecError::kUndecodable};
    }
    break;
  }
  if (out != nullptr) out->append(data.substr(0, pos));  // valid up to `pos`
  return result;
}

// Writes one U+FFFD per failed sequence, not per byte: 61 E2 82 62 becomes "a", U+FFFD, "b". A
// sequence cut off at the end is replaced in the same way. Valid stretches are copied whole, from
// `run_start` up to the next failure.
void Utf8Replace(std::string_view data, std::string* out) {
  if (out == nullptr) return;
  out->reserve(out->size() + data.size());
  size_t run_start = 0;
  size_t pos = 0;
  while ((pos = SkipAscii(data, pos)) < data.size()) {
    const Utf8Seq seq = Utf8Check(data, pos);
    if (seq.valid) {
      pos += seq.length;
      continue;
    }
    out->append(data.substr(run_start, pos - run_start));
    out->append(kReplacementUtf8);
    pos += seq.length;
    run_start = pos;
  }
  out->append(data.substr(run_start));
}

CodecError Utf8Codec::DecodeAll(std::string_view data, std::string* out) const {
  return Utf8Decode(data, true, out).error;
}

IncResult Utf8Codec::DecodeInc(std::string_view data, bool final, std::string* out) const {
  return Utf8Decode(data, final, out);
}

namespace {

// True for empty data, and false for the complete signature.
bool IsSignaturePrefix(std::string_view data) {
  return data.size() < kUtf8Signature.size() && kUtf8Signature.substr(0, data.size()) == data;
}

}  // namespace

CodecError Utf8SigCodec::DecodeAll(std::string_view data, std::string* out) const {
  // Strips one signature; a second one right after it is decoded as U+FEFF.
  if (data.substr(0, kUtf8Signature.size()) == kUtf8Signature) {
    data.remove_prefix(kUtf8Signature.size());
  }
  return Utf8Decode(data, true, out).error;
}

IncResult Utf8SigCodec::DecodeInc(std::string_view data, bool final, std::string* out) const {
  // Too short to tell a signature from text, so nothing is consumed, even when `final` is set.
  // FlushAfter accepts the same leftover.
  if (IsSignaturePrefix(data)) return {0, CodecError::kNone};
  if (data.substr(0, kUtf8Signature.size()) == kUtf8Signature) {
    IncResult result = Utf8Decode(data.substr(kUtf8Signature.size()), final, out);
    // The count refers to the caller's data, signature included: EF BB BF 41 gives 4.
    result.consumed += kUtf8Signature.size();
    return result;
  }
  return Utf8Decode(data, final, out);
}

CodecError Utf8SigCodec::FlushAfter(std::string_view data, size_t consumed) const {
  if (consumed == 0 && IsSignaturePrefix(data)) return CodecError::kNone;
  return consumed < data.size() ? CodecError::kUndecodable : CodecError::kNone;
}

// ---------------------------------------------------------------------------
// UTF-16 and UTF-32.

UtfWideCodec::Order UtfWideCodec::Sniff(std::string_view data) const {
  if (width_ == 2 && data.size() >= 2) {
    if (data.substr(0, 2) == "\xFF\xFE") return {false, 2, true};
    if (data.substr(0, 2) == "\xFE\xFF") return {true, 2, true};
  } else if (width_ == 4 && data.size() >= 4) {
    // The explicit length is required because the marks contain zero bytes, at which a plain
    // literal would be cut short.
    if (data.substr(0, 4) == std::string_view("\xFF\xFE\0\0", 4)) return {false, 4, true};
    if (data.substr(0, 4) == std::string_view("\0\0\xFE\xFF", 4)) return {true, 4, true};
  }
  // Without a mark the order is little-endian and nothing is skipped.
  return {false, 0, false};
}

namespace {

// Width and byte order are template parameters, so the decoding loop does not test them for each
// unit.
template <size_t kWidth, bool kBig>
inline uint32_t ReadUnit(const uint8_t* p) {
  if constexpr (kWidth == 2) {
    return kBig ? (uint32_t{p[0]} << 8) | p[1] : (uint32_t{p[1]} << 8) | p[0];
  } else {
    return kBig ? (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3]
                : (uint32_t{p[3]} << 24) | (uint32_t{p[2]} << 16) | (uint32_t{p[1]} << 8) | p[0];
  }
}

template <size_t kWidth, bool kBig>
IncResult RunWide(std::string_view data, bool final, std::string* out) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(data.data());
  // A UTF-16 unit gives 1 to 3 bytes of UTF-8 (a pair 4 for 4), a UTF-32
  // unit 1 to 4 for 4: start near the common size and grow when needed.
  RawAppender sink(out, kWidth == 2 ? data.size() + data.size() / 4 : data.size() / 2);
  size_t pos = 0;
  while (true) {
    const size_t left = data.size() - pos;
    // With `final`, leftover bytes too few for a unit are an error; otherwise they stay
    // unconsumed.
    if (left < kWidth) {
      if (left > 0 && final) return {pos, CodecError::kUndecodable};
      return {pos, CodecError::kNone};
    }
    const uint32_t u = ReadUnit<kWidth, kBig>(bytes + pos);
    if constexpr (kWidth == 4) {
      if (u > 0x10FFFF || (u >= 0xD800 && u <= 0xDFFF)) return {pos, CodecError::kUndecodable};
      sink.Put(u);
      pos += 4;
      continue;
    }
    if (u < 0xD800 || u > 0xDFFF) {
      sink.Put(u);
      pos += 2;
      continue;
    }
    if (u >= 0xDC00) return {pos, CodecError::kUndecodable};  // low surrogate first
    // A high surrogate at the end of the data waits for its partner, and `pos` stays in front of
    // it so that both are read together next time.
    if (left < 4) {
      if (final) return {pos, CodecError::kUndecodable};
      return {pos, CodecError::kNone};
    }
    const uint32_t v = ReadUnit<kWidth, kBig>(bytes + pos + 2);
    if (v < 0xDC00 || v > 0xDFFF) return {pos, CodecError::kUndecodable};
    // Each surrogate carries ten bits: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = U+1F600.
    sink.Put(0x10000 + ((u - 0xD800) << 10) + (v - 0xDC00));
    pos += 4;
  }
}

}  // namespace

IncResult UtfWideCodec::Run(std::string_view data, bool big, bool final, std::string* out) const {
  if (width_ == 2) {
    return big ? RunWide<2, true>(data, final, out) : RunWide<2, false>(data, final, out);
  }
  return big ? RunWide<4, true>(data, final, out) : RunWide<4, false>(data, final, out);
}

CodecError UtfWideCodec::DecodeAll(std::string_view data, std::string* out) const {
  if (!bom_) return Run(data, big_, true, out).error;
  const Order order = Sniff(data);
  return Run(data.substr(order.mark_len), order.big, true, out).error;
}

IncResult UtfWideCodec::DecodeInc(std::string_view data, bool final, std::string* out) const {
  if (!bom_) return Run(data, big_, final, out);
  const Order order = Sniff(data);
  if (order.marked) {
    IncResult result = Run(data.substr(order.mark_len), order.big, final, out);
    result.consumed += order.mark_len;
    return result;
  }
  // Without the mark nothing is written: any whole unit makes the call fail.
  IncResult result = Run(data, order.big, final, nullptr);
  // Less than a whole unit may still grow into a mark, so it stays pending; 41 00 in UTF-16 is
  // already a full unit without one and fails.
  if (result.error == CodecError::kNone && result.consumed >= static_cast<size_t>(width_)) {
    result.error = CodecError::kUndecodable;
  }
  return result;
}

// ---------------------------------------------------------------------------
// UTF-7.

namespace {

int Base64Value(uint8_t c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

bool IsHigh(uint32_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool IsLow(uint32_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

// Collects base64 digits in `bits`, whose low `nbits` bits are not yet used, and takes out a
// UTF-16 unit whenever 16 are there. "+AGE-" gives 18 bits: the top 16 are 0x61, "a", and the two
// left over are zero padding.
IncResult Utf7Decode(std::string_view data, bool final, std::string* out) {
  std::string buffer;  // appended to `out` only on success
  std::string* const o = out != nullptr ? &buffer : nullptr;
  if (o != nullptr) o->reserve(data.size());
  bool in_section = false;
  uint32_t bits = 0;
  int nbits = 0;
  int32_t held = -1;  // a high surrogate waiting for its pair
  size_t plus_pos = 0;
  size_t out_len_at_plus = 0;
  size_t pos = 0;
  const auto fail = [&](size_t at) { return IncResult{at, CodecError::kUndecodable}; };
  while (pos < data.size()) {
    const uint8_t c = Byte(data, pos);
    if (!in_section) {
      if (c == '+') {
        if (pos + 1 < data.size() && data[pos + 1] == '-') {
          Put(o, '+');
          pos += 2;
          continue;
        }
        // A plus needs a base64 digit after it, unless the data ends there; then the section is
        // opened and judged after the loop.
        if (pos + 1 < data.size() && Base64Value(Byte(data, pos + 1)) < 0) return fail(pos);
        in_section = true;
        // Remembered so that an unfinished section can be undone as a whole.
        plus_pos = pos;
        out_len_at_plus = o != nullptr ? o->size() : 0;
        bits = 0;
        nbits = 0;
        held = -1;
        ++pos;
        continue;
      }
      if (c >= 0x80) return fail(pos);
      Put(o, c);
      ++pos;
      continue;
    }
    const int value = Base64Value(c);
    if (value >= 0) {
      bits = (bits << 6) | static_cast<uint32_t>(value);
      nbits += 6;
      ++pos;
      if (nbits >= 16) {
        const uint32_t u = (bits >> (nbits - 16)) & 0xFFFF;
        nbits -= 16;
        bits &= (1u << nbits) - 1;
        // A held high surrogate joins with a low one. Followed by anything else it is passed on by
        // itself, and the new unit may then be held in its turn.
        if (held >= 0 && IsLow(u)) {
          Put(o, 0x10000 + ((static_cast<uint32_t>(held) - 0xD800) << 10) + (u - 0xDC00));
          held = -1;
          continue;
        }
        if (held >= 0) {
          PutUnit(o, static_cast<uint16_t>(held));
          held = -1;
        }
        if (IsHigh(u)) {
          held = static_cast<int32_t>(u);
        } else {
          PutUnit(o, static_cast<uint16_t>(u));
        }
      }
      continue;
    }
    // Any other byte ends the section.
    if (nbits >= 6 || (nbits > 0 && bits != 0)) return fail(pos);
    if (held >= 0 && c < 0x80) PutUnit(o, static_cast<uint16_t>(held));
    held = -1;
    in_section = false;
    // Only the minus belongs to the section; another closing byte is read again as ordinary text,
    // where one of 0x80 or above fails.
    if (c == '-') ++pos;
  }
  if (in_section) {
    if (final) {
      // The end of the data may close a section without a minus, under the same padding rule, but
      // not with a surrogate still held.
      if (held >= 0 || nbits >= 6 || (nbits > 0 && bits != 0)) return fail(plus_pos);
    } else {
      if (o != nullptr) {
        // Drops what the open section produced and reports its plus as the stopping point. The
        // next call decodes the section from the start, so no text is written twice.
        o->resize(out_len_at_plus);
        out->append(*o);
      }
      return {plus_pos, CodecError::kNone};
    }
  }
  if (o != nullptr) out->append(*o);
  return {data.size(), CodecError::kNone};
}

}  // namespace

CodecError Utf7Codec::DecodeAll(std::string_view data, std::string* out) const {
  return Utf7Decode(data, true, out).error;
}

IncResult Utf7Codec::DecodeInc(std::string_view data, bool final, std::string* out) const {
  return Utf7Decode(data, final, out);
}

CodecError Utf7Codec::FlushAfter(std::string_view data, size_t consumed) const {
  if (consumed > data.size()) return CodecError::kUndecodable;
  // Decodes the unconsumed tail as final input without writing. A pending "+AGE" passes, since its
  // section is complete apart from the minus.
  return Utf7Decode(data.substr(consumed), true, nullptr).error;
}

}  // namespace ks::chardet
