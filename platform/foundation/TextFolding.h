#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

// Folding of texts for comparison, the one rule behind the item search, the
// template search, the string helpers and the predicate options [c] and [d],
// so that all of them find the same texts. Texts are UTF-8; a malformed byte
// is kept as it is, as a character of its own that equals no letter.
//
// Each fold removes one kind of difference:
//  - Case: full Unicode case folding, independent of the user's language
//    ("ß" and "SS" both give "ss"; "İ" gives "i" + U+0307; "ı" stays "ı").
//  - Diacritics: canonical decomposition, then every non-spacing mark goes
//    ("é" and "e" + U+0301 give "e"; "ø", "ł" and "æ" have no mark and stay).
//  - Width: the wide and narrow forms become the ordinary ones ("Ａ" gives
//    "A", a half-width katakana the full-width one).
// Precomposed and decomposed forms of a text always fold alike: the result is
// in canonical composed form (NFC). Plain ASCII is folded byte by byte; any
// other text needs the Unicode library and is left unfolded without it.
class TextFolding {
public:
    enum Fold : unsigned { Case = 1, Diacritics = 2, Width = 4 };
    // The search's rule: every difference above goes.
    static constexpr unsigned kSearch = Case | Diacritics | Width;

    // The text folded by the given folds (a combination of Fold); no fold
    // answers the text unchanged.
    static std::string fold(std::string_view text, unsigned folds);

    // The same appended to `out`; answers the number of bytes appended. Every
    // intermediate copy is wiped before release (the texts may be secrets).
    static size_t appendFolded(std::string_view text, unsigned folds, std::string& out);
};

}  // namespace platform
