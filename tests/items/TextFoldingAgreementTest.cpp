// The item search and the predicate engine fold texts by one rule: every
// search term finds exactly the texts that CONTAINS[cd] and LIKE[cd] find,
// in SQL and in memory.
#include <gtest/gtest.h>

#include <set>

#include "items/SearchManager.h"
#include "platform/coredata/NSFetchRequest.h"
#include "platform/coredata/NSPredicate.h"
#include "tests/items/ItemsFixture.h"

namespace kestrin::test {
namespace {

struct Case {
    const char* text;
    const char* term;
    bool found;
};

// Texts and terms hold no space (the search splits its text on spaces) and no
// LIKE wildcard.
const Case kCases[] = {
    {"Crème-Brûlée", "creme", true},  // accents
    {"Creme", "CRÈME", true},
    {"Straße", "strasse", true},  // German sharp s, small and capital
    {"STRASSE", "straße", true},
    {"Fußball", "FUẞBALL", true},
    {"İstanbul", "istanbul", true},  // Turkish dotted capital I
    {"istanbul", "İSTANBUL", true},
    {"Irmak", "ırmak", false},  // the dotless i is a letter of its own
    {"cafe\u0301", "café", true},  // decomposed forms
    {"Résumé", "re\u0301sume\u0301", true},
    {"\uFF45\uFF58\uFF41\uFF4D\uFF50\uFF4C\uFF45", "Example", true},  // full-width letters
    {"Sample", "\uFF33\uFF21\uFF2D", true},
    {"I\u2764\uFE0FParis", "\u2764", true},  // emoji: the variation selector is a mark
    {"\U0001F44D\U0001F3FDok", "\U0001F44D", true},
    {"\U0001F469\u200D\U0001F4BB", "\U0001F4BB", true},
    {"\U0001F600", "\U0001F603", false},
    {"Łódź", "lodz", false},  // a stroke is part of the letter
    {"Ørsted", "ORSTED", false},
};

class TextFoldingAgreementTest : public ItemsTest {
protected:
    // One committed item titled `text` and one category named `text`.
    void add(const std::string& text) {
        auto itemIC = newItem(kEmailTemplate);
        ASSERT_TRUE(itemIC);
        ASSERT_TRUE(itemIC->setTitle(text));
        ASSERT_TRUE(itemIC->commitChangesWithChangeNotification(false));
        owned.push_back(itemIC);
        titleOf[itemIC->itemID().value_or("")] = text;
        addCategory(*local(), "FOLD-" + std::to_string(owned.size()))->setNAME(text);
    }

    // Titles found by the search, over controllers that read their own texts
    // (`fresh` false) or over fresh ones whose texts are read together.
    std::set<std::string> searched(const std::string& term, bool fresh) {
        std::vector<std::shared_ptr<ItemInterationController>> list;
        for (const auto& itemIC : owned)
            list.push_back(fresh ? ItemInterationController::initWithItem(itemIC->dbItem()) : itemIC);
        std::set<std::string> found;
        SearchManager::sharedInstance()->newSearchWithTermInFullresultFromIdRefreshUI(
            term, list, this, [&](std::optional<SearchManager::ItemICs> result) {
                for (const auto& itemIC : result.value_or(SearchManager::ItemICs{}))
                    found.insert(titleOf[itemIC->itemID().value_or("")]);
            });
        return found;
    }

    // Category names the predicate selects, run as SQL by a fetch.
    std::set<std::string> fetched(const std::string& format, const std::string& term) {
        platform::NSFetchRequest request(CATEGORY::kEntityName);
        request.setPredicate(platform::NSPredicate::predicateWithFormat(format, {platform::Value(term)}));
        std::set<std::string> found;
        for (const auto& object : local()->moc()->executeFetchRequest(request).value_or(
                 std::vector<std::shared_ptr<platform::NSManagedObject>>{}))
            if (auto name = std::dynamic_pointer_cast<CATEGORY>(object)->NAME(); name && isCaseText(*name))
                found.insert(*name);
        return found;
    }

    // Category names the predicate selects, evaluated in memory.
    std::set<std::string> evaluated(const std::string& format, const std::string& term) {
        const auto predicate = platform::NSPredicate::predicateWithFormat(format, {platform::Value(term)});
        std::set<std::string> found;
        platform::NSFetchRequest request(CATEGORY::kEntityName);
        for (const auto& object : local()->moc()->executeFetchRequest(request).value_or(
                 std::vector<std::shared_ptr<platform::NSManagedObject>>{}))
            if (auto name = std::dynamic_pointer_cast<CATEGORY>(object)->NAME();
                name && isCaseText(*name) && predicate->evaluateWithObject(*object))
                found.insert(*name);
        return found;
    }

    bool isCaseText(const std::string& name) const {
        for (const auto& [id, text] : titleOf)
            if (text == name) return true;
        return false;
    }

    std::vector<std::shared_ptr<ItemInterationController>> owned;
    std::map<std::string, std::string> titleOf;  // item identifier -> title
};

TEST_F(TextFoldingAgreementTest, EveryTermFindsTheSameTextsThroughTheSearchAndThePredicates) {
    for (const Case& c : kCases) add(c.text);
    ASSERT_TRUE(local()->moc()->save());

    for (const Case& c : kCases) {
        const std::set<std::string> bySearch = searched(c.term, true);
        EXPECT_EQ(bySearch.count(c.text) == 1, c.found) << c.text << " / " << c.term;
        // Every text of the table is checked against every term, not only its own.
        EXPECT_EQ(searched(c.term, false), bySearch) << c.term;
        EXPECT_EQ(fetched("NAME CONTAINS[cd] %@", c.term), bySearch) << c.term;
        EXPECT_EQ(evaluated("NAME CONTAINS[cd] %@", c.term), bySearch) << c.term;
        EXPECT_EQ(fetched("NAME LIKE[cd] %@", std::string("*") + c.term + "*"), bySearch) << c.term;
        EXPECT_EQ(evaluated("NAME LIKE[cd] %@", std::string("*") + c.term + "*"), bySearch) << c.term;
    }
}

}  // namespace
}  // namespace kestrin::test
