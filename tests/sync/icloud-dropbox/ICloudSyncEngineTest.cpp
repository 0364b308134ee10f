// The iCloud Drive engine over a container whose metadata the test reports
// (the query is a fake, the files and the store are real).
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>
#include <sstream>
#include <optional>
#include <string>
#include <vector>

#include "platform/coredata/NSPredicate.h"
#include "platform/foundation/NSFileManager.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/ParallelSync.h"
#include "platform/foundation/PropertyList.h"
#include "store/CATEGORY+File_Representation.h"
#include "store/ContextObject+FileChanges.h"
#include "store/ITEM+File_Representation.h"
#include "store/NSURL+file_structure.h"
#include "sync/icloud-dropbox/ContainerObjectCopy.h"
#include "sync/icloud-dropbox/ICloudSyncEngine.h"
#include "sync/icloud-dropbox/ICloudSyncStatusFile.h"
#include "sync/icloud-dropbox/NSMetadataItem+iCloud.h"
#include "sync/icloud-dropbox/OldUbiquityContainerMarker.h"
#include "tests/store/StoreRegistryFixture.h"
#include "platform/foundation/NSBundle.h"
#include "tests/sync/icloud-dropbox/FakeContainerServices.h"

namespace kestrin::test::icloud_engine {
namespace {

namespace fs = std::filesystem;
using platform::Value;

constexpr const char* kCat = "CA7E6021-0000-4000-8000-000000000001";
constexpr const char* kItem = "17E30000-0000-4000-8000-000000000001";
constexpr const char* kDeviceA = "5E0DE51C-0000-4000-8000-00000000000A";
constexpr const char* kDeviceB = "5E0DE51C-0000-4000-8000-00000000000B";

std::string catDir(const std::string& id = kCat) { return "RootUserDocument/c_" + id; }
std::string itemDir(const std::string& id = kItem, const std::string& cat = kCat) {
    return catDir(cat) + "/i_" + id;
}

// Run with a query that says what each update changed (the engine works
// from the changes) and with one that cannot (it walks the whole results).
class ICloudSyncEngineTest : public StoreRegistryTest, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        StoreRegistryTest::SetUp();
        query.reportsChanges = GetParam();
        container = root() / "container";
        platform::NSFileManager::createDirectoryAtPath(container);
        store = openStore("iCloudAB12");
        scratch = openStore("Scratch");
        unlockWithKeys({{kDeviceA, "0123456789abcdef0123456789abcdef"}});
        versions = std::make_shared<FakeFileVersions>();
        engine = makeEngine();
        observer = platform::NSNotificationCenter::defaultCenter().addObserverForName(
            "", nullptr, [this](const platform::NSNotification& note) {
                if (note.name == FileChanges::kChangeOnCategory || note.name == FileChanges::kChangeOnItem ||
                    note.name == FileChanges::kCategoryDeleted || note.name == FileChanges::kItemHasBeenDeleted)
                    notes.push_back(note.name);
            });
    }
    void TearDown() override {
        observer.reset();
        engine.reset();
        StoreRegistryTest::TearDown();
    }

    std::shared_ptr<ICloudSyncEngine> makeEngine(bool withContainer = true, bool withConsole = true) {
        ICloudSyncEngine::Services services;
        services.containerRoot = [this, withContainer]() -> std::optional<fs::path> {
            if (!withContainer) return std::nullopt;
            return container;
        };
        services.makeQuery = [this] { return std::make_unique<FakeMetadataQuery>(query); };
        services.versions = versions;
        services.conflicts = ConflictsFolder(root() / "Conflicts");
        services.deviceID = kDeviceB;
        services.repairTemplate = platform::NSBundle::mainBundle().resourcePath() / "defaultCategories/computer-category-info.plist";
        if (withConsole) services.console = [this](const std::string& line) { console.push_back(line); };
        return std::make_shared<ICloudSyncEngine>(store, std::move(services));
    }

