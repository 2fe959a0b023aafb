/*
 * Links place names to the adjectives of their people, and passes names and codes on to the shared
 * look-ups of countries and states. One constant table of name and adjective rows feeds both
 * adjective operations: each derives its own structure from it on first use and only reads it
 * afterwards. DemonymsOf goes from a place to its adjectives, KnownDemonyms lists the adjectives
 * alone, and NamesPlaceOrPeople joins that list with the code look-ups to test a phrase. Full
 * names are lower-cased before a look-up, while codes go through as written.
 */
#include "answer/place_names.h"

#include <absl/container/flat_hash_map.h>

#include <algorithm>
#include <array>
#include <utility>

#include "answer/words.h"

namespace ks::answer {
namespace {

// The adjectives of the places people most often group things by, each under every name of its
// place. One adjective per row; a place with several names has several rows.
constexpr std::array<std::pair<std::string_view, std::string_view>, 214> kDemonyms = {{
    {"usa", "american"},
    {"us", "american"},
    {"united states", "american"},
    {"united states of america", "american"},
    {"america", "american"},
    {"japan", "japanese"},
    {"europe", "european"},
    {"asia", "asian"},
    {"africa", "african"},
    {"china", "chinese"},
    {"india", "indian"},
    {"germany", "german"},
    {"france", "french"},
    {"italy", "italian"},
    {"spain", "spanish"},
    {"uk", "british"},
    {"united kingdom", "british"},
    {"great britain", "british"},
    {"britain", "british"},
    {"gb", "british"},
    {"canada", "canadian"},
    {"mexico", "mexican"},
    {"brazil", "brazilian"},
    {"australia", "australian"},
    {"russia", "russian"},
    {"south korea", "korean"},
    {"korea", "korean"},
    {"sweden", "swedish"},
    {"norway", "norwegian"},
    {"denmark", "danish"},
    {"finland", "finnish"},
    {"netherlands", "dutch"},
    {"belgium", "belgian"},
    {"switzerland", "swiss"},
    {"austria", "austrian"},
    {"poland", "polish"},
    {"portugal", "portuguese"},
    {"greece", "greek"},
    {"ireland", "irish"},
    {"turkey", "turkish"},
    {"argentina", "argentine"},
    {"argentina", "argentinian"},
    {"chile", "chilean"},
    {"egypt", "egyptian"},
    {"south africa", "south african"},
    {"north america", "north american"},
    {"south america", "south american"},
    {"latin america", "latin american"},
    {"scotland", "scottish"},
    {"england", "english"},
    {"wales", "welsh"},
    {"peru", "peruvian"},
    {"israel", "israeli"},
    {"iran", "iranian"},
    {"pakistan", "pakistani"},
    {"nigeria", "nigerian"},
    {"kenya", "kenyan"},
    {"thailand", "thai"},
    {"vietnam", "vietnamese"},
    {"indonesia", "indonesian"},
    {"philippines", "filipino"},
    {"colombia", "colombian"},
    {"latvia", "latvian"},
    {"estonia", "estonian"},
    {"lithuania", "lithuanian"},
    {"iceland", "icelandic"},
    {"ukraine", "ukrainian"},
    {"belarus", "belarusian"},
    {"moldova", "moldovan"},
    {"romania", "romanian"},
    {"bulgaria", "bulgarian"},
    {"serbia", "serbian"},
    {"croatia", "croatian"},
    {"bosnia and herzegovina", "bosnian"},
    {"bosnia & herzegovina", "bosnian"},
    {"bosnia", "bosnian"},
    {"slovenia", "slovenian"},
    {"slovakia", "slovak"},
    {"czech republic", "czech"},
    {"czechia", "czech"},
    {"hungary", "hungarian"},
    {"albania", "albanian"},
    {"north macedonia", "macedonian"},
    {"macedonia", "macedonian"},
    {"montenegro", "montenegrin"},
    {"luxembourg", "luxembourgish"},
    {"monaco", "monegasque"},
    {"andorra", "andorran"},
    {"san marino", "sammarinese"},
    {"malta", "maltese"},
    {"cyprus", "cypriot"},
    {"holland", "dutch"},
    {"the netherlands", "dutch"},
    {"russian federation", "russian"},
    {"armenia", "armenian"},
    {"azerbaijan", "azerbaijani"},
    {"kazakhstan", "kazakh"},
    {"uzbekistan", "uzbek"},
    {"turkmenistan", "turkmen"},
    {"kyrgyzstan", "kyrgyz"},
    {"tajikistan", "tajik"},
    {"afghanistan", "afghan"},
    {"iraq", "iraqi"},
    {"syria", "syrian"},
    {"lebanon", "lebanese"},
    {"jordan", "jordanian"},
    {"saudi arabia", "saudi"},
    {"yemen", "yemeni"},
    {"oman", "omani"},
    {"united arab emirates", "emirati"},
    {"uae", "emirati"},
    {"qatar", "qatari"},
    {"bahrain", "bahraini"},
    {"kuwait", "kuwaiti"},
    {"bangladesh", "bangladeshi"},
    {"sri lanka", "sri lankan"},
    {"nepal", "nepalese"},
    {"bhutan", "bhutanese"},
    {"maldives", "maldivian"},
    {"myanmar", "burmese"},
    {"burma", "burmese"},
    {"myanmar (burma)", "burmese"},
    {"cambodia", "cambodian"},
    {"laos", "laotian"},
    {"malaysia", "malaysian"},
    {"singapore", "singaporean"},
    {"brunei", "bruneian"},
    {"timor-leste", "timorese"},
    {"east timor", "timorese"},
    {"mongolia", "mongolian"},
    {"north korea", "north korean"},
    {"taiwan", "taiwanese"},
    {"viet nam", "vietnamese"},
    {"philippines", "philippine"},
    {"republic of korea", "korean"},
    {"fiji", "fijian"},
    {"samoa", "samoan"},
    {"tonga", "tongan"},
    {"tuvalu", "tuvaluan"},
    {"nauru", "nauruan"},
    {"palau", "palauan"},
    {"marshall islands", "marshallese"},
    {"algeria", "algerian"},
    {"morocco", "moroccan"},
    {"tunisia", "tunisian"},
    {"libya", "libyan"},
    {"sudan", "sudanese"},
    {"south sudan", "south sudanese"},
    {"ethiopia", "ethiopian"},
    {"eritrea", "eritrean"},
    {"djibouti", "djiboutian"},
    {"somalia", "somali"},
    {"uganda", "ugandan"},
    {"tanzania", "tanzanian"},
    {"rwanda", "rwandan"},
    {"burundi", "burundian"},
    {"angola", "angolan"},
    {"zambia", "zambian"},
    {"zimbabwe", "zimbabwean"},
    {"malawi", "malawian"},
    {"mozambique", "mozambican"},
    {"namibia", "namibian"},
    {"botswana", "botswanan"},
    {"eswatini", "swazi"},
    {"swaziland", "swazi"},
    {"madagascar", "malagasy"},
    {"mauritius", "mauritian"},
    {"seychelles", "seychellois"},
    {"comoros", "comorian"},
    {"cameroon", "cameroonian"},
    {"gabon", "gabonese"},
    {"chad", "chadian"},
    {"niger", "nigerien"},
    {"ghana", "ghanaian"},
    {"ivory coast", "ivorian"},
    {"côte d’ivoire", "ivorian"},
    {"côte d'ivoire", "ivorian"},
    {"cote d'ivoire", "ivorian"},
    {"liberia", "liberian"},
    {"sierra leone", "sierra leonean"},
    {"senegal", "senegalese"},
    {"gambia", "gambian"},
    {"the gambia", "gambian"},
    {"mali", "malian"},
    {"burkina faso", "burkinabe"},
    {"benin", "beninese"},
    {"togo", "togolese"},
    {"mauritania", "mauritanian"},
    {"cape verde", "cape verdean"},
    {"cabo verde", "cape verdean"},
    {"cuba", "cuban"},
    {"jamaica", "jamaican"},
    {"haiti", "haitian"},
    {"dominican republic", "dominican"},
    {"bahamas", "bahamian"},
    {"the bahamas", "bahamian"},
    {"barbados", "barbadian"},
    {"trinidad and tobago", "trinidadian"},
    {"trinidad & tobago", "trinidadian"},
    {"grenada", "grenadian"},
    {"belize", "belizean"},
    {"guatemala", "guatemalan"},
    {"honduras", "honduran"},
    {"el salvador", "salvadoran"},
    {"nicaragua", "nicaraguan"},
    {"costa rica", "costa rican"},
    {"panama", "panamanian"},
    {"venezuela", "venezuelan"},
    {"ecuador", "ecuadorian"},
    {"bolivia", "bolivian"},
    {"paraguay", "paraguayan"},
    {"uruguay", "uruguayan"},
    {"guyana", "guyanese"},
    {"suriname", "surinamese"},
}};

}  // namespace

// Walks the rows in table order and keeps an adjective where it first appears, so the list follows
// the table and not the alphabet. "american" stands on five rows, from "usa" to "america", and
// enters once. The views point at the table's string literals, so they stay valid for the whole
// run.
const std::vector<std::string_view>& KnownDemonyms() {
  // The language runs this initialiser once, even when several threads call first together. The
  // vector is never freed, so code that runs while the program exits can still read it.
  static const auto* const kKnown = [] {
    auto* known = new std::vector<std::string_view>();
    for (const auto& [name, demonym] : kDemonyms) {
      // A linear search is enough here: the list is built once, from a few hundred rows at most.
      if (std::find(known->begin(), known->end(), demonym) == known->end()) {
        known->push_back(demonym);
      }
    }
    return known;
  }();
  return *kKnown;
}

// The two code look-ups ignore case, but the adjective is compared byte for byte, so "japanese" is
// found and "Japanese" is not. Callers lower-case the words first if they may hold an adjective.
// The whole phrase must match: "japanese cars" is no adjective in the list.
bool NamesPlaceOrPeople(std::string_view words) {
  const std::vector<std::string_view>& demonyms = KnownDemonyms();
  return !PlaceCodesOf(PlaceKind::kCountry, words).empty() ||
         !PlaceCodesOf(PlaceKind::kUsState, words).empty() ||
         std::find(demonyms.begin(), demonyms.end(), words) != demonyms.end();
}

// Gathers all rows of one name into one list, in row order, wherever they stand in the table:
// "philippines" gives "filipino" and then "philippine", though the rows are far apart. A new
// spelling of a place needs its own row with the adjective repeated, as "uk" and "great britain"
// have.
const std::vector<std::string_view>& DemonymsOf(std::string_view place) {
  static const auto* const kByPlace = [] {
    auto* by_place = new absl::flat_hash_map<std::string, std::vector<std::string_view>>();
    // operator[] makes an empty list at a name's first row and later rows append to it. The keys
    // are stored as the table writes them, so a row whose name held a capital would never be found
    // by the lower-cased look-up below.
    for (const auto& [name, demonym] : kDemonyms) (*by_place)[std::string(name)].push_back(demonym);
    return by_place;
  }();
  // The function returns a reference, so the empty answer must outlive the call; a temporary
  // vector here would dangle.
  static const std::vector<std::string_view> kNone;
  const auto found = kByPlace->find(LowerKeepOffsets(place));
  // find adds nothing for an unknown place, so the map never changes once built. The returned
  // references depend on this: a flat_hash_map moves its values when it grows, and an insertion
  // here could leave earlier callers with dangling references.
  return found == kByPlace->end() ? kNone : found->second;
}

// The code is not lower-cased, unlike the name in PlaceCodesOf, because codes are matched in
// capitals: "TX" finds Texas and "tx" does not.
const std::vector<std::string>& PlaceNamesOf(PlaceKind kind, std::string_view code) {
  return PlaceNamesOfCode(kind, code);
}

// The lower-cased name is a temporary that ends with this statement, so the reference returned has
// to be to the look-up's own list and never to anything held by the argument.
const std::vector<std::string>& PlaceCodesOf(PlaceKind kind, std::string_view name) {
  return PlaceCodesOfName(kind, LowerKeepOffsets(name));
}

}  // namespace ks::answer
