/*
 * Turns brand tokens and an optional accent into bare six-digit colours. Colours fills the palette
 * field by field through Token, which parses a value and re-encodes it with HexOf, or keeps the
 * built-in default when lookup or parsing fails.
 */
#include "docs/colours.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "base/text.h"
#include "brand/brand.h"

namespace ks::docs {
namespace {

// Entry i is the default for token "--chart-s" + i, so the order matters and the length sets how
// many series colours a palette has.
constexpr std::array<std::string_view, 8> kSeriesFallbacks = {
    "0A8F82", "EB6834", "2A78D6", "EDA100", "E87BA4", "4A3AA7", "5F8F1F", "8A6A4F"};

// Adding 0.5 before the floor rounds to nearest: 0.5 gives 127.5, then 128, written as "80".
void AppendHexByte(std::string& out, double fraction) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  // NaN would make the cast undefined; it reads as no colour at all.
  const double scaled = std::isnan(fraction) ? 0 : std::floor(fraction * 255 + 0.5);
  // Clamping happens while the value is still a double, because casting one outside int's range is
  // undefined.
  const int byte = static_cast<int>(std::clamp(scaled, 0.0, 255.0));
  out += kDigits[byte >> 4];
  out += kDigits[byte & 0xF];
}

}  // namespace

const std::string& Palette::SeriesColour(size_t index) const {
  return series[index % series.size()];
}

const std::string& Palette::ToneColour(std::string_view tone) const {
  if (tone == "up") return up_text;
  if (tone == "down") return down_text;
  return muted;
}

std::string HexOf(double red, double green, double blue) {
  std::string out;
  out.reserve(6);
  AppendHexByte(out, red);
  AppendHexByte(out, green);
  AppendHexByte(out, blue);
  return out;
}

std::string Token(const std::map<std::string, std::string>& light, std::string_view name,
                  std::string_view fallback) {
  const auto it = light.find(std::string(name));
  if (it == light.end()) return std::string(fallback);
  const std::optional<brand::Rgb> rgb = brand::RGB(it->second);
  if (!rgb) return std::string(fallback);
  return HexOf(rgb->r, rgb->g, rgb->b);
}

Palette Colours(const std::map<std::string, std::string>& light, std::string_view accent) {
  Palette p;
  // These five are fixed and have no token.
  p.down = "D9582B";
  p.ink = "10231F";
  p.muted = "4B635E";
  p.light = "F3F7F6";
  p.down_text = "BE3131";
  p.accent = Token(light, "--teal", "0F766E");
  p.up = Token(light, "--chart-up", "0A8F82");
  p.total = Token(light, "--chart-total", "24443F");
  p.cur = Token(light, "--chart-cur", "0F766E");
  p.prev = Token(light, "--chart-prev", "A7D8D2");
  p.rest = Token(light, "--chart-rest", "B4C6C2");
  p.grid = Token(light, "--chart-grid", "E3ECEA");
  p.zero = Token(light, "--chart-zero", "BFD3CF");
  p.up_text = Token(light, "--teal", "0F766E");
  p.series.reserve(kSeriesFallbacks.size());
  for (size_t i = 0; i < kSeriesFallbacks.size(); ++i) {
    p.series.push_back(Token(light, "--chart-s" + std::to_string(i), kSeriesFallbacks[i]));
  }
  // Must run after the token pass, whose accent it overwrites. up_text keeps the brand's teal even
  // then.
  if (const std::optional<brand::Rgb> rgb = brand::RGB(TrimSpace(accent))) {
    p.accent = HexOf(rgb->r, rgb->g, rgb->b);
  }
  return p;
}

}  // namespace ks::docs