    // A file of the container as the query reports it, written `age` seconds ago.
    iCloudMetadataItem put(const std::string& path, const std::string& content, double age = 100) {
        const fs::path file = container / path;
        platform::NSFileManager::createDirectoryAtPath(file.parent_path());
        EXPECT_TRUE(platform::NSFileManager::writeAtomically(file, platform::toBytes(content)));
        const auto date = platform::Date::fromTimeIntervalSince1970(std::floor(platform::Date::now().timeIntervalSince1970() - age));
        fs::last_write_time(file, fs::file_time_type::clock::now() - std::chrono::seconds(static_cast<int>(age)));
        return reported(path, date);
    }
    iCloudMetadataItem reported(const std::string& path, platform::Date date,
                                const char* status = iCloudMetadataItem::kDownloadingStatusCurrent) const {
        iCloudMetadataItem item;
        item.path = (container / path).string();
        item.url = container / path;
        item.contentChangeDate = date;
        item.downloadingStatus = std::string(status);
        return item;
    }
    iCloudMetadataItem putPlist(const std::string& path, const Value& value, double age = 100) {
        const auto bytes = platform::PropertyList::write(value, platform::PropertyList::Format::XML);
        return put(path, std::string(bytes.begin(), bytes.end()), age);
    }

    Value categoryForm(const std::string& id = kCat) {
        return File_Representation::toDictionary(*addCategory(*scratch, id, 1));
    }
    Value itemForm(bool customIcon = false, const std::string& id = kItem) {
        auto item = addItem(*scratch, id, kCat);
        auto form = File_Representation::toDictionary(*item);
        form.set("ENCRYPT_DEVICE", Value(kDeviceA));
        if (customIcon) form.set("HAS_CUSTOM_BACKGROUND", Value(true));
        return form;
    }

    // The container of device A: its key record, a category with its icon, an item.
    std::vector<iCloudMetadataItem> containerOfA() {
        return {putPlist("iCloudKeys/" + std::string(kDeviceA) + ".plist", Value(Value::Dictionary{{"device_UUID", Value(kDeviceA)}})),
                putPlist(catDir() + "/category-info.plist", categoryForm()),
                put(catDir() + "/categoryIcon", "icon of the category"),
                putPlist(itemDir() + "/item-info.plist", itemForm())};
    }

    void start() {
        engine->startSync([this](double value) { progress.push_back(value); },
                          [this](bool ok) { completions.push_back(ok); });
    }
    void gather(std::vector<iCloudMetadataItem> results) {
        query.results = std::move(results);
        ASSERT_TRUE(query.gathered);
        query.gathered();
        query.before = query.results;
        drainMainQueue();
    }
    void update(std::vector<iCloudMetadataItem> results, std::vector<iCloudMetadataItem> removed = {}) {
        query.results = std::move(results);
        query.removed = std::move(removed);
        ASSERT_TRUE(query.updated);
        query.updated();
        query.before = query.results;
        query.removed.clear();
        drainMainQueue();
    }

    // An item made on this device: its row and its "item-info.plist" in the
    // store; sent into the container as the store's commit does, when `send`.
    void makeItemHere(const std::string& id, bool send) {
        auto item = addItem(*store, id, kCat);
        save(*store);
        auto form = File_Representation::toDictionary(*item);
        fs::create_directories(local(itemDir(id)));
        ASSERT_TRUE(file_structure::writeDictToFile(local(itemDir(id)) / "item-info.plist", form));
        if (!send) return;
        ICloudSyncEngine::LocalChange change;
        change.localRootObjectURL = local(itemDir(id));
        change.updateRemoteFileSystem = [this, id](const std::optional<fs::path>& root) {
            return ContainerObjectCopy::copyItem(local(itemDir(id)), root);
        };
        engine->pushObjectToiCloud(change);
    }
    bool storeHasItem(const std::string& id) const {
        return ContextManagement::sharedInstance()->itemCountInContext(
                   *store, platform::NSPredicate::predicateWithFormat("ITEM_ID==%@", {Value(id)})) == 1;
    }

    size_t items() const { return ContextManagement::sharedInstance()->itemCountInContext(*store, nullptr); }
    size_t categories() const { return store->catICs().size(); }
    fs::path local(const std::string& path) const { return store->directoryPath() / path; }

    fs::path container;
    std::shared_ptr<ContextObject> store;
    std::shared_ptr<ContextObject> scratch;
    std::shared_ptr<FakeFileVersions> versions;
    FakeMetadataQuery::State query;
    std::shared_ptr<ICloudSyncEngine> engine;
    std::vector<std::string> console;
    std::vector<double> progress;
    std::vector<bool> completions;
    std::shared_ptr<platform::NotificationObserver> observer;
    std::vector<std::string> notes;
};

