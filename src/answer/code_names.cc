#include "answer/code_names.h"

#include <absl/container/flat_hash_map.h>
#include <absl/container/flat_hash_set.h>

#include <algorithm>
#include <span>
#include <string>
#include <vector>

namespace ks::answer {
namespace {

struct CodeNames {
  std::string_view code;
  std::string_view names;  // lower case, "|" between the forms
};

constexpr CodeNames kContinents[] = {
    {"AF", "africa"},        {"AN", "antarctica"}, {"AS", "asia"},          {"EU", "europe"},
    {"NA", "north america"}, {"OC", "oceania"},    {"SA", "south america"},
};

// The currencies in use, by ISO 4217 code, with their English names and the short forms people
// say when only one currency has them ("yen", "zloty"); "dollar", "peso" or "franc" alone name
// many and stand nowhere.
constexpr CodeNames kCurrencies[] = {
    {"AED", "uae dirham|emirati dirham|united arab emirates dirham"},
    {"AFN", "afghan afghani|afghani"},
    {"ALL", "albanian lek|lek"},
    {"AMD", "armenian dram|dram"},
    {"ANG", "netherlands antillean guilder|antillean guilder"},
    {"AOA", "angolan kwanza|kwanza"},
    {"ARS", "argentine peso|argentinian peso"},
    {"AUD", "australian dollar"},
    {"AWG", "aruban florin"},
    {"AZN", "azerbaijani manat"},
    {"BAM", "bosnia-herzegovina convertible mark|convertible mark"},
    {"BBD", "barbadian dollar|barbados dollar"},
    {"BDT", "bangladeshi taka|taka"},
    {"BGN", "bulgarian lev|lev"},
    {"BHD", "bahraini dinar"},
    {"BIF", "burundian franc"},
    {"BMD", "bermudan dollar|bermudian dollar"},
    {"BND", "brunei dollar"},
    {"BOB", "bolivian boliviano|boliviano"},
    {"BRL", "brazilian real"},
    {"BSD", "bahamian dollar"},
    {"BTN", "bhutanese ngultrum|ngultrum"},
    {"BWP", "botswanan pula|pula"},
    {"BYN", "belarusian ruble|belarusian rouble"},
    {"BZD", "belize dollar"},
    {"CAD", "canadian dollar"},
    {"CDF", "congolese franc"},
    {"CHF", "swiss franc"},
    {"CLP", "chilean peso"},
    {"CNY", "chinese yuan|yuan|renminbi"},
    {"COP", "colombian peso"},
    {"CRC", "costa rican colon|costa rican col\u00f3n"},
    {"CUP", "cuban peso"},
    {"CVE", "cape verdean escudo"},
    {"CZK", "czech koruna|czech crown"},
    {"DJF", "djiboutian franc"},
    {"DKK", "danish krone|danish crown"},
    {"DOP", "dominican peso"},
    {"DZD", "algerian dinar"},
    {"EGP", "egyptian pound"},
    {"ERN", "eritrean nakfa|nakfa"},
    {"ETB", "ethiopian birr|birr"},
    {"EUR", "euro"},
    {"FJD", "fijian dollar"},
    {"FKP", "falkland islands pound"},
    {"GBP", "british pound|pound sterling|sterling|british pound sterling"},
    {"GEL", "georgian lari|lari"},
    {"GHS", "ghanaian cedi|cedi"},
    {"GIP", "gibraltar pound"},
    {"GMD", "gambian dalasi|dalasi"},
    {"GNF", "guinean franc"},
    {"GTQ", "guatemalan quetzal|quetzal"},
    {"GYD", "guyanese dollar|guyanaese dollar"},
    {"HKD", "hong kong dollar"},
    {"HNL", "honduran lempira|lempira"},
    {"HTG", "haitian gourde|gourde"},
    {"HUF", "hungarian forint|forint"},
    {"IDR", "indonesian rupiah|rupiah"},
    {"ILS", "israeli new shekel|israeli shekel|new shekel|shekel"},
    {"INR", "indian rupee"},
    {"IQD", "iraqi dinar"},
    {"IRR", "iranian rial"},
    {"ISK", "icelandic krona|icelandic kr\u00f3na"},
    {"JMD", "jamaican dollar"},
    {"JOD", "jordanian dinar"},
    {"JPY", "japanese yen|yen"},
    {"KES", "kenyan shilling"},
    {"KGS", "kyrgyzstani som|kyrgystani som"},
    {"KHR", "cambodian riel|riel"},
    {"KMF", "comorian franc"},
    {"KPW", "north korean won"},
    {"KRW", "south korean won|korean won"},
    {"KWD", "kuwaiti dinar"},
    {"KYD", "cayman islands dollar"},
    {"KZT", "kazakhstani tenge|tenge"},
    {"LAK", "lao kip|laotian kip|kip"},
    {"LBP", "lebanese pound"},
    {"LKR", "sri lankan rupee"},
    {"LRD", "liberian dollar"},
    {"LSL", "lesotho loti|loti"},
    {"LYD", "libyan dinar"},
    {"MAD", "moroccan dirham"},
    {"MDL", "moldovan leu"},
    {"MGA", "malagasy ariary|ariary"},
    {"MKD", "macedonian denar|denar"},
    {"MMK", "myanmar kyat|burmese kyat|kyat"},
    {"MNT", "mongolian tugrik|tugrik"},
    {"MOP", "macanese pataca|pataca"},
    {"MRU", "mauritanian ouguiya|ouguiya"},
    {"MUR", "mauritian rupee"},
    {"MVR", "maldivian rufiyaa|rufiyaa"},
    {"MWK", "malawian kwacha"},
    {"MXN", "mexican peso"},
    {"MYR", "malaysian ringgit|ringgit"},
    {"MZN", "mozambican metical|metical"},
    {"NAD", "namibian dollar"},
    {"NGN", "nigerian naira|naira"},
    {"NIO", "nicaraguan cordoba|nicaraguan c\u00f3rdoba|cordoba"},
    {"NOK", "norwegian krone|norwegian crown"},
    {"NPR", "nepalese rupee"},
    {"NZD", "new zealand dollar"},
    {"OMR", "omani rial"},
    {"PAB", "panamanian balboa|balboa"},
    {"PEN", "peruvian sol"},
    {"PGK", "papua new guinean kina|kina"},
    {"PHP", "philippine peso"},
    {"PKR", "pakistani rupee"},
    {"PLN", "polish zloty|zloty"},
    {"PYG", "paraguayan guarani"},
    {"QAR", "qatari riyal|qatari rial"},
    {"RON", "romanian leu"},
    {"RSD", "serbian dinar"},
    {"RUB", "russian ruble|russian rouble|ruble|rouble"},
    {"RWF", "rwandan franc"},
    {"SAR", "saudi riyal|saudi rial"},
    {"SBD", "solomon islands dollar"},
    {"SCR", "seychellois rupee"},
    {"SDG", "sudanese pound"},
    {"SEK", "swedish krona|swedish crown"},
    {"SGD", "singapore dollar"},
    {"SHP", "saint helena pound|st. helena pound|st helena pound"},
    {"SLE", "sierra leonean leone|leone"},
    {"SOS", "somali shilling"},
    {"SRD", "surinamese dollar"},
    {"SSP", "south sudanese pound"},
    {"STN", "sao tome and principe dobra|dobra"},
    {"SYP", "syrian pound"},
    {"SZL", "swazi lilangeni|lilangeni"},
    {"THB", "thai baht|baht"},
    {"TJS", "tajikistani somoni|somoni"},
    {"TMT", "turkmenistani manat"},
    {"TND", "tunisian dinar"},
    {"TOP", "tongan pa'anga|pa'anga|paanga"},
    {"TRY", "turkish lira"},
    {"TTD", "trinidad and tobago dollar"},
    {"TWD", "new taiwan dollar|taiwan dollar|taiwanese dollar"},
    {"TZS", "tanzanian shilling"},
    {"UAH", "ukrainian hryvnia|hryvnia"},
    {"UGX", "ugandan shilling"},
    {"USD", "us dollar|u.s. dollar|united states dollar|american dollar"},
    {"UYU", "uruguayan peso"},
    {"UZS", "uzbekistani som|uzbek som"},
    {"VES", "venezuelan bolivar|venezuelan bol\u00edvar|bolivar"},
    {"VND", "vietnamese dong|dong"},
    {"VUV", "vanuatu vatu|vatu"},
    {"WST", "samoan tala|tala"},
    {"XAF", "central african cfa franc"},
    {"XCD", "east caribbean dollar"},
    {"XOF", "west african cfa franc"},
    {"XPF", "cfp franc"},
    {"YER", "yemeni rial"},
    {"ZAR", "south african rand|rand"},
    {"ZMW", "zambian kwacha"},
    {"ZWL", "zimbabwean dollar"},
    // Codes no longer issued that files still hold.
    {"HRK", "croatian kuna|kuna"},
    {"LTL", "lithuanian litas|litas"},
    {"LVL", "latvian lats|lats"},
    {"EEK", "estonian kroon|kroon"},
    {"SLL", ""},
    {"MRO", ""},
    {"STD", ""},
    {"VEF", ""},
    {"BYR", ""},
    {"CUC", "cuban convertible peso"},
};

// The languages most often coded in files, by ISO 639-1 code, with their English names.
constexpr CodeNames kLanguages[] = {
    {"ar", "arabic"},     {"bg", "bulgarian"}, {"bn", "bengali"},    {"ca", "catalan"},
    {"cs", "czech"},      {"da", "danish"},    {"de", "german"},     {"el", "greek"},
    {"en", "english"},    {"eo", "esperanto"}, {"es", "spanish"},    {"et", "estonian"},
    {"fa", "persian"},    {"fi", "finnish"},   {"fr", "french"},     {"ga", "irish"},
    {"he", "hebrew"},     {"hi", "hindi"},     {"hr", "croatian"},   {"hu", "hungarian"},
    {"id", "indonesian"}, {"is", "icelandic"}, {"it", "italian"},    {"ja", "japanese"},
    {"ko", "korean"},     {"la", "latin"},     {"lt", "lithuanian"}, {"lv", "latvian"},
    {"ms", "malay"},      {"nl", "dutch"},     {"no", "norwegian"},  {"pl", "polish"},
    {"pt", "portuguese"}, {"ro", "romanian"},  {"ru", "russian"},    {"sk", "slovak"},
    {"sl", "slovenian"},  {"sr", "serbian"},   {"sv", "swedish"},    {"sw", "swahili"},
    {"ta", "tamil"},      {"te", "telugu"},    {"th", "thai"},       {"tl", "tagalog"},
    {"tr", "turkish"},    {"uk", "ukrainian"}, {"ur", "urdu"},       {"vi", "vietnamese"},
    {"zh", "chinese"},
};

struct Table {
  absl::flat_hash_map<std::string, std::string_view> code_of;  // name -> code
  absl::flat_hash_set<std::string> codes;
  absl::flat_hash_map<std::string, std::vector<std::string_view>> names_of;  // code -> names

