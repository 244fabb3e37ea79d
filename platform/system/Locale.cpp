/*
 * Answers locale queries from a fixed table of languages, with the default language taken from the
 * environment. A variable's value goes through AfxLanguageFromTag to become a language id;
 * GetLocaleInfoA turns the placeholder ids into such a real one, finds its row and copies out one
 * field. Nothing is cached, so a changed variable counts from the next call on.
 */
#include "system/Locale.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// One row per language and region. iso639 must be lower case and iso3166 upper case, because
// AfxLanguageFromTag folds a tag that way before comparing. The order of rows matters too, since
// both lookups fall back to the first row of a language.
struct Language {
  LANGID id;
  const char* iso639;
  const char* iso3166;  // "" for a language without a region (the neutral entry)
  const char* abbrev;
  const char* english;
  // UTF-8 bytes. A literal is split where a hex escape would otherwise swallow the next letter, as
  // in "\xC3\xA7" "ais".
  const char* native;
  const char* country;
};

// The languages the program can be asked about; the first entry of a language is its default
// region.
const Language kLanguages[] = {
    {0x0409, "en", "US", "ENU", "English (United States)", "English", "United States"},
    {0x0809, "en", "GB", "ENG", "English (United Kingdom)", "English", "United Kingdom"},
    {0x0C09, "en", "AU", "ENA", "English (Australia)", "English", "Australia"},
    {0x1009, "en", "CA", "ENC", "English (Canada)", "English", "Canada"},
    {0x1809, "en", "IE", "ENI", "English (Ireland)", "English", "Ireland"},
    {0x0407, "de", "DE", "DEU", "German (Germany)", "Deutsch", "Germany"},
    {0x0807, "de", "CH", "DES", "German (Switzerland)", "Deutsch", "Switzerland"},
    {0x0C07, "de", "AT", "DEA", "German (Austria)", "Deutsch", "Austria"},
    {0x040C, "fr", "FR", "FRA", "French (France)", "fran\xC3\xA7" "ais", "France"},
    {0x080C, "fr", "BE", "FRB", "French (Belgium)", "fran\xC3\xA7" "ais", "Belgium"},
    {0x0C0C, "fr", "CA", "FRC", "French (Canada)", "fran\xC3\xA7" "ais", "Canada"},
    {0x100C, "fr", "CH", "FRS", "French (Switzerland)", "fran\xC3\xA7" "ais", "Switzerland"},
    {0x0410, "it", "IT", "ITA", "Italian (Italy)", "italiano", "Italy"},
    {0x0C0A, "es", "ES", "ESN", "Spanish (Spain)", "espa\xC3\xB1ol", "Spain"},
    {0x080A, "es", "MX", "ESM", "Spanish (Mexico)", "espa\xC3\xB1ol", "Mexico"},
    {0x0416, "pt", "BR", "PTB", "Portuguese (Brazil)", "portugu\xC3\xAAs", "Brazil"},
    {0x0816, "pt", "PT", "PTG", "Portuguese (Portugal)", "portugu\xC3\xAAs", "Portugal"},
    {0x0413, "nl", "NL", "NLD", "Dutch (Netherlands)", "Nederlands", "Netherlands"},
    {0x0813, "nl", "BE", "NLB", "Dutch (Belgium)", "Nederlands", "Belgium"},
    {0x041D, "sv", "SE", "SVE", "Swedish (Sweden)", "svenska", "Sweden"},
    {0x0414, "nb", "NO", "NOR", "Norwegian (Bokmal)", "norsk (bokm\xC3\xA5l)", "Norway"},
    {0x0406, "da", "DK", "DAN", "Danish (Denmark)", "dansk", "Denmark"},
    {0x040B, "fi", "FI", "FIN", "Finnish (Finland)", "suomi", "Finland"},
    {0x0415, "pl", "PL", "PLK", "Polish (Poland)", "polski", "Poland"},
    {0x0405, "cs", "CZ", "CSY", "Czech (Czech Republic)", "\xC4\x8D" "e\xC5\xA1tina", "Czech Republic"},
    {0x040E, "hu", "HU", "HUN", "Hungarian (Hungary)", "magyar", "Hungary"},
    {0x0419, "ru", "RU", "RUS", "Russian (Russia)", "\xD1\x80\xD1\x83\xD1\x81\xD1\x81\xD0\xBA\xD0\xB8\xD0\xB9", "Russia"},
    {0x041F, "tr", "TR", "TRK", "Turkish (Turkey)", "T\xC3\xBCrk\xC3\xA7" "e", "Turkey"},
    {0x0408, "el", "GR", "ELL", "Greek (Greece)", "\xCE\x95\xCE\xBB\xCE\xBB\xCE\xB7\xCE\xBD\xCE\xB9\xCE\xBA\xCE\xAC", "Greece"},
    {0x0411, "ja", "JP", "JPN", "Japanese (Japan)", "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E", "Japan"},
    {0x0412, "ko", "KR", "KOR", "Korean (Korea)", "\xED\x95\x9C\xEA\xB5\xAD\xEC\x96\xB4", "Korea"},
    {0x0804, "zh", "CN", "CHS", "Chinese (PRC)", "\xE4\xB8\xAD\xE6\x96\x87", "People's Republic of China"},
    {0x0404, "zh", "TW", "CHT", "Chinese (Taiwan)", "\xE4\xB8\xAD\xE6\x96\x87", "Taiwan"},
    {0x0401, "ar", "SA", "ARA", "Arabic (Saudi Arabia)", "\xD8\xA7\xD9\x84\xD8\xB9\xD8\xB1\xD8\xA8\xD9\x8A\xD8\xA9", "Saudi Arabia"},
    {0x040D, "he", "IL", "HEB", "Hebrew (Israel)", "\xD7\xA2\xD7\x91\xD7\xA8\xD7\x99\xD7\xAA", "Israel"},
    {0x041E, "th", "TH", "THA", "Thai (Thailand)", "\xE0\xB9\x84\xE0\xB8\x97\xE0\xB8\xA2", "Thailand"},
    {0x0422, "uk", "UA", "UKR", "Ukrainian (Ukraine)", "\xD1\x83\xD0\xBA\xD1\x80\xD0\xB0\xD1\x97\xD0\xBD\xD1\x81\xD1\x8C\xD0\xBA\xD0\xB0", "Ukraine"},
    {0x0418, "ro", "RO", "ROM", "Romanian (Romania)", "rom\xC3\xA2n\xC4\x83", "Romania"},
    {0x041B, "sk", "SK", "SKY", "Slovak (Slovakia)", "sloven\xC4\x8Dina", "Slovakia"},
    {0x0424, "sl", "SI", "SLV", "Slovenian (Slovenia)", "sloven\xC5\xA1\xC4\x8Dina", "Slovenia"},
    {0x041A, "hr", "HR", "HRV", "Croatian (Croatia)", "hrvatski", "Croatia"},
    {0x0402, "bg", "BG", "BGR", "Bulgarian (Bulgaria)", "\xD0\xB1\xD1\x8A\xD0\xBB\xD0\xB3\xD0\xB0\xD1\x80\xD1\x81\xD0\xBA\xD0\xB8", "Bulgaria"},
    {0x042A, "vi", "VN", "VIT", "Vietnamese (Vietnam)", "Ti\xE1\xBA\xBFng Vi\xE1\xBB\x87t", "Vietnam"},
    {0x0421, "id", "ID", "IND", "Indonesian (Indonesia)", "Bahasa Indonesia", "Indonesia"},
};

