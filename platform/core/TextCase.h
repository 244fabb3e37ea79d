// Text without regard to case, for UTF-8: every letter that has a case folds, not only ASCII
// ("Ä" and "ä", "É" and "é", "Σ" and "σ"). One code point maps to one code point (simple case
// folding), so a folded text stays comparable piece by piece. Bytes that are not valid UTF-8
// pass through unchanged and compare by their byte value, after every valid code point.
#pragma once

#include <string>
#include <string_view>

namespace qvtext {

// The text with every letter folded (lower case for nearly every script).
std::string FoldCase(std::string_view s);
// The text with every letter in upper or lower case.
std::string ToUpper(std::string_view s);
std::string ToLower(std::string_view s);

// <0, 0 or >0 as a is before, equal to or after b when both are folded; order by folded code
// point, which for ASCII is the byte order of the folded text.
int CompareNoCase(std::string_view a, std::string_view b);
inline bool EqualNoCase(std::string_view a, std::string_view b) { return CompareNoCase(a, b) == 0; }

// The next code point of s at i, folded; i moves past it. An invalid byte gives 0x110000 + byte.
// Callers that search folded text (a LIKE pattern) walk both sides with this.
unsigned NextFolded(std::string_view s, size_t& i);

// Appends the UTF-8 form of a code point (up to 0x10FFFF; the caller has checked that it is one).
void AppendUtf8(std::string& out, unsigned long cp);

// The order a reader expects (the Unicode collation of the root locale): accented letters beside
// their base letter, "Ärzte" beside "Arzt" and "école" beside "ecole", all before "zebra".
// CollateNoCase ignores case; texts it would find alike yet that differ without regard to case
// ("ß" and "ss") are ordered by CompareNoCase, so 0 means what CompareNoCase calls equal.
// Collate minds case, and 0 means the same bytes.
int CollateNoCase(std::string_view a, std::string_view b);
int Collate(std::string_view a, std::string_view b);
// CollateNoCase without its shortcut for ASCII texts: the same results, slower; for checks.
int CollateNoCaseFull(std::string_view a, std::string_view b);
// Changes whenever the order of CollateNoCase may change (the collation data's version): what
// is sorted by it, such as an index, must be sorted again when this differs.
unsigned CollationVersion();

}  // namespace qvtext
