// File: packs/packs.h
//
// The packs of the running program: the region and industry packs built into the executable,
// loaded and checked once by Start(), and the one active region. The pack records never change
// after loading and are shared read-only; the active region sits under a process-wide
// read-write lock, so Active() may be called from any thread while SetActive() switches it. A
// caller that keeps the record it got from Active() works on with it after a switch.
//
// Example:
//   ks::packs::Start();                 // at process start; throws "packs: ..." on a broken build
//   const auto* region = ks::packs::Active();
//   ks::packs::SetActive("us");
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "packs/industry.h"
#include "packs/region.h"

namespace ks::packs {

// Loads and checks every built-in pack and makes India the active region. Throws
// ks::Internal with "packs: " and the first failure; the program must then stop.
void Start();

// The active region, India until SetActive chooses another. Never null.
const Region* Active();

// Makes the region pack `id` active; throws ks::NotFound ("no region pack \"fr\"") and changes
// nothing when there is no such pack.
void SetActive(std::string_view id);

// Every region pack, by title.
std::vector<const Region*> Regions();

// Every industry pack, by title; a fresh list, the records shared.
std::vector<const Industry*> Industries();
// The industry pack `id`, or null.
const Industry* FindIndustry(std::string_view id);

// One row of the settings page's region list.
struct Example {
  std::string id;
  std::string title;
  std::string money;  // 1234567.89 written in the region's style
  std::string date;   // 21 October 2026 in numbers, in the region's display order
  int fy_start = 0;
};
std::vector<Example> Examples();
Example ExampleOf(const Region& region);

// What the calendar, units and labels need of a region, as a plain value that outlives a
// later switch of the active region. Field names and values are those of the region pack; a
// default-constructed value is India's, the region active from process start.
struct RegionFacts {
  std::string id = "in";
  std::string currency = "INR";         // ISO 4217 code of the home currency
  std::string currency_symbol = "₹";    // written before home-currency amounts
  std::string number_style = "indian";  // "indian" or "western"
  int fy_start_month = 4;               // 1 to 12
  std::string date_order = "dmy";       // how an all-number date is read: "dmy" or "mdy"
  std::string date_display = "dmy";     // how dates are shown: "dmy" or "mdy"
  std::string fy_label = "span";        // "span" (FY 2026-27) or "end" (FY 2027)
  std::string week_start = "monday";    // "monday" or "sunday"
};
RegionFacts FactsOf(const Region& region);
// The facts of the active region.
RegionFacts ActiveFacts();

}  // namespace ks::packs