// Without a console of its own the engine's lines go to standard error:
// standard output carries the terminal front end's screens.
TEST_P(ICloudSyncEngineTest, ConsoleLinesGoToStandardErrorNotWithTheScreens) {
    engine = makeEngine(true, false);
    std::ostringstream out, err;
    struct Redirect {
        std::ostream& stream;
        std::streambuf* saved;
        Redirect(std::ostream& stream, std::ostream& into) : stream(stream), saved(stream.rdbuf(into.rdbuf())) {}
        ~Redirect() { stream.rdbuf(saved); }
    };
    {
        const Redirect toOut(std::cout, out), toErr(std::cerr, err);
        start();
        gather(containerOfA());
    }
    EXPECT_EQ(items(), 1u);
    EXPECT_EQ(out.str().find("Sync :"), std::string::npos) << out.str();
    EXPECT_NE(err.str().find("Sync : Categories 1 - Items count: 1\n"), std::string::npos) << err.str();
}

TEST_P(ICloudSyncEngineTest, TheFirstPassAppliesTheContainerAndAReportAgainAppliesNothing) {
    start();
    ASSERT_TRUE(engine->hasQuery());
    EXPECT_EQ(query.pattern, "*");
    EXPECT_TRUE(completions.empty());
    gather(containerOfA());

    EXPECT_EQ(categories(), 1u);
    EXPECT_EQ(items(), 1u);
    EXPECT_TRUE(fs::exists(local("contextKeys/" + std::string(kDeviceA) + ".plist")));
    EXPECT_EQ(*platform::NSFileManager::contentsAtPath(local(catDir() + "/categoryIcon")),
              platform::toBytes("icon of the category"));
    EXPECT_EQ(progress, std::vector<double>{1.0});
    EXPECT_EQ(completions, std::vector<bool>{true});
    EXPECT_EQ(console.front(), "Sync : Categories 1 - Items count: 1");
    EXPECT_GT(query.updatesDisabledDuringPass, 0);
    EXPECT_TRUE(query.updatesEnabled);
    // Every file copied is in the saved status.
    const auto saved = ICloudSyncStatusFile(store->syncStatusPath()).load();
    EXPECT_EQ(saved.size(), 4u);
    EXPECT_EQ(saved, engine->syncStatus());

    // The same files again: nothing is applied, the status file is not written again.
    notes.clear();
    fs::remove(store->syncStatusPath());
    update(query.results);
    EXPECT_TRUE(notes.empty());
    EXPECT_FALSE(fs::exists(store->syncStatusPath()));
    EXPECT_EQ(progress.size(), 1u);
    EXPECT_EQ(completions.size(), 1u);
}

TEST_P(ICloudSyncEngineTest, CopiesThatCannotBeMadeDurableAreNotRecordedAndAreCopiedAgain) {
    // The store's category folder cannot be synced during the first pass.
    const fs::path category = local(catDir());
    struct HookReset {
        ~HookReset() { platform::ParallelSync::setFolderSyncHook(nullptr); }
    } reset;
    platform::ParallelSync::setFolderSyncHook(
        [category](const fs::path& folder) { return folder == category ? EIO : 0; });
    start();
    gather(containerOfA());
    // The files are in place and applied, but nothing records them.
    EXPECT_EQ(items(), 1u);
    EXPECT_TRUE(fs::exists(local(catDir() + "/categoryIcon")));
    EXPECT_TRUE(engine->syncStatus().empty());
    EXPECT_TRUE(ICloudSyncStatusFile(store->syncStatusPath()).load().empty());

    // Once the folder can be synced, the next pass copies them again.
    platform::ParallelSync::setFolderSyncHook(nullptr);
    update(query.results);
    const auto saved = ICloudSyncStatusFile(store->syncStatusPath()).load();
    EXPECT_EQ(saved.size(), 4u);
    EXPECT_EQ(saved, engine->syncStatus());
    EXPECT_EQ(items(), 1u);
}

TEST_P(ICloudSyncEngineTest, TheSavedStatusSurvivesANewEngineAndOnlyChangedFilesAreApplied) {
    start();
    gather(containerOfA());
    engine->stopSync();
    EXPECT_FALSE(engine->isTimerRunning());

    // The store is opened again: a new engine reads the saved status.
    engine = makeEngine();
    notes.clear();
    start();
    gather(query.results);
    EXPECT_TRUE(notes.empty());

    // A new category icon alone is copied and the category is told.
    auto results = query.results;
    results[2] = put(catDir() + "/categoryIcon", "a new icon", 10);
    update(results);
    EXPECT_EQ(*platform::NSFileManager::contentsAtPath(local(catDir() + "/categoryIcon")),
              platform::toBytes("a new icon"));
    EXPECT_EQ(notes, std::vector<std::string>{"changeOnCategory"});
}