  Table(std::span<const CodeNames> list, bool plurals) {
    for (const CodeNames& entry : list) {
      codes.emplace(entry.code);
      std::string_view names = entry.names;
      while (!names.empty()) {
        const size_t bar = std::min(names.find('|'), names.size());
        const std::string name(names.substr(0, bar));
        names_of[std::string(entry.code)].push_back(names.substr(0, bar));
        names.remove_prefix(std::min(bar + 1, names.size()));
        code_of.emplace(name, entry.code);
        // A currency is said in the plural as often ("prices in euros"); a language never is.
        if (plurals && !name.ends_with('s')) code_of.emplace(name + "s", entry.code);
      }
    }
  }
};

const Table& TableOf(CodeList list) {
  static const Table kContinentTable(kContinents, true);
  static const Table kCurrencyTable(kCurrencies, true);
  static const Table kLanguageTable(kLanguages, false);
  switch (list) {
    case CodeList::kContinent:
      return kContinentTable;
    case CodeList::kCurrency:
      return kCurrencyTable;
    case CodeList::kLanguage:
      return kLanguageTable;
  }
  return kContinentTable;
}

}  // namespace

std::string_view CodeOfName(CodeList list, std::string_view name) {
  const Table& table = TableOf(list);
  const auto found = table.code_of.find(std::string(name));
  return found == table.code_of.end() ? std::string_view() : found->second;
}

const std::vector<std::string_view>& NamesOfCode(CodeList list, std::string_view code) {
  static const std::vector<std::string_view> kNone;
  const Table& table = TableOf(list);
  const auto found = table.names_of.find(std::string(code));
  return found == table.names_of.end() ? kNone : found->second;
}

bool InCodeList(CodeList list, std::string_view code) {
  return TableOf(list).codes.contains(std::string(code));
}

}  // namespace ks::answer
