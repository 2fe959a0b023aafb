/*
 * Maps ISO alpha-3 country codes to sports codes and tells whether a code is a sports code. One
 * constant list of pairs feeds two hash tables, which are filled together on the first lookup and
 * only read afterwards. Both public functions reach them through TheTables, so a nation added to
 * the list is known to both at once.
 */
#include "answer/olympic_codes.h"

#include <absl/container/flat_hash_map.h>
#include <absl/container/flat_hash_set.h>

#include <string>

namespace ks::answer {
namespace {

// Both fields are plain string views, so a pair written in the wrong order still compiles. The
// sports code comes first: {"GER", "DEU"}.
struct NationCodes {
  std::string_view sport;  // the sports body's code
  std::string_view iso3;   // the same country's ISO alpha-3 code
};

// The nations that enter the games, by their sports code and their ISO code. Codes of nations
// that no longer exist (URS, GDR, YUG) are left out: no name said today stands for them.
constexpr NationCodes kNations[] = {
    {"AFG", "AFG"}, {"ALB", "ALB"}, {"ALG", "DZA"}, {"AND", "AND"}, {"ANG", "AGO"}, {"ANT", "ATG"},
    {"ARG", "ARG"}, {"ARM", "ARM"}, {"ARU", "ABW"}, {"ASA", "ASM"}, {"AUS", "AUS"}, {"AUT", "AUT"},
    {"AZE", "AZE"}, {"BAH", "BHS"}, {"BAN", "BGD"}, {"BAR", "BRB"}, {"BDI", "BDI"}, {"BEL", "BEL"},
    {"BEN", "BEN"}, {"BER", "BMU"}, {"BHU", "BTN"}, {"BIH", "BIH"}, {"BIZ", "BLZ"}, {"BLR", "BLR"},
    {"BOL", "BOL"}, {"BOT", "BWA"}, {"BRA", "BRA"}, {"BRN", "BHR"}, {"BRU", "BRN"}, {"BUL", "BGR"},
    {"BUR", "BFA"}, {"CAF", "CAF"}, {"CAM", "KHM"}, {"CAN", "CAN"}, {"CAY", "CYM"}, {"CGO", "COG"},
    {"CHA", "TCD"}, {"CHI", "CHL"}, {"CHN", "CHN"}, {"CIV", "CIV"}, {"CMR", "CMR"}, {"COD", "COD"},
    {"COK", "COK"}, {"COL", "COL"}, {"COM", "COM"}, {"CPV", "CPV"}, {"CRC", "CRI"}, {"CRO", "HRV"},
    {"CUB", "CUB"}, {"CYP", "CYP"}, {"CZE", "CZE"}, {"DEN", "DNK"}, {"DJI", "DJI"}, {"DMA", "DMA"},
    {"DOM", "DOM"}, {"ECU", "ECU"}, {"EGY", "EGY"}, {"ERI", "ERI"}, {"ESA", "SLV"}, {"ESP", "ESP"},
    {"EST", "EST"}, {"ETH", "ETH"}, {"FIJ", "FJI"}, {"FIN", "FIN"}, {"FRA", "FRA"}, {"FSM", "FSM"},
    {"GAB", "GAB"}, {"GAM", "GMB"}, {"GBR", "GBR"}, {"GBS", "GNB"}, {"GEO", "GEO"}, {"GEQ", "GNQ"},
    {"GER", "DEU"}, {"GHA", "GHA"}, {"GRE", "GRC"}, {"GRN", "GRD"}, {"GUA", "GTM"}, {"GUI", "GIN"},
    {"GUM", "GUM"}, {"GUY", "GUY"}, {"HAI", "HTI"}, {"HKG", "HKG"}, {"HON", "HND"}, {"HUN", "HUN"},
    {"INA", "IDN"}, {"IND", "IND"}, {"IRI", "IRN"}, {"IRL", "IRL"}, {"IRQ", "IRQ"}, {"ISL", "ISL"},
    {"ISR", "ISR"}, {"ISV", "VIR"}, {"ITA", "ITA"}, {"IVB", "VGB"}, {"JAM", "JAM"}, {"JOR", "JOR"},
    {"JPN", "JPN"}, {"KAZ", "KAZ"}, {"KEN", "KEN"}, {"KGZ", "KGZ"}, {"KIR", "KIR"}, {"KOR", "KOR"},
    {"KSA", "SAU"}, {"KUW", "KWT"}, {"LAO", "LAO"}, {"LAT", "LVA"}, {"LBA", "LBY"}, {"LBR", "LBR"},
    {"LCA", "LCA"}, {"LES", "LSO"}, {"LBN", "LBN"}, {"LIE", "LIE"}, {"LTU", "LTU"}, {"LUX", "LUX"},
    {"MAD", "MDG"}, {"MAR", "MAR"}, {"MAS", "MYS"}, {"MAW", "MWI"}, {"MDA", "MDA"}, {"MDV", "MDV"},
    {"MEX", "MEX"}, {"MGL", "MNG"}, {"MHL", "MHL"}, {"MKD", "MKD"}, {"MLI", "MLI"}, {"MLT", "MLT"},
    {"MNE", "MNE"}, {"MON", "MCO"}, {"MOZ", "MOZ"}, {"MRI", "MUS"}, {"MTN", "MRT"}, {"MYA", "MMR"},
    {"NAM", "NAM"}, {"NCA", "NIC"}, {"NED", "NLD"}, {"NEP", "NPL"}, {"NGR", "NGA"}, {"NIG", "NER"},
    {"NOR", "NOR"}, {"NRU", "NRU"}, {"NZL", "NZL"}, {"OMA", "OMN"}, {"PAK", "PAK"}, {"PAN", "PAN"},
    {"PAR", "PRY"}, {"PER", "PER"}, {"PHI", "PHL"}, {"PLE", "PSE"}, {"PLW", "PLW"}, {"PNG", "PNG"},
    {"POL", "POL"}, {"POR", "PRT"}, {"PRK", "PRK"}, {"PUR", "PRI"}, {"QAT", "QAT"}, {"ROU", "ROU"},
    {"RSA", "ZAF"}, {"RUS", "RUS"}, {"RWA", "RWA"}, {"SAM", "WSM"}, {"SEN", "SEN"}, {"SEY", "SYC"},
    {"SGP", "SGP"}, {"SKN", "KNA"}, {"SLE", "SLE"}, {"SLO", "SVN"}, {"SMR", "SMR"}, {"SOL", "SLB"},
    {"SOM", "SOM"}, {"SRB", "SRB"}, {"SRI", "LKA"}, {"SSD", "SSD"}, {"STP", "STP"}, {"SUD", "SDN"},
    {"SUI", "CHE"}, {"SUR", "SUR"}, {"SVK", "SVK"}, {"SWE", "SWE"}, {"SWZ", "SWZ"}, {"SYR", "SYR"},
    {"TAN", "TZA"}, {"TGA", "TON"}, {"THA", "THA"}, {"TJK", "TJK"}, {"TKM", "TKM"}, {"TLS", "TLS"},
    {"TOG", "TGO"}, {"TPE", "TWN"}, {"TTO", "TTO"}, {"TUN", "TUN"}, {"TUR", "TUR"}, {"TUV", "TUV"},
    {"UAE", "ARE"}, {"UGA", "UGA"}, {"UKR", "UKR"}, {"URU", "URY"}, {"USA", "USA"}, {"UZB", "UZB"},
    {"VAN", "VUT"}, {"VEN", "VEN"}, {"VIE", "VNM"}, {"VIN", "VCT"}, {"YEM", "YEM"}, {"ZAM", "ZMB"},
    {"ZIM", "ZWE"},
};

// Two indexes over the same list, one for each question asked of it. The map's values, like its
// keys, are views of string literals, so a lookup copies no text.
struct Tables {
  // Keys point into kNations, which lives as long as the program.
  absl::flat_hash_map<std::string_view, std::string_view> sport_of_iso3;
  // Kept apart because the map is keyed by ISO code: GER is a sports code but no key there, and
  // finding it among the values would mean a full scan.
  absl::flat_hash_set<std::string_view> sport_codes;