TEST_P(ICloudSyncEngineTest, AnEditWithinOneSecondIsAppliedAndTheSavedWholeSecondsAreNotReappliedAfterARelaunch) {
    const std::string info = catDir() + "/category-info.plist";
    auto first = putPlist(info, categoryForm());
    const double second = first.contentChangeDate->timeIntervalSince1970();
    first.contentChangeDate = platform::Date::fromTimeIntervalSince1970(second + 0.25);
    start();
    gather({first});
    ASSERT_EQ(notes, std::vector<std::string>{"changeOnCategory"});

    // Another write in the same second is a change.
    auto form = categoryForm();
    form.set("NAME", Value("Renamed"));
    auto again = putPlist(info, form);
    again.contentChangeDate = platform::Date::fromTimeIntervalSince1970(second + 0.75);
    update({again});
    EXPECT_EQ(notes.size(), 2u);
    EXPECT_EQ(store->catICs()[0]->NAME(), "Renamed");

    // After a relaunch the saved whole second stands for that version.
    engine->stopSync();
    engine = makeEngine();
    notes.clear();
    start();
    gather({again});
    EXPECT_TRUE(notes.empty());
}

TEST_P(ICloudSyncEngineTest, AnItemWhoseIconArrivesLaterIsCreatedThen) {
    start();
    auto results = containerOfA();
    results[3] = putPlist(itemDir() + "/item-info.plist", itemForm(true));
    // The icon is known to the container but not downloaded yet.
    results.push_back(reported(itemDir() + "/icon", platform::Date::now(),
                               iCloudMetadataItem::kDownloadingStatusNotDownloaded));
    gather(results);
    EXPECT_EQ(items(), 0u);
    EXPECT_EQ(versions->downloads, std::vector<fs::path>{container / itemDir() / "icon"});

    results.back() = put(itemDir() + "/icon", "the icon", 5);
    update(results);
    EXPECT_EQ(items(), 1u);
}

// The first start waits for the files its gathering found not downloaded:
// it ends when each was seen current or left the container, after the
// store's database holds what they brought; later passes call nothing.
TEST_P(ICloudSyncEngineTest, TheFirstStartEndsOnceTheFilesItFoundAreDownloadedAndApplied) {
    size_t categoriesAtEnd = 0, itemsAtEnd = 0;
    engine->startSync([this](double value) { progress.push_back(value); },
                      [&](bool ok) {
                          completions.push_back(ok);
                          categoriesAtEnd = categories();
                          itemsAtEnd = items();
                      });
    auto results = containerOfA();
    const auto current = results;
    const std::string gone = itemDir("GONE") + "/item-info.plist";
    for (size_t i : {1u, 3u})
        results[i] = reported(iCloudMetadata::itemUniqueID(results[i]).substr(container.string().size() + 1),
                              *results[i].contentChangeDate, iCloudMetadataItem::kDownloadingStatusNotDownloaded);
    results.push_back(reported(gone, platform::Date::now(), iCloudMetadataItem::kDownloadingStatusNotDownloaded));
    gather(results);
    EXPECT_TRUE(completions.empty());
    EXPECT_TRUE(progress.empty());

    // The category arrives; the item and the file that will leave still wait.
    results[1] = current[1];
    update(results);
    EXPECT_TRUE(completions.empty());
    // The item arrives, the other file leaves the container.
    results[3] = current[3];
    results.pop_back();
    update(results);
    EXPECT_EQ(completions, std::vector<bool>{true});
    EXPECT_EQ(progress, std::vector<double>{1.0});
    EXPECT_EQ(categoriesAtEnd, 1u);
    EXPECT_EQ(itemsAtEnd, 1u);
    EXPECT_EQ(engine->startFailure(), ICloudSyncEngine::StartFailure::None);

    update(results);
    EXPECT_EQ(completions.size(), 1u);
}