// Looks for the exact id first, then falls back by primary language. 0x0007 finds 0x0407, and
// 0x040A, which has no row, finds 0x0C0A, the first Spanish one. Another sublanguage without a
// row, such as 0x1407, gives null.
const Language* Find(LANGID id) {
  for (const Language& l : kLanguages)
    if (l.id == id) return &l;
  // A primary language alone (sublanguage 0 or the default 1) is its first region.
  if (SUBLANGID(id) <= 1)
    for (const Language& l : kLanguages)
      if (PRIMARYLANGID(l.id) == PRIMARYLANGID(id)) return &l;
  return nullptr;
}

// The first variable that is set and not empty decides alone. If its language is unknown the
// answer is English (United States), and later variables are not tried: LC_ALL=xx_YY with
// LANG=de_DE gives 0x0409.
LANGID FromEnvironment(bool messages) {
  const char* names[] = {"LC_ALL", messages ? "LC_MESSAGES" : "LC_CTYPE", "LANG"};
  for (const char* n : names) {
    const char* v = std::getenv(n);
    if (v && *v) {
      LANGID id = AfxLanguageFromTag(v);
      return id ? id : 0x0409;
    }
  }
  return 0x0409;
}

// Replaces the user, system and neutral placeholders by a real id. This has to come before Find,
// because their primary language is 0 and no row has that. Other ids pass through unchecked.
LANGID Resolve(LCID lcid) {
  LANGID id = LANGIDFROMLCID(lcid);
  if (id == LANG_USER_DEFAULT || id == 0) return GetUserDefaultLangID();
  if (id == LANG_SYSTEM_DEFAULT) return GetSystemDefaultLangID();
  return id;
}

}  // namespace

