/*
 * Scores how far a given password is from each item's main password and counts the close ones.
 * Items come from a store or a list, pass the exclusion and empty-password filters, and are
 * compared through an edit distance table. Both sides are normalised for the comparison only.
 */
#include "browser/PasswordCorrelation.h"

#include <algorithm>

#include "items/ContextManagement+InteractionControllers.h"
#include "items/ItemInterationController.h"
#include "platform/foundation/UnicodeText.h"
#include "store/ContextManagement.h"

namespace kestrin {

namespace {

// Trimmed of white space and line breaks at both ends, lower-cased, as UTF-16 units.
std::u16string normalised(const std::string& text) {
    std::u32string points = platform::unicode::decodeUTF8(text);
    auto first = std::find_if_not(points.begin(), points.end(), platform::unicode::isWhitespaceOrNewline);
    // For text that is all white space, first is the end and last the beginning; the test below
    // then yields "" instead of building a reversed range.
    auto last = std::find_if_not(points.rbegin(), points.rend(), platform::unicode::isWhitespaceOrNewline).base();
    const std::string trimmed = first < last ? platform::unicode::encodeUTF8(std::u32string(first, last)) : "";
    return platform::unicode::toUTF16(platform::unicode::lowercase(trimmed));
}

}  // namespace

float PasswordCorrelation::compareString(const std::string& a, const std::string& b) {
    const std::u16string s = normalised(a);
    const std::u16string t = normalised(b);
    const long n1 = static_cast<long>(s.size());
    const long n2 = static_cast<long>(t.size());
    // An empty side is as far as the other side is long: nothing is "similar" to an empty password.
    if (n1 == 0 || n2 == 0) return static_cast<float>(std::max(n1, n2));
    // Cell (i, j) holds the distance between the first i units of s and the first j of t. The
    // extra row and column stand for the empty prefix, so two 16-unit passwords take 17 x 17
    // cells.
    std::vector<long> d(static_cast<size_t>((n1 + 1) * (n2 + 1)));
    auto at = [&](long i, long j) -> long& { return d[static_cast<size_t>(i * (n2 + 1) + j)]; };
    // Reducing i units to nothing takes i deletions; the next loop does the same for insertions.
    for (long i = 0; i <= n1; ++i) at(i, 0) = i;
    for (long j = 0; j <= n2; ++j) at(0, j) = j;
    for (long i = 1; i <= n1; ++i) {
        for (long j = 1; j <= n2; ++j) {
            const long cost = s[i - 1] == t[j - 1] ? 0 : 1;
            // The three candidates are a deletion, an insertion, and a substitution that is free
            // when the units match. The cells above, to the left and diagonally before must be
            // filled already, which the loop order ensures.
            at(i, j) = smallestOf(at(i - 1, j) + 1, at(i, j - 1) + 1, at(i - 1, j - 1) + cost);
            // Two neighbours swapped count as one edit: "ab" against "ba" scores 1 here, where the
            // three candidates above give 2. The i and j tests keep the index i - 2, j - 2 inside
            // the table.
            if (i > 1 && j > 1 && s[i - 1] == t[j - 2] && s[i - 2] == t[j - 1])
                at(i, j) = smallestOf(at(i, j), at(i - 2, j - 2) + cost);
        }
    }
    return static_cast<float>(at(n1, n2));
}

long PasswordCorrelation::smallestOf(long a, long b, long c) { return std::min({a, b, c}); }

long PasswordCorrelation::smallestOf(long a, long b) { return std::min(a, b); }

std::vector<PasswordCorrelation::ScoredItem> PasswordCorrelation::itemScoredInfos(
    const std::vector<std::shared_ptr<ItemInterationController>>& items, const std::string& password,
    const std::vector<std::string>& excludingItemIDs) {
    std::vector<ScoredItem> scored;
    for (const auto& item : items) {
        if (!item) continue;
        const auto id = item->itemID();
        // An item without an identifier cannot be excluded, so it is still scored.
        if (id && std::find(excludingItemIDs.begin(), excludingItemIDs.end(), *id) != excludingItemIDs.end()) continue;
        const auto main = item->mainPassword();
        if (!main || main->empty()) continue;
        // "Secret " against "secret" scores 0, yet the entry keeps the stored spelling.
        scored.push_back({item, *main, compareString(password, *main)});
    }
    return scored;
}

std::vector<PasswordCorrelation::ScoredItem> PasswordCorrelation::itemScoredInfosInContext(
    const ContextObject& store, const std::string& password, const std::vector<std::string>& excludingItemIDs) {
    auto registry = ContextManagement::sharedInstance();
    // Without a registry, or without a list from it, the result is empty and the count therefore
    // 0.
    if (!registry) return {};
    const auto items = InteractionControllers::itemICsInContext(*registry, store, nullptr, std::nullopt);
    return items ? itemScoredInfos(*items, password, excludingItemIDs) : std::vector<ScoredItem>{};
}

unsigned long PasswordCorrelation::countBelow(const std::vector<ScoredItem>& scored, double threshold) {
    return static_cast<unsigned long>(std::count_if(scored.begin(), scored.end(), [threshold](const ScoredItem& entry) {
        // With a threshold of 5, a score of 4 counts and a score of 5 does not.
        return static_cast<double>(entry.score) < threshold;
    }));
}

unsigned long PasswordCorrelation::numberOfCompromisedPasswordInContext(const ContextObject& store,
                                                                        const std::string& password,
                                                                        const std::vector<std::string>& excludingItemIDs,
                                                                        double threshold) {
    return countBelow(itemScoredInfosInContext(store, password, excludingItemIDs), threshold);
}

}  // namespace kestrin