// A file a pass could not apply is looked at again in every later pass,
// whatever the update reports; an applied file is not, until it changes.
TEST_P(ICloudSyncEngineTest, FilesLeftUnappliedAreRetriedInEveryPass) {
    start();
    auto results = containerOfA();
    const auto icon = reported(itemDir() + "/icon", platform::Date::now(),
                               iCloudMetadataItem::kDownloadingStatusNotDownloaded);
    results.push_back(icon);
    gather(results);
    ASSERT_EQ(versions->downloads.size(), 1u);

    // An update about another file asks again for the icon and copies nothing else.
    notes.clear();
    console.clear();
    results[2] = put(catDir() + "/categoryIcon", "a new icon", 10);
    update(results);
    EXPECT_EQ(versions->downloads, std::vector<fs::path>(2, container / itemDir() / "icon"));
    EXPECT_EQ(notes, std::vector<std::string>{"changeOnCategory"});
    EXPECT_EQ(console.front(), "Sync : Categories 1 - Items count: 1");

    results.back() = put(itemDir() + "/icon", "the icon", 5);
    update(results);
    EXPECT_EQ(*platform::NSFileManager::contentsAtPath(local(itemDir() + "/icon")), platform::toBytes("the icon"));
    update(results);
    EXPECT_EQ(versions->downloads.size(), 2u);
}

// A pass with many items ends each of them as a pass with a few does, as its
// files say (its information file, an icon that is local or not downloaded yet).
TEST_P(ICloudSyncEngineTest, APassWithManyItemsAppliesEachItemAsAPassWithAFew) {
    start();
    auto results = std::vector<iCloudMetadataItem>{putPlist(catDir() + "/category-info.plist", categoryForm())};
    gather(results);
    enum class Icon { None, Local, NotDownloaded };
    const Icon icons[] = {Icon::None, Icon::Local, Icon::NotDownloaded};
    struct Case {
        std::string id;
        Icon icon;
    };
    for (const size_t count : {3u, 40u}) {
        std::vector<Case> cases;
        for (size_t i = 0; i < count; ++i) {
            char id[40];
            std::snprintf(id, sizeof id, "17E30000-0000-4000-8000-%012zu", count * 100 + i);
            cases.push_back({id, icons[i % 3]});
        }
        for (const auto& c : cases) {
            results.push_back(putPlist(itemDir(c.id) + "/item-info.plist", itemForm(false, c.id)));
            if (c.icon == Icon::Local) results.push_back(put(itemDir(c.id) + "/icon", "icon of " + c.id));
            if (c.icon == Icon::NotDownloaded)
                results.push_back(reported(itemDir(c.id) + "/icon", platform::Date::now(),
                                           iCloudMetadataItem::kDownloadingStatusNotDownloaded));
        }
        std::sort(results.begin(), results.end(),
                  [](const auto& a, const auto& b) { return *a.path < *b.path; });
        update(results);
        for (const auto& c : cases) {
            SCOPED_TRACE(c.id);
            EXPECT_TRUE(ContextManagement::sharedInstance()->itemInContextWithItemID(*store, c.id));
            EXPECT_EQ(platform::NSFileManager::contentsAtPath(local(itemDir(c.id) + "/item-info.plist")),
                      platform::NSFileManager::contentsAtPath(container / itemDir(c.id) / "item-info.plist"));
            const fs::path icon = container / itemDir(c.id) / "icon";
            const bool asked = std::count(versions->downloads.begin(), versions->downloads.end(), icon) > 0;
            EXPECT_EQ(asked, c.icon == Icon::NotDownloaded);
            if (c.icon == Icon::Local)
                EXPECT_EQ(*platform::NSFileManager::contentsAtPath(local(itemDir(c.id) + "/icon")),
                          platform::toBytes("icon of " + c.id));
            else
                EXPECT_FALSE(fs::exists(local(itemDir(c.id) + "/icon")));
        }
    }
    // Every file copied is in the saved status.
    EXPECT_EQ(ICloudSyncStatusFile(store->syncStatusPath()).load(), engine->syncStatus());
}