// "de_AT.UTF-8" is cut to "de_AT", split into "de" and "AT", and gives 0x0C07. A region without a
// row falls back to the language's first one, so "de_LU" gives 0x0407.
LANGID AfxLanguageFromTag(LPCSTR lpszTag) {
  if (!lpszTag) return 0;
  std::string tag(lpszTag);
  // Cutting off the encoding and modifier first lets "C.UTF-8" match the plain "C" below.
  tag = tag.substr(0, tag.find_first_of(".@"));
  if (tag.empty() || tag == "C" || tag == "POSIX") return 0x0409;
  std::string lang, region;
  size_t sep = tag.find_first_of("_-");
  // Without a separator this takes the whole tag and region stays empty, so "fr" ends at the
  // fallback, 0x040C.
  lang = tag.substr(0, sep);
  if (sep != std::string::npos) region = tag.substr(sep + 1);
  // The cast matters: tolower and toupper are undefined for negative char values.
  for (char& c : lang) c = (char)std::tolower((unsigned char)c);
  for (char& c : region) c = (char)std::toupper((unsigned char)c);
  // The table knows Norwegian only as "nb", so the other two tags are mapped to it.
  if (lang == "no" || lang == "nn") lang = "nb";
  const Language* first = nullptr;
  for (const Language& l : kLanguages) {
    if (lang != l.iso639) continue;
    if (!first) first = &l;
    if (region == l.iso3166) return l.id;
  }
  return first ? first->id : 0;
}

// Locale ids follow LC_CTYPE and the interface language LC_MESSAGES. With LC_ALL unset,
// LC_CTYPE=de_DE and LC_MESSAGES=en_GB, the first pair gives 0x0407 and the second 0x0809.
LANGID GetUserDefaultLangID() { return FromEnvironment(false); }
LANGID GetSystemDefaultLangID() { return FromEnvironment(false); }
LANGID GetUserDefaultUILanguage() { return FromEnvironment(true); }
LANGID GetSystemDefaultUILanguage() { return FromEnvironment(true); }
LCID GetUserDefaultLCID() { return MAKELCID(GetUserDefaultLangID(), SORT_DEFAULT); }
LCID GetSystemDefaultLCID() { return MAKELCID(GetSystemDefaultLangID(), SORT_DEFAULT); }
LCID GetThreadLocale() { return GetUserDefaultLCID(); }
UINT GetACP() { return CP_UTF8; }

int GetLocaleInfoA(LCID Locale, LCTYPE LCType, LPSTR lpLCData, int cchData) {
  const Language* l = Find(Resolve(Locale));
  if (!l || cchData < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  char number[16];
  std::string value;
  // The flag is masked off because there are no user overrides here; the answer is the same with
  // or without it.
  switch (LCType & ~LOCALE_NOUSEROVERRIDE) {
    case LOCALE_ILANGUAGE:
      // Four hex digits without a prefix, such as "0409".
      std::snprintf(number, sizeof number, "%04x", l->id);
      value = number;
      break;
    case LOCALE_SLANGUAGE:
    case LOCALE_SENGLANGUAGE: value = l->english; break;
    case LOCALE_SABBREVLANGNAME: value = l->abbrev; break;
    case LOCALE_SNATIVELANGNAME: value = l->native; break;
    case LOCALE_SCOUNTRY:
    case LOCALE_SENGCOUNTRY:
    case LOCALE_SNATIVECTRYNAME: value = l->country; break;
    case LOCALE_SABBREVCTRYNAME:
    case LOCALE_SISO3166CTRYNAME: value = l->iso3166; break;
    case LOCALE_SISO639LANGNAME: value = l->iso639; break;
    case LOCALE_IDEFAULTANSICODEPAGE: value = "65001"; break;
    case LOCALE_IDEFAULTCODEPAGE: value = "65001"; break;
    case LOCALE_SDECIMAL: value = "."; break;
    case LOCALE_STHOUSAND: value = ","; break;
    default: SetLastError(ERROR_INVALID_PARAMETER); return 0;
  }
  // Counts bytes, not letters: the native name of French is 8 letters but 9 bytes, so it needs 10.
  int needed = (int)value.size() + 1;
  // The size query comes before the pointer check, so lpLCData may be null for it.
  if (cchData == 0) return needed;
  if (!lpLCData || cchData < needed) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  std::memcpy(lpLCData, value.c_str(), (size_t)needed);
  return needed;
}
