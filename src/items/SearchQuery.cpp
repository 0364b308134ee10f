/*
 * Cuts a search text into terms and prepares each once, so matching need not parse again. The
 * constructor lower-cases a piece, picks its kind from the prefix, then derives the argument from
 * both; that order lets "KIND:PDF" count as a filter. The two checks at the end let a search
 * choose a cheaper path.
 */
#include "items/SearchQuery.h"

#include <algorithm>
#include <string_view>

#include "common/NSString+extensionUtil.h"
#include "platform/foundation/UnicodeText.h"
#include "items/TextFormat.h"
#include "platform/foundation/TextFolding.h"
#include "platform/foundation/UnicodeText.h"

namespace kestrin {

namespace {

// Each minimum is the prefix length plus one: "kind:p" has 6 units and is a filter, while "kind:"
// has 5 and falls through to a plain word.
SearchQuery::Kind kindOf(const std::string& term) {
    const size_t length = platform::unicode::utf16Length(term);
    if (TextFormat::startsWith(term, "kind:") && length >= 6) return SearchQuery::Kind::Kind;
    if (TextFormat::startsWith(term, "favorite:") && length >= 10) return SearchQuery::Kind::Favorite;
    if (term == "*") return SearchQuery::Kind::Every;
    if (TextFormat::startsWith(term, "cat:") && length >= 5) return SearchQuery::Kind::Category;
    return SearchQuery::Kind::Plain;
}

std::string argumentOf(const std::string& term, SearchQuery::Kind kind) {
    switch (kind) {
        case SearchQuery::Kind::Kind:
            return TextFormat::replaceAll(term, "kind:", "");
        case SearchQuery::Kind::Favorite:
            return platform::unicode::lowercase(TextFormat::replaceAll(term, "favorite:", ""));
        case SearchQuery::Kind::Category:
            return platform::unicode::lowercase(TextFormat::replaceAll(term, "cat:", ""));
        case SearchQuery::Kind::Plain:
            return platform::TextFolding::fold(term, platform::TextFolding::kSearch);
        case SearchQuery::Kind::Every:
            break;
    }
    // Reached for "*", which has nothing to compare and keeps an empty argument.
    return {};
}

}  // namespace

SearchQuery::SearchQuery(const std::string& text) {
    size_t start = 0;
    // Stepping past the end stops the loop: "a  b" has size 4 and gives "a", an empty piece and
    // "b", after which start is 5.
    while (start <= text.size()) {
        const size_t space = text.find(' ', start);
        const size_t end = space == std::string::npos ? text.size() : space;
        const std::string_view piece(text.data() + start, end - start);
        start = end + 1;
        const size_t first = piece.find_first_not_of(' ');
        if (first == std::string_view::npos) continue;
        Term term;
        term.text = platform::unicode::lowercase(piece.substr(first, piece.find_last_not_of(' ') - first + 1));
        term.kind = kindOf(term.text);
        term.argument = argumentOf(term.text, term.kind);
        terms_.push_back(std::move(term));
    }
}

bool SearchQuery::hasPlainTerm() const {
    return std::any_of(terms_.begin(), terms_.end(), [](const Term& term) { return term.kind == Kind::Plain; });
}

bool SearchQuery::isFileKindOnly() const {
    // The emptiness check is needed because all_of is true for no terms, as with a text of spaces.
    return !terms_.empty() &&
           std::all_of(terms_.begin(), terms_.end(), [](const Term& term) { return term.kind == Kind::Kind; });
}

}  // namespace kestrin