// Two results in the same place (one item's folder in two categories): the
// later one in path order is the one applied, also when only the other changes.
TEST_P(ICloudSyncEngineTest, OfTwoResultsInOnePlaceTheLaterOneIsApplied) {
    const std::string otherCat = "CA7E6021-0000-4000-8000-000000000002";
    auto form = itemForm();
    const auto first = putPlist(itemDir() + "/item-info.plist", form);
    form.set("ORDER", Value(42.0));
    const auto second = putPlist(itemDir(kItem, otherCat) + "/item-info.plist", form);
    std::vector<iCloudMetadataItem> results = {putPlist(catDir() + "/category-info.plist", categoryForm()),
                                               putPlist(catDir(otherCat) + "/category-info.plist",
                                                        categoryForm(otherCat)),
                                               first, second};
    std::sort(results.begin(), results.end(), [](const auto& a, const auto& b) { return a.path < b.path; });
    start();
    gather(results);
    ASSERT_EQ(items(), 1u);
    const auto order = [&] { return ContextManagement::sharedInstance()->itemInContextWithItemID(*store, kItem)->ORDER(); };
    EXPECT_EQ(order(), 42.0);

    notes.clear();
    console.clear();
    for (auto& result : results)
        if (result.path == first.path) result = putPlist(itemDir() + "/item-info.plist", itemForm(), 5);
    update(results);
    EXPECT_TRUE(notes.empty());
    EXPECT_EQ(order(), 42.0);
    EXPECT_EQ(console.front(), "Sync : Categories 2 - Items count: 1");
}

TEST_P(ICloudSyncEngineTest, TheAppsOwnWritesAreNotAppliedBack) {
    start();
    gather(containerOfA());
    notes.clear();

    // The store pushes its item: the container file it wrote waits for its echo.
    const std::string info = itemDir() + "/item-info.plist";
    ICloudSyncEngine::LocalChange change;
    change.localRootObjectURL = local(itemDir());
    change.updateRemoteFileSystem = [&](const std::optional<fs::path>& root) {
        EXPECT_EQ(root, container);
        return std::vector<fs::path>{container / info};
    };
    engine->pushObjectToiCloud(change);
    engine->pushObjectToiCloud(change);
    ASSERT_EQ(engine->syncWaintingItem().size(), 1u);

    auto results = query.results;
    results[3] = putPlist(info, itemForm(), 3);
    update(results);
    EXPECT_TRUE(notes.empty());
    EXPECT_TRUE(engine->syncWaintingItem().empty());
    EXPECT_EQ(engine->syncStatus().at((container / info).string()), *results[3].contentChangeDate);

    // A deleted object removes its container copy and waits for nothing.
    change.isDeleted = true;
    engine->pushObjectToiCloud(change);
    EXPECT_FALSE(fs::exists(container / itemDir()));
    EXPECT_TRUE(engine->syncWaintingItem().empty());
}

TEST_P(ICloudSyncEngineTest, FoldersThatLeftTheContainerLeaveTheStore) {
    const std::string oldContainer = OldUbiquityContainerMarker::marker();
    struct Case {
        const char* name;
        std::vector<std::string> removed;   // container paths reported removed
        std::vector<std::string> kept;      // container paths still reported
        size_t categories;
        size_t items;
    };
    const std::vector<Case> cases = {
        {"an item dictionary alone", {itemDir() + "/item-info.plist"}, {itemDir() + "/file"}, 1, 1},
        {"an upper-case folder", {catDir() + "/C_X/item-info.plist"},
         {catDir() + "/category-info.plist", itemDir() + "/item-info.plist"}, 1, 1},
        {"the older container", {oldContainer + "/" + catDir() + "/category-info.plist"}, {}, 1, 1},
        {"the item folder", {itemDir() + "/item-info.plist"}, {catDir() + "/category-info.plist"}, 1, 0},
        {"the category folder", {catDir() + "/category-info.plist", itemDir() + "/item-info.plist"}, {}, 0, 0},
    };
    start();
    gather(containerOfA());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(categories(), 1u);
        std::vector<iCloudMetadataItem> removed, kept;
        for (const auto& path : c.removed) removed.push_back(reported(path, platform::Date::now()));
        for (const auto& path : c.kept) kept.push_back(reported(path, platform::Date::now()));
        update(kept, removed);
        EXPECT_EQ(categories(), c.categories);
        EXPECT_EQ(items(), c.items);
    }
    EXPECT_FALSE(fs::exists(local(catDir())));
}

TEST_P(ICloudSyncEngineTest, ThisDevicesOwnKeyRecordIsNeverTakenFromTheContainer) {
    const std::string ours = "contextKeys/" + std::string(kDeviceB) + ".plist";
    fs::create_directories(local("contextKeys"));
    ASSERT_TRUE(platform::NSFileManager::writeAtomically(local(ours), platform::toBytes("our record")));
    start();
    gather({put("iCloudKeys/" + std::string(kDeviceB) + ".plist", "another record", 1)});
    EXPECT_EQ(*platform::NSFileManager::contentsAtPath(local(ours)), platform::toBytes("our record"));
}

