/*
 * Tests how missing card thumbnails are found and drawn again, how that run reports progress, and
 * the two file look-ups that answer whether cards exist. The listing separates items that lack a
 * card from stores that need a full redraw; a store is marked as drawn by saving an identifier in
 * the user defaults, and only after a run that ends with yes. The regeneration is asynchronous
 * when there is work, so the tests let the main queue settle until the completion arrives. The
 * look-up tests compare the folder-based answers with those expected for the whole path.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "items/ItemInterationController.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/uikit/UIProgressHUD.h"
#include "platform/uikit/UIView.h"
#include "store/AuthenticationManagement.h"
#include "store/Vault.h"
#include "store/ZMFileType.h"
#include "tests/items/ItemsFixture.h"
#include "tests/support/MainQueueFixture.h"
#include "tests/support/TestDevice.h"
#include "ui/browse/FolderFileBatch.h"
#include "ui/browse/FolderFileLookup.h"
#include "ui/browse/ThumbnailCardManager.h"
#include "ui/browse/ThumbnailRegenerationHUD.h"

namespace kestrin::test {

// An unlocked vault whose stores are all marked as drawn, with four notes
// whose card thumbnails are missing.
class ThumbnailCardManagerTest : public ItemsTest {
protected:
    void SetUp() override {
        ItemsTest::SetUp();
        // Four notes make each finished card a quarter of the progress, a step that doubles hold
        // exactly.
        for (int i = 0; i < 4; ++i) {
            auto item = newItem(kNoteTemplate);
            ASSERT_TRUE(item);
            ASSERT_TRUE(item->setTitle("Note " + std::to_string(i)));
            ASSERT_TRUE(item->commitChangesWithChangeNotification(false));
            notes.push_back(item);
        }
        // Marking the stores first means that no store asks for a full redraw, so the listing
        // finds items by their missing cards alone.
        ThumbnailCardManager::contextsHaveBeenRegenerated(
            ContextManagement::sharedInstance()->userAvailableFileContextWithConfig());
        for (const auto& note : notes) {
            // The cards are removed after the commits, so one that saving may have produced is
            // gone too. Removing a file that is not there is no error.
            if (auto card = note->urlForFileType(FileTypeThumbnailCardSpringBoard)) std::filesystem::remove(*card);
        }
    }

    struct Outcome {
        std::vector<double> progress;
        // Empty until the completion is called, which keeps "no answer yet" apart from an answer
        // of no.
        std::optional<bool> completed;
    };
    // Runs the regeneration to its end; `onProgress` may act during it.
    Outcome regenerate(std::function<void(double)> onProgress = {}) {
        // The callbacks share ownership of the outcome, so a callback arriving after the wait has
        // given up still writes to live memory.
        auto outcome = std::make_shared<Outcome>();
        ThumbnailCardManager::regenerateMissingThumbnailsWithProgress(
            [outcome, onProgress](double p) {
                outcome->progress.push_back(p);
                if (onProgress) onProgress(p);
            },
            [outcome](bool ok) { outcome->completed = ok; });
        // EXPECT is used because ASSERT returns without a value and cannot stand in a function
        // that returns one.
        EXPECT_TRUE(settleUntil([&] { return outcome->completed.has_value(); }));
        return *outcome;
    }

    // A real login, so that the stores count as unlocked for this key file.
    void login() {
        auto key = MasterKeyManagement::generateKeyDataWithPassword(std::string(kPasscode),
                                                                                    std::string(kPasswordType));
        ASSERT_TRUE(key);
        platform::Error error;
        // The key file is written once, from the keys the fixture unlocked.
        if (!std::filesystem::exists(DataKeyFactory::mainKeyFilePath())) {
            ASSERT_TRUE(Vault::app()->dataKeys()->saveDataKeysWithMasterKey(
                key->span(), DataKeyFactory::mainKeyFilePath(), &error))
                << error.localizedDescription();
        }
        ASSERT_TRUE(AuthenticationManagement::authenticateWithMainPassword(std::string(kPasscode), &error))
            << error.localizedDescription();
    }

    std::vector<std::shared_ptr<ItemInterationController>> notes;
};

TEST_F(ThumbnailCardManagerTest, FourMissingThumbnailsReportEveryQuarterThenFinishWithYes) {
    auto work = ThumbnailCardManager::itemMissingThumbnails();
    EXPECT_EQ(work.items.size(), 4u);
    EXPECT_TRUE(work.storesToMark.empty()) << "only missing thumbnails, no full redraw";
    Outcome outcome = regenerate();
    // Six reports for four items: 0 at the start, one after each card, and a closing 1.0 that
    // repeats the last. Quarters are exact in binary, so comparing for equality is sound.
    EXPECT_EQ(outcome.progress, (std::vector<double>{0.0, 0.25, 0.5, 0.75, 1.0, 1.0}));
    // An empty optional does not equal true, so this also fails if the completion never came.
    EXPECT_EQ(outcome.completed, true);
}

TEST_F(ThumbnailCardManagerTest, ItemsWhoseKeyIsMissingOrWhoseCardIsThereAreNotCounted) {
    // One sealed for a device whose key is not loaded: it cannot be drawn.
    notes[0]->item()->setENCRYPT_DEVICE(std::string("OTHER-DEVICE"));
    save(*local());
    // One whose card is back in place.
    auto card = notes[1]->urlForFileType(FileTypeThumbnailCardSpringBoard);
    ASSERT_TRUE(card);
    std::filesystem::create_directories(card->parent_path());
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // listing runs. Its content is no picture: being there is enough.
    std::ofstream(*card) << "card";
    auto work = ThumbnailCardManager::itemMissingThumbnails();
    // Of four notes, one is ruled out by its key and one by its card, which leaves notes 2 and 3.
    // They are searched for rather than compared in place, so the order of the listing is free.
    ASSERT_EQ(work.items.size(), 2u);
    for (size_t i : {2, 3})
        EXPECT_NE(std::find(work.items.begin(), work.items.end(), notes[i]->item()), work.items.end()) << i;
}

// The items counted as missing their card, whether the rows are read
// straight from the store (nothing unsaved) or through the items (unsaved
// changes): the same answer either way.
TEST_F(ThumbnailCardManagerTest, MissingCardsAreCountedTheSameWithOrWithoutUnsavedChanges) {
    auto putCard = [](const std::shared_ptr<ItemInterationController>& note) {
        auto card = note->urlForFileType(FileTypeThumbnailCardSpringBoard);
        // A failed ASSERT here leaves only the lambda; the case goes on and its count check then
        // shows the difference.
        ASSERT_TRUE(card);
        std::filesystem::create_directories(card->parent_path());
        std::ofstream(*card) << "card";
    };
    struct Case {
        const char* name;
        // Run inside the loop, after the clean-up, and not when the table is built.
        std::function<void()> arrange;
        std::vector<size_t> missing;  // indexes into `notes`
    };
    const std::vector<Case> cases = {
        {"every card in place", [&] { for (const auto& note : notes) putCard(note); }, {}},
        {"one card gone among saved items",
         [&] { for (size_t i : {0, 1, 3}) putCard(notes[i]); },
         {2}},
        {"cards in place, a card gone for an unsaved change",
         [&] {
             // Note 3 is left without a card and also carries an unsaved title, so it has to be
             // found while the context holds changes.
             for (size_t i : {0, 1, 2}) putCard(notes[i]);
             ASSERT_TRUE(notes[3]->setTitle("Changed, not saved"));
         },
         {3}},
        {"a card gone for an item deleted but not saved",
         [&] {
             for (size_t i : {0, 1, 2}) putCard(notes[i]);
             // The deletion is not saved, so the store still has the row; the item must be left
             // out all the same.
             local()->moc()->deleteObject(notes[3]->item());
         },
         {}},
        {"every card gone, an unsaved change elsewhere",
         [&] { ASSERT_TRUE(notes[0]->setTitle("Changed, not saved")); },
         {0, 1, 2, 3}},
        // Last: the change is saved.
        {"the only card gone is of a device without its key",
         [&] {
             for (size_t i : {1, 2, 3}) putCard(notes[i]);
             // Saving puts this beyond the reach of the rollback, so note 0 stays without its key
             // in the case that follows.
             notes[0]->item()->setENCRYPT_DEVICE(std::string("OTHER-DEVICE"));
             save(*local());
         },
         {}},
        {"a card gone of a device with its key, stored after one without",
         [&] {
             // Notes 0 and 1 both lack a card, but note 0 cannot be drawn. The listing has to step
             // past it and still find note 1.
             for (size_t i : {2, 3}) putCard(notes[i]);
             notes[0]->item()->setENCRYPT_DEVICE(std::string("OTHER-DEVICE"));
             save(*local());
         },
         {1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Drops the unsaved title or deletion of the previous case; the cards are then removed as
        // well, so each case starts from four notes without cards.
        local()->moc()->rollback();
        for (const auto& note : notes) {
            if (auto card = note->urlForFileType(FileTypeThumbnailCardSpringBoard)) std::filesystem::remove(*card);
        }
        c.arrange();
        auto work = ThumbnailCardManager::itemMissingThumbnails();
        // Equal size together with each distinct expected item being present means the two sets
        // are the same.
        ASSERT_EQ(work.items.size(), c.missing.size());
        for (size_t i : c.missing)
            EXPECT_NE(std::find(work.items.begin(), work.items.end(), notes[i]->item()), work.items.end()) << i;
    }
}

// Cards looked at in two categories' folders: missing cards are found in
// each, and an empty card file counts as there.
TEST_F(ThumbnailCardManagerTest, MissingCardsAreFoundInEachCategoryFolder) {
    // The second category gives its notes a folder of their own, so a listing that looked in one
    // folder alone would miss some.
    auto second = CategoryInteractionController::CatICNewinMoc(local()->moc(), 2.0);
    ASSERT_TRUE(second);
    second->setName("Second");
    ASSERT_TRUE(second->commitChangesWithChangeNotification(false));
    for (int i = 0; i < 2; ++i) {
        auto item = ItemInterationController::createNewItemInterationControllerIntoCatIC(second,
                                                                                       templateIC(kNoteTemplate));
        ASSERT_TRUE(item);
        ASSERT_TRUE(item->setTitle("Second note " + std::to_string(i)));
        ASSERT_TRUE(item->commitChangesWithChangeNotification(false));
        notes.push_back(item);
    }
    ASSERT_EQ(notes.size(), 6u);  // 0-3 in the first category, 4-5 in the second
    enum class Card { Missing, Empty, Present };
    struct Case {
        const char* name;
        std::vector<Card> cards;  // per note
        std::vector<size_t> missing;
    };
    using C = Card;
    // Each list has one entry per note, in the order of the notes: the first four belong to the
    // first category and the last two to the second.
    const std::vector<Case> cases = {
        {"all present", {C::Present, C::Present, C::Present, C::Present, C::Present, C::Present}, {}},
        {"empty cards count as there", {C::Empty, C::Present, C::Empty, C::Present, C::Empty, C::Empty}, {}},
        {"one missing in the second folder", {C::Present, C::Present, C::Present, C::Present, C::Present, C::Missing},
         {5}},
        {"one missing in each folder", {C::Missing, C::Empty, C::Present, C::Present, C::Missing, C::Present}, {0, 4}},
        {"all missing", {C::Missing, C::Missing, C::Missing, C::Missing, C::Missing, C::Missing},
         {0, 1, 2, 3, 4, 5}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (size_t i = 0; i < notes.size(); ++i) {
            auto card = notes[i]->urlForFileType(FileTypeThumbnailCardSpringBoard);
            ASSERT_TRUE(card);
            // The file of the previous case is removed first, so a missing card needs nothing more
            // and an empty one really starts empty.
            std::filesystem::remove(*card);
            if (c.cards[i] == C::Missing) continue;
            std::filesystem::create_directories(card->parent_path());
            // Opening the stream creates the file even if nothing is written, which is how the
            // empty card comes about.
            std::ofstream out(*card);
            if (c.cards[i] == C::Present) out << "card";
        }
        auto work = ThumbnailCardManager::itemMissingThumbnails();
        ASSERT_EQ(work.items.size(), c.missing.size());
        for (size_t i : c.missing)
            EXPECT_NE(std::find(work.items.begin(), work.items.end(), notes[i]->item()), work.items.end()) << i;
    }
}

TEST_F(ThumbnailCardManagerTest, NothingToDrawCompletesAtOnceWithoutProgress) {
    // With no items left and the stores already marked by the set-up, there is neither a card to
    // draw nor a store to redraw.
    for (const auto& note : notes) local()->moc()->deleteObject(note->item());
    save(*local());
    notes.clear();
    // Plain locals captured by reference are enough here, because the answer is expected before
    // the call returns.
    bool completed = false;
    int progressCalls = 0;
    ASSERT_TRUE(ThumbnailCardManager::itemMissingThumbnails().items.empty());
    ThumbnailCardManager::regenerateMissingThumbnailsWithProgress([&](double) { ++progressCalls; },
                                                                  [&](bool ok) { completed = ok; });
    EXPECT_TRUE(completed) << "answered inside the call";
    EXPECT_EQ(progressCalls, 0);
}

TEST_F(ThumbnailCardManagerTest, ALockMidRunEndsWithNoAndLeavesTheStoreUnmarked) {
    login();
    auto store = local();
    auto defaults = platform::NSUserDefaults::standardUserDefaults();
    // Without its saved identifier the store counts as not drawn, which asks for a full redraw
    // instead of single cards.
    defaults->removeObjectForKey(ThumbnailCardManager::cacheKeyForContext(*store));
    ASSERT_TRUE(ThumbnailCardManager::doesRequieredForContext(*store));
    auto work = ThumbnailCardManager::itemMissingThumbnails();
    ASSERT_EQ(work.storesToMark.size(), 1u);
    EXPECT_EQ(work.storesToMark[0], store);
    EXPECT_TRUE(ThumbnailCardManager::cacheNeedToBeRegeneratedForContext(*store))
        << "listing the work marks nothing";

    // The keys are dropped from inside the progress callback at 0.5, after two of the four cards.
    // The run has to notice this by itself before the next card, since nobody tells it to stop.
    Outcome cut = regenerate([](double p) {
        if (p >= 0.5) Vault::app()->masterKeys()->unloadMasterKeyFromMemory();
    });
    EXPECT_EQ(cut.completed, false);
    EXPECT_EQ(cut.progress, (std::vector<double>{0.0, 0.25, 0.5})) << "no progress after the lock";
    EXPECT_TRUE(ThumbnailCardManager::cacheNeedToBeRegeneratedForContext(*store)) << "no mark after NO";

    // Unlocked again: the whole store is drawn again and marked at the end.
    login();
    // Nothing of the cut run is counted as done: the store was left unmarked, so this run has the
    // full redraw ahead of it again.
    Outcome whole = regenerate();
    EXPECT_EQ(whole.completed, true);
    EXPECT_FALSE(ThumbnailCardManager::cacheNeedToBeRegeneratedForContext(*store));
    // The mark is the identifier itself, saved under the store's own key.
    EXPECT_EQ(defaults->stringForKey(ThumbnailCardManager::cacheKeyForContext(*store)),
              ThumbnailCardManager::uniqueCacheIdentifierForContext(*store));
}

TEST_F(ThumbnailCardManagerTest, TheIdentifierFollowsTemplatesDeviceAndStore) {
    auto store = local();
    std::string identifier = ThumbnailCardManager::uniqueCacheIdentifierForContext(*store);
    EXPECT_EQ(ThumbnailCardManager::cacheKeyForContext(*store), "cacheKeyForContext" + store->name());
    // A position of 0 from rfind with start 0 means the identifier begins with this text.
    EXPECT_EQ(identifier.rfind("1-", 0), 0u) << identifier;
    EXPECT_NE(identifier.find("-iPhone-2X-" + store->name() + "-"), std::string::npos) << identifier;
    EXPECT_FALSE(ThumbnailCardManager::cacheNeedToBeRegeneratedForContext(*store));
    // Another device class: every store is drawn again.
    setIdiom(platform::DeviceProfile::Idiom::Pad);
    EXPECT_NE(ThumbnailCardManager::uniqueCacheIdentifierForContext(*store), identifier);
    EXPECT_TRUE(ThumbnailCardManager::cacheNeedToBeRegeneratedForContext(*store));
    EXPECT_FALSE(ThumbnailCardManager::contextRequiringThumbnailRegeneration().empty());
}

TEST_F(ThumbnailCardManagerTest, TheUnlockHUDCountsUpAndLeavesWhenDone) {
    EXPECT_EQ(ThumbnailRegenerationHUD::progressText(0), "0 %");
    // The percentage is cut, not rounded: 0.375 is 37.5 percent and shows as 37.
    EXPECT_EQ(ThumbnailRegenerationHUD::progressText(0.375), "37 %");
    EXPECT_EQ(ThumbnailRegenerationHUD::progressText(1), "100 %");

    auto view = std::make_shared<platform::UIView>(platform::CGRect{{0, 0}, {375, 667}});
    ThumbnailRegenerationHUD regeneration;
    std::optional<bool> completed;
    regeneration.regenerateMissingThumbnailWithCompletion(view, [&](bool ok) { completed = ok; });
    ASSERT_TRUE(regeneration.isGeneratingThumbnail());
    // The HUD is held here because it leaves the view at the end, and its last text and missing
    // superview are checked after that.
    auto hud = regeneration.hud();
    ASSERT_TRUE(hud);
    EXPECT_EQ(hud->labelText(), "0 %");
    EXPECT_EQ(hud->mode(), platform::UIProgressHUDMode::Determinate);
    // A second request while one runs is refused at once.
    std::optional<bool> second;
    regeneration.regenerateMissingThumbnailWithCompletion(view, [&](bool ok) { second = ok; });
    // The refusal answers the second caller with no and leaves the first run alone, which still
    // completes with yes below.
    EXPECT_EQ(second, false);
    ASSERT_TRUE(settleUntil([&] { return completed.has_value(); }));
    EXPECT_EQ(completed, true);
    EXPECT_EQ(hud->labelText(), "100 %");
    EXPECT_FALSE(regeneration.isGeneratingThumbnail());
    EXPECT_EQ(hud->superview(), nullptr) << "the HUD leaves the view";
}

using FolderFileLookupTest = TestDevice;

// Files under a folder looked up from it answer as a look-up of the whole
// path does: present files, missing files and folders, links followed.
TEST_F(FolderFileLookupTest, AnswersAsTheWholePathDoes) {
    namespace fs = std::filesystem;
    const fs::path category = root() / "c_A";
    fs::create_directories(category / "i_1");
    fs::create_directories(category / "i_2");
    std::ofstream(category / "i_1" / "card") << "x";
    fs::create_symlink(category / "i_1" / "card", category / "i_2" / "card");
    // The target is never created, and making a link does not require it. As links are followed,
    // the dangling one has to count as missing.
    fs::create_symlink(category / "i_1" / "gone", category / "i_2" / "dangling");
    struct Case {
        fs::path file;
        int levels;
        bool exists;
    };
    // The same card is asked for with one level and with two, and the answer must not change. The
    // root path has fewer parts than the levels asked for and still has to be found.
    const Case cases[] = {
        {category / "i_1" / "card", 2, true},
        {category / "i_1" / "card", 1, true},
        {category / "i_1" / "other", 2, false},
        {category / "i_3" / "card", 2, false},
        {root() / "c_B" / "i_1" / "card", 2, false},
        {category / "i_2" / "card", 2, true},
        {category / "i_2" / "dangling", 2, false},
        {category / "i_1", 1, true},
        {fs::path("/"), 2, true},
    };
    FolderFileLookup lookup;
    // Twice: the second pass answers from the folders opened by the first.
    for (int pass = 0; pass < 2; ++pass) {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.file.string() + " pass " + std::to_string(pass));
            EXPECT_EQ(lookup.fileExists(c.file, c.levels), c.exists);
        }
    }
    // A file that appears after its folder was opened is seen.
    std::ofstream(category / "i_1" / "other") << "y";
    EXPECT_TRUE(lookup.fileExists(category / "i_1" / "other", 2));
}

// Past the bound of folders held open, the answers stay right.
TEST_F(FolderFileLookupTest, ManyFoldersAnswerRightPastTheBound) {
    namespace fs = std::filesystem;
    // Every second folder is created, so twice the bound plus one puts the existing folders one
    // over it: with a bound of 4, folders 0, 2, 4, 6 and 8 of nine exist.
    const size_t folders = FolderFileLookup::kMostFoldersOpen * 2 + 1;
    for (size_t i = 0; i < folders; i += 2) {
        fs::create_directories(root() / ("c_" + std::to_string(i)) / "i_1");
        std::ofstream(root() / ("c_" + std::to_string(i)) / "i_1" / "card") << "x";
    }
    FolderFileLookup lookup;
    // The second pass returns to the earliest folders after more than the bound have been asked
    // for.
    for (int pass = 0; pass < 2; ++pass) {
        for (size_t i = 0; i < folders; ++i) {
            SCOPED_TRACE(i);
            // Even numbers have a card and odd ones have no folder at all, so present and absent
            // alternate throughout.
            EXPECT_EQ(lookup.fileExists(root() / ("c_" + std::to_string(i)) / "i_1" / "card", 2), i % 2 == 0);
        }
    }
}


using FolderFileBatchTest = TestDevice;

// A batch misses a file exactly when a look-up of the whole path does not
// find it: present and empty files, links, missing files and folders, in
// several folders, past the bound of open folders and over several threads.
TEST_F(FolderFileBatchTest, AnswersAsTheWholePathDoes) {
    namespace fs = std::filesystem;
    const fs::path a = root() / "c_A";
    const fs::path b = root() / "c_B";
    fs::create_directories(a / "i_1");
    fs::create_directories(a / "i_2");
    fs::create_directories(b / "i_1");
    std::ofstream(a / "i_1" / "card") << "x";
    std::ofstream(b / "i_1" / "card");  // empty
    fs::create_symlink(a / "i_1" / "card", a / "i_2" / "card");
    fs::create_symlink(a / "i_1" / "gone", a / "i_2" / "dangling");
    using Files = std::vector<std::pair<fs::path, std::string>>;
    // Many files present in many folders, over the open bound and the share of one thread.
    Files many;
    // Three more folders than may be held open at once, so the batch cannot keep them all open.
    const size_t folders = FolderFileBatch::kMostFoldersOpen + 3;
    // The added one makes up for the rounding of the division, so the total exceeds three threads'
    // shares. With a share of 10 and 8 folders, 30 / 8 + 1 is 4 per folder, or 32 files.
    const size_t perFolder = 3 * FolderFileBatch::kFilesPerThread / folders + 1;
    for (size_t f = 0; f < folders; ++f) {
        const fs::path folder = root() / ("c_" + std::to_string(f));
        for (size_t i = 0; i < perFolder; ++i) {
            fs::create_directories(folder / ("i_" + std::to_string(i)));
            std::ofstream(folder / ("i_" + std::to_string(i)) / "card");
            many.emplace_back(folder, "i_" + std::to_string(i) + "/card");
        }
    }
    // The list is taken by value, so the shared long list stays as it is for the other cases. The
    // position is held to the size of the list, which makes the size itself mean the end.
    auto withOne = [&](Files files, size_t at, std::pair<fs::path, std::string> file) {
        files.insert(files.begin() + static_cast<std::ptrdiff_t>(std::min(at, files.size())), std::move(file));
        return files;
    };
    // This folder exists and its index lies past the open bound, so the missing name in it tests
    // the file look-up rather than a missing folder.
    const fs::path lastFolder = root() / ("c_" + std::to_string(folders - 1));
    struct Case {
        const char* name;
        Files files;
        bool missing;
    };
    const std::vector<Case> cases = {
        {"nothing asked", {}, false},
        {"a present file", {{a, "i_1/card"}}, false},
        {"an empty file", {{b, "i_1/card"}}, false},
        {"a link to a present file", {{a, "i_2/card"}}, false},
        {"present in several folders", {{a, "i_1/card"}, {b, "i_1/card"}, {a, "i_2/card"}}, false},
        {"a missing file among present ones", {{a, "i_1/card"}, {b, "i_1/other"}, {a, "i_2/card"}}, true},
        {"a missing item folder", {{a, "i_3/card"}}, true},
        {"a missing category folder", {{root() / "c_none", "i_1/card"}}, true},
        {"a dangling link", {{a, "i_2/dangling"}}, true},
        {"many present", many, false},
        {"many, the first missing", withOne(many, 0, {a, "i_9/card"}), true},
        {"many, the last missing", withOne(many, many.size(), {a, "i_9/card"}), true},
        {"many, one missing past the open bound", withOne(many, many.size() / 2, {lastFolder, "i_0/gone"}), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FolderFileBatch batch;
        bool wholePathMissing = false;
        for (const auto& [folder, name] : c.files) {
            // The folder is asked for again for each file, even when it repeats, and the returned
            // value ties the name to it.
            batch.add(batch.folder(folder), name);
            // The reference answer comes from the plain file system, which follows links, so a
            // dangling link counts as missing here too.
            wholePathMissing = wholePathMissing || !fs::exists(folder / name);
        }
        EXPECT_EQ(batch.size(), c.files.size());
        // Checks the table against the disk first, so a mistake in the arranged files is not taken
        // for one in the batch.
        EXPECT_EQ(wholePathMissing, c.missing);
        EXPECT_EQ(batch.anyMissing(), c.missing);
        EXPECT_EQ(batch.anyMissing(), c.missing) << "asked again";
    }
}

}  // namespace kestrin::test
