/*
 * Checks smart views, which are searches stored as category records, and the list of recent search
 * terms. A smart view is created through the factory and then read through the ordinary category
 * controller, so it has items, an order and an ID like a category. The recent terms are kept in
 * one encrypted file per vault state, and one model object follows the state of the registry. A
 * missing, empty or unreadable list is answered with the default searches.
 */
#include <filesystem>
#include <optional>

#include "items/SearchModel.h"
#include "items/SmartViewFactory.h"
#include "platform/foundation/NSFileManager.h"
#include "store/Vault.h"
#include "tests/items/CategoryViewsFixture.h"

namespace kestrin::test {
namespace {

namespace fs = std::filesystem;
using CIC = CategoryInteractionController;
using Searches = SearchModel::Searches;

using SmartViewsTest = CategoryViewsTest;

// Creates the five built-in views and follows them through lookup, counting, comparison and
// deletion.
TEST_F(SmartViewsTest, BuiltInViewsAreStoredSearches) {
    const SmartViewFactory views(Vault::app());
    // Nothing is stored before the first create call, so the lookup has to be empty here; after
    // the calls below it must find the record.
    EXPECT_FALSE(views.favoritesSmartView());
    auto favourites = views.createSmartViewFavorite();
    auto all = views.createSmartViewAll();
    auto pdf = views.createSmartViewPDF();
    auto scans = views.createSmartViewScancard();
    auto pictures = views.createSmartViewImages();
    ASSERT_TRUE(favourites && all && pdf && scans && pictures);

    EXPECT_EQ(favourites->catID(), "FAVORITECAT");
    EXPECT_EQ(all->catID(), "ALLCARDS");
    // The favourites and "All" views have fixed IDs, while the PDF view gets one of 36 characters,
    // the length of a UUID in text form.
    EXPECT_EQ(pdf->catID()->size(), 36u);
    EXPECT_DOUBLE_EQ(scans->catOrder(), 3.0);
    EXPECT_DOUBLE_EQ(pictures->catOrder(), 3.0);
    EXPECT_EQ(pdf->cat()->search_text(), "kind:pdf");
    EXPECT_TRUE(pdf->isSmartView());
    EXPECT_EQ(pdf->smartViewType(), CIC::kSearchView);
    ASSERT_TRUE(views.favoritesSmartView());
    EXPECT_EQ(views.favoritesSmartView()->catID(), "FAVORITECAT");

    // The stored "All" and favourites views list like the pseudo views.
    EXPECT_EQ(all->itemCount(), 23);
    EXPECT_EQ(favourites->itemCount(), 6);
    EXPECT_TRUE(all->isEqual(*view(CIC::kAllCards)));
    // Smart-view records stay out of the category sections.
    auto local = SectionCategoryInteractionController::SectionCategoryInteractionControllerWithSectionKey(
        SectionCategoryInteractionController::kLocalSectionKey);
    // Five records were added above, yet the section still counts its three real categories.
    EXPECT_EQ(local->categoryICCount(), 3u);

    // Only search views can be deleted, with their record.
    EXPECT_FALSE(all->deleteCatWithDBCommitAndNotifyRemoteSynchSystem(true, true));
    EXPECT_TRUE(pdf->deleteCatWithDBCommitAndNotifyRemoteSynchSystem(true, true));
    // The controller outlives its deleted record and has to report that instead of answering from
    // it.
    EXPECT_TRUE(pdf->informationIsNotAvailable());
}

class RecentSearchesTest : public CategoryViewsTest {
protected:
    // Builds the expected list: the given terms first, then the default searches in their own
    // order.
    static Searches withDefaults(Searches front) {
        for (const auto& entry : SearchModel::defaultSearches()) front.push_back(entry);
        return front;
    }
    // Made once the fixture's vault is open.
    void SetUp() override {
        CategoryViewsTest::SetUp();
        model.emplace(Vault::app());
    }
    // Empty until SetUp, because a plain member would be built together with the fixture object,
    // before SetUp has run.
    std::optional<SearchModel> model;
};

// A term that is already listed moves to the front instead of appearing twice. That holds for a
// default such as "kind:pdf" too, so the four defaults and two new terms add up to six entries.
TEST_F(RecentSearchesTest, NewTermsMoveToTheFront) {
    EXPECT_EQ(model->lastSearches(), (Searches{"kind:pdf", "kind:picture", "kind:scancard", "kind:video"}));
    EXPECT_FALSE(fs::exists(*SearchModel::searchFileURL()));  // the default is not written

    EXPECT_EQ(model->lastSearchesWithNewSearch("bank"), withDefaults({"bank"}));
    EXPECT_EQ(model->lastSearchesWithNewSearch("travel"), withDefaults({"travel", "bank"}));
    EXPECT_EQ(model->lastSearchesWithNewSearch("bank"), withDefaults({"bank", "travel"}));
    EXPECT_EQ(model->lastSearchesWithNewSearch("kind:pdf"),
              (Searches{"kind:pdf", "bank", "travel", "kind:picture", "kind:scancard", "kind:video"}));
    EXPECT_EQ(model->lastSearches().size(), 6u);
}

// Length counts in characters and not in bytes: "é" takes two bytes in UTF-8 but is still too
// short. The list comes back unchanged.
TEST_F(RecentSearchesTest, OneCharacterTermChangesNothing) {
    model->lastSearchesWithNewSearch("bank");
    const auto url = *SearchModel::searchFileURL();
    // Time and content are both recorded after "bank" was written, so rewriting the file with the
    // same list would be noticed as well.
    const auto before = fs::last_write_time(url);
    const auto bytes = platform::NSFileManager::contentsAtPath(url);
    for (const char* term : {"b", "é", ""}) EXPECT_EQ(model->lastSearchesWithNewSearch(term), withDefaults({"bank"}));
    EXPECT_EQ(platform::NSFileManager::contentsAtPath(url), bytes);
    EXPECT_EQ(fs::last_write_time(url), before);
}

TEST_F(RecentSearchesTest, RemovingTheLastWritesAnEmptyListAndDefaultsReturn) {
    // Removing while the defaults are shown stores the remaining defaults.
    EXPECT_EQ(model->lastSearchesWithoutSearch("kind:video"), (Searches{"kind:pdf", "kind:picture", "kind:scancard"}));
    for (const char* term : {"kind:pdf", "kind:picture"}) model->lastSearchesWithoutSearch(term);
    EXPECT_EQ(model->lastSearches(), Searches{"kind:scancard"});
    // The call itself returns the empty list, but the next read shows the defaults again. The file
    // still exists at that point, so it is the empty list and not a missing file that brings them
    // back.
    EXPECT_EQ(model->lastSearchesWithoutSearch("kind:scancard"), Searches{});
    EXPECT_TRUE(fs::exists(*SearchModel::searchFileURL()));
    EXPECT_EQ(model->lastSearches(), SearchModel::defaultSearches());
}

// The same model is used throughout; switching the registry state is enough to make it read and
// write the other file.
TEST_F(RecentSearchesTest, EachVaultHasItsOwnEncryptedFile) {
    model->lastSearchesWithNewSearch("secret-real");
    const auto realURL = *SearchModel::searchFileURL();
    EXPECT_EQ(realURL.filename(), "search-F.data");

    registry->setFakeSafeState(true);
    const auto decoyURL = *SearchModel::searchFileURL();
    EXPECT_EQ(decoyURL.filename(), "search-R.data");
    // The term stored in the real state must not show up in the decoy state, and the check after
    // switching back proves the reverse.
    EXPECT_EQ(model->lastSearches(), SearchModel::defaultSearches());
    model->lastSearchesWithNewSearch("secret-decoy");
    EXPECT_EQ(model->lastSearches(), withDefaults({"secret-decoy"}));

    registry->setFakeSafeState(false);
    EXPECT_EQ(model->lastSearches(), withDefaults({"secret-real"}));

    // Encrypted on disk: the terms do not appear in the clear.
    for (const auto& [url, term] : {std::pair{realURL, std::string("secret-real")},
                                    std::pair{decoyURL, std::string("secret-decoy")}}) {
        const std::string raw = platform::toString(*platform::NSFileManager::contentsAtPath(url));
        EXPECT_EQ(raw.find(term), std::string::npos);
        // The default searches are stored along with the new term, so their common prefix must not
        // be readable either.
        EXPECT_EQ(raw.find("kind:"), std::string::npos);
    }

    // An unreadable file counts as empty; the next write replaces it.
    ASSERT_TRUE(platform::NSFileManager::writeAtomically(realURL, platform::toBytes("garbage")));
    EXPECT_EQ(model->lastSearches(), SearchModel::defaultSearches());
    // Just the new term and the defaults remain: the earlier "secret-real" is not carried over
    // from the overwritten file.
    EXPECT_EQ(model->lastSearchesWithNewSearch("again"), withDefaults({"again"}));
    EXPECT_EQ(model->lastSearches(), withDefaults({"again"}));
}

}  // namespace
}  // namespace kestrin::test