TEST_P(ICloudSyncEngineTest, EveryStartEndsEvenWithoutAContainer) {
    engine = makeEngine(false);
    start();
    EXPECT_FALSE(engine->hasQuery());
    EXPECT_EQ(completions, std::vector<bool>{false});
    EXPECT_TRUE(progress.empty());
    EXPECT_TRUE(engine->isTimerRunning());
    engine->stopSync();

    // A start whose container look-up answers after a stop is abandoned.
    std::function<void()> pending;
    ICloudSyncEngine::Services services;
    services.lookUpContainer = [&](std::function<void()> proceed) { pending = std::move(proceed); };
    services.versions = versions;
    auto waiting = std::make_shared<ICloudSyncEngine>(store, std::move(services));
    bool called = false;
    waiting->startSync(nullptr, [&](bool) { called = true; });
    waiting->stopSync();
    ASSERT_TRUE(pending);
    pending();
    EXPECT_FALSE(called);
    EXPECT_FALSE(waiting->isTimerRunning());
}

TEST_P(ICloudSyncEngineTest, TheMergeCopiesOnlyLocalFilesNewerThanTheContainers) {
    const std::string older = catDir() + "/category-info.plist";
    const std::string newer = itemDir() + "/item-info.plist";
    const std::string missing = itemDir() + "/file";
    for (const auto& [path, age] : std::vector<std::pair<std::string, int>>{{older, 500}, {newer, 10}, {missing, 10}}) {
        fs::create_directories(local(path).parent_path());
        ASSERT_TRUE(platform::NSFileManager::writeAtomically(local(path), platform::toBytes("local " + path)));
        fs::last_write_time(local(path), fs::file_time_type::clock::now() - std::chrono::seconds(age));
    }
    put(older, "container", 100);
    put(newer, "container", 100);

    engine->mergeDataFromLocalToRemote();
    const auto content = [&](const std::string& path) {
        auto bytes = platform::NSFileManager::contentsAtPath(container / path);
        return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
    };
    EXPECT_EQ(content(older), "container");
    EXPECT_EQ(content(newer), "local " + newer);
    EXPECT_EQ(content(missing), "local " + missing);
    EXPECT_TRUE(engine->syncWaintingItem().empty());
}

// While the app was closed, items this store was in step with left the
// container (removed on another device); others never reached the service.
// The next start removes the first from the store and sends none of them
// back; the others stay, and the merge sends what the container lacks.
TEST_P(ICloudSyncEngineTest, AStartRemovesWhatLeftTheContainerAndNeverWhatDidNotReachIt) {
    constexpr const char* kSentThenClosed = "17E30000-0000-4000-8000-0000000000C1";
    constexpr const char* kSentOffline = "17E30000-0000-4000-8000-0000000000C2";
    constexpr const char* kNeverSent = "17E30000-0000-4000-8000-0000000000C3";
    start();
    gather(containerOfA());
    ASSERT_TRUE(storeHasItem(kItem));
    // Made and sent here; the app closed before the container reported it.
    makeItemHere(kSentThenClosed, true);
    ASSERT_TRUE(fs::exists(container / itemDir(kSentThenClosed) / "item-info.plist"));
    engine->stopSync();
    engine.reset();

    // Away: another device removed the first two; this one, offline, made
    // one (in its copy of the container only) and one with no container.
    fs::remove_all(container / itemDir());
    fs::remove_all(container / itemDir(kSentThenClosed));
    engine = makeEngine();
    makeItemHere(kSentOffline, true);
    engine.reset();
    engine = makeEngine(false);
    makeItemHere(kNeverSent, true);
    engine.reset();

    // The relaunch: the service knows none of them.
    engine = makeEngine();
    start();
    std::vector<iCloudMetadataItem> results;
    for (const auto& item : query.results)
        if (item.url.string().find("/i_") == std::string::npos) results.push_back(item);
    gather(results);

    EXPECT_FALSE(storeHasItem(kItem));
    EXPECT_FALSE(storeHasItem(kSentThenClosed));
    EXPECT_FALSE(fs::exists(local(itemDir())));
    EXPECT_FALSE(fs::exists(container / itemDir()));
    EXPECT_FALSE(fs::exists(container / itemDir(kSentThenClosed)));
    EXPECT_TRUE(storeHasItem(kSentOffline));
    EXPECT_TRUE(storeHasItem(kNeverSent));
    EXPECT_TRUE(fs::exists(container / itemDir(kSentOffline) / "item-info.plist"));
    EXPECT_TRUE(fs::exists(container / itemDir(kNeverSent) / "item-info.plist"));
    EXPECT_EQ(categories(), 1u);
}