  Tables() {
    for (const NationCodes& nation : kNations) {
      // emplace keeps the first entry for a key, so if an ISO code were listed twice the later
      // sports code would be ignored here, yet still enter sport_codes.
      sport_of_iso3.emplace(nation.iso3, nation.sport);
      sport_codes.insert(nation.sport);
    }
  }
};

// The function-local static is constructed on the first call, and C++ makes threads that arrive
// meanwhile wait until it is complete. The reference is const, so callers cannot change the shared
// tables.
const Tables& TheTables() {
  static const Tables kTables;
  return kTables;
}

}  // namespace

// The match is exact, so "deu" finds nothing while "DEU" gives "GER". The same letters can mean
// different countries in the two lists: ISO BRN is Brunei and gives "BRU", while the sports code
// BRN belongs to the country whose ISO code is BHR. Pass only ISO codes here.
std::string_view OlympicCodeOfIso3(std::string_view iso3) {
  const auto found = TheTables().sport_of_iso3.find(iso3);
  return found == TheTables().sport_of_iso3.end() ? std::string_view() : found->second;
}

// Says only that the code is in the sports list, not which list a text was written in: "FRA" is
// true and is an ISO code as well, while "DEU" is false.
bool IsOlympicCode(std::string_view code) { return TheTables().sport_codes.contains(code); }

}  // namespace ks::answer