TEST_P(ICloudSyncEngineTest, TheRepairDecidesFromTheContainersMetadata) {
    const std::string recovered = catDir("2") + "/category-info.plist";
    // Category 1 has its dictionary; category 2 only a valid item (its
    // dictionary not downloaded yet); category 3 only an item folder without
    // a dictionary; category 4 an item whose dictionary is known but not local.
    const std::vector<iCloudMetadataItem> results = {
        put(catDir("1") + "/category-info.plist", "dictionary"),
        put(itemDir("I1", "1") + "/file", "document"),
        put(itemDir("I2", "2") + "/item-info.plist", "dictionary"),
        put(itemDir("I3", "3") + "/file", "document"),
        reported(catDir("4") + "/category-info.plist", platform::Date::now(),
                 iCloudMetadataItem::kDownloadingStatusNotDownloaded),
        reported(itemDir("I4", "4") + "/item-info.plist", platform::Date::now(),
                 iCloudMetadataItem::kDownloadingStatusNotDownloaded),
    };
    fs::create_directories(container / itemDir("I4", "4"));
    fs::create_directories(container / catDir("5"));

    // Without the container's metadata nothing is decided.
    engine->repairiCloudRemoteData();
    EXPECT_TRUE(fs::exists(container / catDir("3")));

    start();
    query.results = results;
    engine->repairiCloudRemoteData();
    EXPECT_TRUE(fs::exists(container / catDir("3")));  // not gathered yet
    gather(results);
    // An item written since the pass, not sent yet (offline): in this
    // device's copy only.
    const std::string sentSince = itemDir("I6", "1") + "/item-info.plist";
    fs::create_directories((container / sentSince).parent_path());
    ASSERT_TRUE(platform::NSFileManager::writeAtomically(container / sentSince, platform::toBytes("dictionary")));
    engine->repairiCloudRemoteData();

    EXPECT_TRUE(fs::exists(container / sentSince));

    EXPECT_TRUE(fs::exists(container / catDir("1") / "category-info.plist"));
    EXPECT_FALSE(fs::exists(container / itemDir("I1", "1")));
    auto made = platform::PropertyList::readFile(container / recovered);
    ASSERT_TRUE(made);
    EXPECT_EQ((*made)["NAME"].stringOr(), "Recovered category");
    EXPECT_EQ((*made)["categoryId"].stringOr(), "2");
    EXPECT_FALSE(fs::exists(container / catDir("3")));
    EXPECT_TRUE(fs::exists(container / itemDir("I4", "4")));
    EXPECT_FALSE(fs::exists(container / catDir("4") / "category-info.plist"));
    EXPECT_FALSE(fs::exists(container / catDir("5")));
}

TEST_P(ICloudSyncEngineTest, ADamagedStatusFileIsKeptAsideAndTheStatusStartsEmpty) {
    fs::create_directories(store->syncStatusPath().parent_path());
    ASSERT_TRUE(platform::NSFileManager::writeAtomically(store->syncStatusPath(), platform::toBytes("<plist><dict>")));
    // Entries that are not dates are passed over.
    EXPECT_EQ(ICloudSyncStatusFile::statusFromValue(Value(Value::Dictionary{{"a", Value("text")}})).size(), 0u);
    start();
    EXPECT_TRUE(engine->syncStatus().empty());
    EXPECT_TRUE(fs::exists(store->syncStatusPath().string() + ".damaged"));
    gather(containerOfA());
    EXPECT_EQ(ICloudSyncStatusFile(store->syncStatusPath()).load().size(), 4u);
}

INSTANTIATE_TEST_SUITE_P(Queries, ICloudSyncEngineTest, ::testing::Bool(), [](const auto& info) {
    return std::string(info.param ? "UpdatesSayWhatChanged" : "WholeResults");
});

}  // namespace
}  // namespace kestrin::test::icloud_engine
