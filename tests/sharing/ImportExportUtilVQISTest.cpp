/*
 * Builds sharing packages and reads them back through the fixture's writePackage and readPackage,
 * then checks the archive entries, the sealed values inside them and the stores before and after.
 * A package is an archive with a key.plist, which holds the share data key sealed under the access
 * key, and item folders sealed under that data key. Reading seals the items again under this
 * device's key, in a new category of the import store. Further tests write archives entry by entry
 * to check what is accepted and refused, and one holds the archive lock by hand to check that the
 * operations exclude each other.
 */
#include "sharing/ImportExportUtil+VQIS.h"

#include <gtest/gtest.h>

#include <regex>

#include "sharing/SharingPackageLayout.h"
#include "sharing/VQISPackageBuilder.h"
#include "store/CATEGORY.h"
#include "store/OutsideFileBound.h"
#include "store/ZippingHelper.h"
#include "tests/sharing/SharingPackageFixture.h"
#include "tests/support/DeepPropertyList.h"

namespace kestrin::test {
namespace {

namespace fs = std::filesystem;

class ImportExportUtilVQISTest : public SharingPackageTest {
protected:
    // The entries of a package, unpacked with the archive password.
    static std::map<std::string, std::string> entriesOfPackage(const fs::path& package) {
        const fs::path into = EncFileManagement::dirTemp() / "inspected";
        // The folder has a fixed name, so what an earlier call unpacked has to go first, or it
        // would be counted among the entries of this package.
        fs::remove_all(into);
        EXPECT_TRUE(ZippingHelper::unzipFileDestinationPasswordProgress(package, into,
                                                                        CryptoSettings::archivePassword(), nullptr));
        return treeOf(into);
    }

    // The share data key of a package, opened with the access key.
    static platform::Bytes shareDataKeyOf(const std::string& keyPlist) {
        auto plist = platform::PropertyList::read(platform::toBytes(keyPlist));
        // These helpers return values, and gtest's ASSERT macros work only in functions returning
        // void, hence EXPECT. The size of 1 means that the key stands alone in its property list.
        EXPECT_TRUE(plist && plist->dictionary() && plist->dictionary()->size() == 1u);
        platform::Bytes key = *(*plist)["key"].data();
        EXPECT_EQ(key.size(), 48u);
        const auto shareKey = VQIS::ImportExportUtil::sharingEncryptionKeyWithSaltWithPassword(kSalt, kAccessKey);
        // Decrypts in place: the buffer goes in as the 48 sealed bytes and comes out as the plain
        // share data key, which the package test expects to be 36 bytes long.
        EXPECT_TRUE(Crypto::decryptWithBinaryKey(key, shareKey.span()));
        return key;
    }

    // The item folders of a category folder of a store.
    static std::vector<std::string> itemFoldersIn(const fs::path& category) {
        std::vector<std::string> names;
        // Only the prefix is looked at here, so a malformed name is still returned; callers that
        // care about the form check it with isItemFolderName.
        for (const auto& name : entriesOf(category))
            if (name.starts_with("i_")) names.push_back(name);
        return names;
    }

    // Looks up by identifier and gives null when the store has no such category, so callers assert
    // the result before using it.
    static std::shared_ptr<CATEGORY> categoryNamed(const ContextObject& store, const std::string& id) {
        for (const auto& category : store.catICs())
            if (category->categoryId() == id) return category;
        return nullptr;
    }

    // What a refused package may leave: nothing in the unpacking folder, and
    // nothing where an entry pointed outside it.
    void expectNothingLeft(const char* name) const {
        EXPECT_FALSE(fs::exists(services.restoreFolder)) << name;
        EXPECT_FALSE(fs::exists(services.restoreFolder / ".." / ".." / "escaped.txt")) << name;
        EXPECT_FALSE(fs::exists(fs::path("/tmp/escaped.txt"))) << name;
        // The parent is listed in full, so anything that landed beside the unpacking folder shows
        // up as a second name.
        EXPECT_EQ(entriesOf(services.restoreFolder.parent_path()), std::vector<std::string>{"FileContextImportBackup"})
            << name;
    }
};

TEST_F(ImportExportUtilVQISTest, APackageHoldsTheKeyAndTheItemsUnderTheShareDataKey) {
    // A known value is stored beforehand so that the check after the build can show that writing a
    // package leaves the record of the last backup alone.
    platform::NSUserDefaults::standardUserDefaults()->setObject(platform::Value("earlier.vqbx"), "lastBackupName");
    const auto written = writePackage(sharedItems());
    ASSERT_TRUE(written.ok);
    ASSERT_TRUE(written.path);
    // regex_match takes the whole name, so nothing may stand before the date or after the
    // extension. The 2 is the number of shared items; the empty list gives 0 in the same place.
    EXPECT_TRUE(std::regex_match(written.path->filename().string(),
                                 std::regex(R"(\d{4}-\d\d-\d\d \d\d-\d\d-\d\d_\(2_items\)\.vqis)")));
    EXPECT_EQ(platform::NSUserDefaults::standardUserDefaults()->stringForKey("lastBackupName"), "earlier.vqbx");
    // The staging folder keeps the package alone; the vault's backup folder is not used.
    EXPECT_EQ(entriesOf(written.path->parent_path()), std::vector<std::string>{written.path->filename().string()});
    EXPECT_NE(written.path->parent_path().filename(), "BACKUP");
    EXPECT_EQ(written.progress.back(), 1.0);
    // Equal neighbours pass as sorted, so progress may repeat a value but must not fall.
    EXPECT_TRUE(std::is_sorted(written.progress.begin(), written.progress.end()));

    const auto entries = entriesOfPackage(*written.path);
    std::vector<std::string> names;
    // Names ending in a slash are folders. They are dropped because the expected list names files
    // only.
    for (const auto& [name, content] : entries)
        if (name.back() != '/') names.push_back(name);
    const std::string card = std::string("RootUserDocument/i_") + kCardID + "/";
    const std::string scan = std::string("RootUserDocument/i_") + kScanID + "/";
    // The entries come from a map, so the names are in byte order: the scan's folder sorts before
    // the card's, and key.plist comes last because a capital R sorts before a small k.
    EXPECT_EQ(names, (std::vector<std::string>{scan + "file", scan + "file2", scan + "item-info.plist", card + "icon",
                                                card + "item-info.plist", "key.plist"}));

    const platform::Bytes dataKey = shareDataKeyOf(entries.at("key.plist"));
    ASSERT_EQ(dataKey.size(), 36u);
    EXPECT_TRUE(SharingPackageLayout::isUUIDForm(std::string(dataKey.begin(), dataKey.end())));
    // The cipher key of the 36-byte data key is a zero byte and its bytes 2 to 32.
    platform::Bytes formed(32, 0);
    // Indexes 1 to 31 keep their places, index 0 stays zero, and the last four characters of the
    // UUID, 32 to 35, do not enter the key at all.
    std::copy(dataKey.begin() + 1, dataKey.begin() + 32, formed.begin() + 1);
    const auto back = entries.at(scan + "file2");
    EXPECT_EQ(opened(platform::toBytes(back), formed), "back side");
    // The plain first 32 bytes differ from the formed key in the first byte alone. That they fail
    // to open the file shows that the zero byte really is part of the key; sealing with the plain
    // bytes would make packages that are not readable by the same rule.
    EXPECT_EQ(opened(platform::toBytes(back), std::span(dataKey).first(32)), std::nullopt);
    // Here the whole 36-byte key is passed, so the cipher key is formed on the way. The content is
    // 716,805 bytes long, no multiple of 16, so a lost or padded tail would show.
    EXPECT_EQ(opened(platform::toBytes(entries.at(scan + "file")), dataKey), noiseOfSize(700 * 1024 + 5, 3));
    EXPECT_EQ(opened(platform::toBytes(entries.at(card + "icon")), dataKey), "card icon");

    auto info = platform::PropertyList::read(platform::toBytes(entries.at(card + "item-info.plist")));
    ASSERT_TRUE(info);
    EXPECT_EQ(opened(*(*info)["ENC_ITEM_NAME"].data(), dataKey), std::string("title of ") + kCardID);
    const auto& field = (*(*info)["FIELD_VALUES"].array())[0];
    EXPECT_EQ(opened(*field["ENC_STRING_CONTENT"].data(), dataKey), std::string("secret of ") + kCardID);
    EXPECT_TRUE(field["ENC_URL"].isNull());
    // The vault's own files are untouched.
    EXPECT_EQ(opened(platform::toBytes(readFile(itemFolder(kScanID) / "file2")), platform::toBytes(kThisKey)),
              "back side");
}

TEST_F(ImportExportUtilVQISTest, APackageReadsIntoANewCategoryOfTheImportStoreUnderThisDevicesKey) {
    const auto written = writePackage(sharedItems());
    ASSERT_TRUE(written.ok);
    const auto read = readPackage(*written.path);
    ASSERT_TRUE(read.ok);
    ASSERT_TRUE(read.category);
    EXPECT_EQ(read.progress.front(), 0.1);
    EXPECT_DOUBLE_EQ(read.progress.back(), 4.0 / 6.0);

    auto store = importStore();
    // After a successful read, category holds the identifier of the new category, which also names
    // its folder after the "c_". After a refusal the same field can carry the text to show, as the
    // oversize test expects.
    auto category = categoryNamed(*store, *read.category);
    ASSERT_TRUE(category);
    EXPECT_EQ(category->NAME(), "New Category");
    const fs::path folder = store->contextRootDirectoryPath() / ("c_" + *read.category);
    // Both identifiers are in the vault already (same device): each item got a new one.
    const auto items = itemFoldersIn(folder);
    ASSERT_EQ(items.size(), 2u);
    size_t scans = 0;
    for (const auto& name : items) {
        EXPECT_TRUE(SharingPackageLayout::isItemFolderName(name)) << name;
        // The first two characters are the "i_" prefix; the rest is the item's identifier.
        EXPECT_NE(name.substr(2), kCardID);
        EXPECT_NE(name.substr(2), kScanID);
        auto info = platform::PropertyList::readFile(folder / name / "item-info.plist");
        ASSERT_TRUE(info);
        // The device name has to change together with the key: the values below open with this
        // device's key, and the information must name the device whose key that is.
        EXPECT_EQ(*(*info)["ENCRYPT_DEVICE"].string(), CryptoHelper::getDeviceID());
        const auto title = opened(*(*info)["ENC_ITEM_NAME"].data(), platform::toBytes(kThisKey));
        ASSERT_TRUE(title);
        // The items have new identifiers, so the scan cannot be found by name. It is recognised by
        // its back side, which the card does not have.
        if (fs::exists(folder / name / "file2")) {
            ++scans;
            EXPECT_EQ(*title, std::string("title of ") + kScanID);
            EXPECT_EQ(opened(platform::toBytes(readFile(folder / name / "file")), platform::toBytes(kThisKey)),
                      noiseOfSize(700 * 1024 + 5, 3));
        }
    }
    // Exactly one of the two items is the scan, so the files of one item were neither lost nor
    // copied into the other.
    EXPECT_EQ(scans, 1u);
    EXPECT_EQ(itemsIn(*store), 2u);
    // The unpacked item folders moved into the store; the store is outside the removed folder.
    EXPECT_FALSE(fs::exists(services.restoreFolder));
    EXPECT_FALSE(store->contextRootDirectoryPath().string().starts_with(services.restoreFolder.string()));
}

TEST_F(ImportExportUtilVQISTest, AnEmptyListMakesAKeyOnlyPackageThatReadsIntoAnEmptyCategory) {
    const auto written = writePackage({});
    ASSERT_TRUE(written.ok);
    EXPECT_NE(written.path->filename().string().find("_(0_items).vqis"), std::string::npos);
    const auto entries = entriesOfPackage(*written.path);
    // The count includes folders, so an empty package does not even hold an empty
    // RootUserDocument.
    EXPECT_EQ(entries.size(), 1u);
    EXPECT_TRUE(entries.count("key.plist"));
    const auto read = readPackage(*written.path);
    ASSERT_TRUE(read.ok);
    auto store = importStore();
    ASSERT_TRUE(categoryNamed(*store, *read.category));
    EXPECT_EQ(itemsIn(*store), 0u);
}

TEST_F(ImportExportUtilVQISTest, AMissingDeviceKeyStopsTheBuildWithNothingStaged) {
    // The card now names a device for which there is no key, and the change is saved so that the
    // build meets it in the store.
    card->setENCRYPT_DEVICE(std::string("UNKNOWN-DEVICE"));
    save(*local());
    const auto written = writePackage(sharedItems());
    EXPECT_FALSE(written.ok);
    EXPECT_FALSE(written.path);
    EXPECT_EQ(errors, std::vector<std::string>{"Sharing keys cannot be empty"});
    EXPECT_FALSE(fs::exists(services.stagingFolder / "RootUserDocument"));
    // The failed build must give the lock back; if it stayed taken, later packages, backups and
    // restores would all be refused.
    EXPECT_FALSE(archiveFolderFlight().isRunning());
}

TEST_F(ImportExportUtilVQISTest, AFolderThatCannotBeStagedFailsTheBuildAndEmptiesTheStaging) {
    // The store still lists the scan while its folder is gone, so the build starts normally and
    // fails on the files. The whole staging folder has to be gone afterwards, including whatever
    // had been staged for the card.
    fs::remove_all(itemFolder(kScanID));
    const auto written = writePackage(sharedItems());
    EXPECT_FALSE(written.ok);
    EXPECT_FALSE(fs::exists(services.stagingFolder));
}

TEST_F(ImportExportUtilVQISTest, PackagesBackupsAndRestoresTakeOneLock) {
    // Taking the lock by hand stands for an operation that is under way. Each tryBegin that
    // succeeds needs its end, or the calls expected to work further down would be refused too.
    ASSERT_TRUE(archiveFolderFlight().tryBegin());
    EXPECT_FALSE(writePackage(sharedItems()).ok);
    archiveFolderFlight().end();
    const auto written = writePackage(sharedItems());
    ASSERT_TRUE(written.ok);
    // A good package is written before the lock is taken again, so the refused read can only be
    // due to the lock. The last line reads the same package once the lock is free.
    ASSERT_TRUE(archiveFolderFlight().tryBegin());
    EXPECT_FALSE(readPackage(*written.path).ok);
    EXPECT_FALSE(backup(kBackupPassword).ok);
    archiveFolderFlight().end();
    EXPECT_TRUE(readPackage(*written.path).ok);
}

TEST_F(ImportExportUtilVQISTest, APackageWithZeroCheckBytesOpens) {
    // As another build writes it: the check bytes of the encryption headers zero.
    const std::string dataKey = "0A1B2C3D-4E5F-4061-8273-8495A6B7C8D9";
    const std::string folder = std::string("RootUserDocument/i_") + kCardID + "/";
    const auto title = sealed("title from a peer", dataKey);
    // The information holds only a class and a title, with no device name and no field values, and
    // the item is still accepted.
    platform::Value::Dictionary info{{"class", platform::Value("ITEM")}, {"ENC_ITEM_NAME", platform::Value(title)}};
    const auto bytes = platform::PropertyList::write(platform::Value(info), platform::PropertyList::Format::XML);
    const fs::path package = EncFileManagement::dirTemp() / "peer.vqis";
    // The last argument asks for the zero check bytes; the oversize test passes false there.
    ASSERT_TRUE(writeEncryptedRawZip(package,
                                     {{"key.plist", keyPlist(sealedShareKey(dataKey))},
                                      {folder + "item-info.plist", std::string(bytes.begin(), bytes.end())},
                                      {folder + "icon", platform::toString(sealed("peer icon", dataKey))}},
                                     CryptoSettings::archivePassword(), true));
    const auto read = readPackage(package);
    ASSERT_TRUE(read.ok);
    const fs::path moved = importStore()->contextRootDirectoryPath() / ("c_" + *read.category);
    const auto names = itemFoldersIn(moved);
    ASSERT_EQ(names.size(), 1u);
    auto stored = platform::PropertyList::readFile(moved / names[0] / "item-info.plist");
    ASSERT_TRUE(stored);
    // The title was sealed under the peer's data key and now opens with this device's key, so
    // reading sealed it again and did not just move the file.
    EXPECT_EQ(opened(*(*stored)["ENC_ITEM_NAME"].data(), platform::toBytes(kThisKey)), "title from a peer");
    EXPECT_EQ(opened(platform::toBytes(readFile(moved / names[0] / "icon")), platform::toBytes(kThisKey)),
              "peer icon");
}

// One package to be refused: a name for the failure messages and the entries to write as they
// stand. An empty list stands for a file that is no archive at all.
struct HostileCase {
    const char* name;
    std::vector<RawZipEntry> entries;
};

TEST_F(ImportExportUtilVQISTest, HostilePackagesAreRefusedWithNothingWrittenOutsideTheRestoreFolder) {
    // This key is well formed and sealed under the right access key, so in the cases that use it
    // the refusal has to come from another entry.
    const std::string key = keyPlist(sealedShareKey("0A1B2C3D-4E5F-4061-8273-8495A6B7C8D9"));
    const std::string item = std::string("RootUserDocument/i_") + kCardID + "/";
    const auto plist = [](platform::Value::Dictionary dictionary) {
        const auto bytes = platform::PropertyList::write(platform::Value(std::move(dictionary)),
                                                         platform::PropertyList::Format::XML);
        return std::string(bytes.begin(), bytes.end());
    };
    // Information with the class alone is enough for an item, so the cases that use it are refused
    // for something else.
    const std::string goodInfo = plist({{"class", platform::Value("ITEM")}});
    // Most cases break a single rule. The link entry has its target as content and is marked by
    // the third member. The bomb is 64 << 20, or 67,108,864, equal letters, which pack to a tiny
    // part of that. The 32-byte key misses the sealed length of 48, while the 36 letters z have
    // the right length and open correctly but do not form a UUID. The deep property lists would
    // exhaust the stack of a parser that recurses without a limit.
    const std::vector<HostileCase> cases = {
        {"zip-slip", {{"key.plist", key}, {"../../escaped.txt", "x"}}},
        {"absolute path", {{"key.plist", key}, {"/tmp/escaped.txt", "x"}}},
        {"link", {{"key.plist", key}, {item + "item-info.plist", goodInfo}, {item + "icon", "/etc/passwd", true}}},
        {"bomb", {{"key.plist", key}, {item + "item-info.plist", goodInfo}, {item + "file", std::string(64 << 20, 'a')}}},
        {"foreign entry", {{"key.plist", key}, {"RootUserDocument/notes.txt", "x"}}},
        {"category folder", {{"key.plist", key}, {"RootUserDocument/c_X/" + item + "item-info.plist", goodInfo}}},
        {"identifier not a UUID", {{"key.plist", key}, {"RootUserDocument/i_../item-info.plist", goodInfo},
                                   {"RootUserDocument/i_notauuid/item-info.plist", goodInfo}}},
        {"item folder without information", {{"key.plist", key}, {item + "icon", "x"}}},
        {"nested folder", {{"key.plist", key}, {item + "item-info.plist", goodInfo}, {item + "sub/file", "x"}}},
        {"information of another class", {{"key.plist", key}, {item + "item-info.plist", plist({{"class", platform::Value("CATEGORY")}})}}},
        {"information of the wrong type", {{"key.plist", key}, {item + "item-info.plist", plist({{"class", platform::Value("ITEM")}, {"ENC_ITEM_NAME", platform::Value("not data")}})}}},
        {"field values not an array", {{"key.plist", key}, {item + "item-info.plist", plist({{"class", platform::Value("ITEM")}, {"FIELD_VALUES", platform::Value("x")}})}}},
        {"information not a property list", {{"key.plist", key}, {item + "item-info.plist", "<plist"}}},
        {"information nested 200,000 levels", {{"key.plist", key}, {item + "item-info.plist", deepPropertyList()}}},
        {"key nested 200,000 levels", {{"key.plist", deepPropertyList()}, {item + "item-info.plist", goodInfo}}},
        {"no key", {{item + "item-info.plist", goodInfo}}},
        {"key of 32 bytes", {{"key.plist", keyPlist(platform::Bytes(32, 7))}, {item + "item-info.plist", goodInfo}}},
        {"key not a UUID", {{"key.plist", keyPlist(sealedShareKey(std::string(36, 'z')))}, {item + "item-info.plist", goodInfo}}},
        {"key of the wrong access key", {{"key.plist", keyPlist(sealedShareKey("0A1B2C3D-4E5F-4061-8273-8495A6B7C8D9", "000000"))}}},
        {"key with another entry", {{"key.plist", plist({{"key", platform::Value(sealedShareKey("0A1B2C3D-4E5F-4061-8273-8495A6B7C8D9"))}, {"more", platform::Value("x")}})}}},
        {"not a zip", {}},
    };
    auto store = importStore();
    // The count is taken once, before the loop, so a category left behind by one case would also
    // fail the cases after it.
    const size_t categoriesBefore = categoriesIn(*store);
    const fs::path package = EncFileManagement::dirTemp() / "hostile.vqis";
    for (const auto& hostile : cases) {
        // The cases reuse one path, so the previous package is removed before the next is written.
        fs::remove(package);
        // The text begins with PK, the two letters that open a zip file, so a look at the first
        // two bytes alone would take it for an archive.
        if (hostile.entries.empty())
            writeFile(package, "PK this is no archive");
        else
            ASSERT_TRUE(writeRawZip(package, hostile.entries)) << hostile.name;
        EXPECT_FALSE(readPackage(package).ok) << hostile.name;
        expectNothingLeft(hostile.name);
        EXPECT_EQ(categoriesIn(*store), categoriesBefore) << hostile.name;
    }
}

// A handed package whose item holds a property list over its bound (it
// unpacks small): refused before any of its files is read, the refusal naming
// the file handed back for the caller to show, no other alert, nothing
// restored and the vault as it was; the sharing service's builder hands the
// same refusal on.
TEST_F(ImportExportUtilVQISTest, APackageWithAFileOverItsBoundIsRefusedUnreadWithTheRefusal) {
    const std::string dataKey = "0A1B2C3D-4E5F-4061-8273-8495A6B7C8D9";
    const std::string folder = std::string("RootUserDocument/i_") + kCardID + "/";
    const auto info = platform::PropertyList::write(
        platform::Value(platform::Value::Dictionary{{"class", platform::Value("ITEM")}}),
        platform::PropertyList::Format::XML);
    // Packed within the archive's ratio bound: mostly repeated, a little noise.
    const uint64_t oversize = OutsideFileBound::kPropertyListBytes + 1;
    std::string notes(oversize, 'a');
    const std::string noise = noiseOfSize(oversize / 128 * 4, 5);
    // Each group of four noise bytes goes to the start of its own 128-byte block: k = 8 lands at 8
    // / 4 * 128 = 256. There are four noise bytes for each whole block, so the last replacement
    // ends inside the text and the length stays at oversize.
    for (size_t k = 0; k + 4 <= noise.size(); k += 4) notes.replace(k / 4 * 128, 4, noise, k, 4);
    const fs::path package = EncFileManagement::dirTemp() / "oversize.vqis";
    ASSERT_TRUE(writeEncryptedRawZip(package,
                                     {{"key.plist", keyPlist(sealedShareKey(dataKey))},
                                      {folder + "item-info.plist", std::string(info.begin(), info.end())},
                                      {folder + "notes.plist", notes}},
                                     CryptoSettings::archivePassword(), false));
    auto store = importStore();
    const size_t categoriesBefore = categoriesIn(*store);
    // The snapshot maps names to contents, so the comparison at the end notices a changed file as
    // well as an added or missing one.
    const auto vaultBefore = treeOf(local()->contextRootDirectoryPath());

    const auto read = readPackage(package);

    EXPECT_FALSE(read.ok);
    // The sizes in the expected text are taken from the bound itself, so the test follows when the
    // constant changes.
    const std::string refusal = std::string("The file notes.plist of the item ") + kCardID + " is too large (" +
                                std::to_string(oversize) + " bytes, at most " +
                                std::to_string(OutsideFileBound::kPropertyListBytes) + "): it was refused";
    EXPECT_EQ(read.category, refusal);
    EXPECT_TRUE(errors.empty()) << errors.front();
    expectNothingLeft("oversize");
    EXPECT_EQ(categoriesIn(*store), categoriesBefore);
    EXPECT_EQ(treeOf(local()->contextRootDirectoryPath()), vaultBefore);

    // The outer optional tells whether the callback has run, and the inner one whether it brought
    // a refusal text. They are kept apart because a callback without a text would otherwise look
    // like no callback.
    std::optional<std::pair<bool, std::optional<std::string>>> built;
    const std::string bytes = readTextFile(package);
    VQISPackageBuilder(services).restoreSharingFromData(
        platform::Bytes(bytes.begin(), bytes.end()), kSalt, kAccessKey, [] { return false; }, [](double) {},
        [&](bool ok, const std::optional<std::string>& refused) { built.emplace(ok, refused); });
    // The result arrives through a callback, so the test waits for it before looking into built.
    ASSERT_TRUE(settleUntil([&] { return built.has_value(); }));
    EXPECT_FALSE(built->first);
    EXPECT_EQ(built->second, refusal);
    EXPECT_EQ(categoriesIn(*store), categoriesBefore);
}

TEST_F(ImportExportUtilVQISTest, AWrongAccessKeyInsertsNothingAndTheRightOneStillReads) {
    const auto written = writePackage(sharedItems());
    ASSERT_TRUE(written.ok);
    auto store = importStore();
    const size_t before = categoriesIn(*store);
    const auto wrong = readPackage(*written.path, "111111");
    EXPECT_FALSE(wrong.ok);
    // A successful read reports 0.1 first. No report at all means that the wrong key is noticed
    // before any progress is made.
    EXPECT_TRUE(wrong.progress.empty());
    EXPECT_EQ(categoriesIn(*store), before);
    // The same file reads with the right key afterwards, so the failed attempt neither damaged the
    // package nor kept the lock.
    EXPECT_TRUE(readPackage(*written.path).ok);
    EXPECT_EQ(categoriesIn(*store), before + 1);
}

TEST_F(ImportExportUtilVQISTest, NeitherTheHandedBytesNorTheUnpackedPackageOutliveARead) {
    const auto written = writePackage(sharedItems());
    ASSERT_TRUE(written.ok);
    const fs::path damaged = EncFileManagement::dirTemp() / "damaged.vqis";
    // The package holds more than 700 KiB of noise, so 4000 bytes are only its beginning. A zip
    // keeps its directory of entries at the end, and that is cut off here.
    writeFile(damaged, readTextFile(*written.path).substr(0, 4000));
    struct Case {
        const char* name;
        fs::path package;
        std::string accessKey;
        bool reads;
    };
    // One case succeeds and two fail at different points, since the clean-up has to happen on
    // every way out of a read.
    const std::vector<Case> cases = {
        {"the right key", *written.path, kAccessKey, true},
        {"a wrong key", *written.path, "111111", false},
        {"a damaged package", damaged, kAccessKey, false},
    };
    for (const auto& c : cases) {
        const auto read = readPackage(c.package, c.accessKey);
        EXPECT_EQ(read.ok, c.reads) << c.name;
        // The scratch file and the unpacking folder are checked after each read, before the next
        // one could remove or replace them.
        EXPECT_FALSE(fs::exists(services.scratchFile)) << c.name;
        EXPECT_FALSE(fs::exists(services.restoreFolder)) << c.name;
    }
}

TEST(SharingPackageLayoutTest, ItemFolderNamesNeedAUUID) {
    // Both letter cases are accepted. The refused names have one digit too few, one too many, an
    // underscore for a hyphen, a G that is no hexadecimal digit, and the prefix of a category. The
    // name with the dots has exactly 36 characters after its prefix, so a check of the length
    // alone would let it through as a path.
    const std::vector<std::pair<std::string, bool>> cases = {
        {"i_C0C0C0C0-1111-4111-8111-111111111111", true},
        {"i_c0c0c0c0-1111-4111-8111-11111111111a", true},
        {"i_C0C0C0C0-1111-4111-8111-11111111111", false},
        {"i_C0C0C0C0-1111-4111-8111-1111111111111", false},
        {"i_C0C0C0C0_1111-4111-8111-111111111111", false},
        {"i_G0C0C0C0-1111-4111-8111-111111111111", false},
        {"c_C0C0C0C0-1111-4111-8111-111111111111", false},
        {"i_../../C0C0C0-1111-4111-8111-11111111", false},
        {"i_", false},
    };
    for (const auto& [name, accepted] : cases)
        EXPECT_EQ(SharingPackageLayout::isItemFolderName(name), accepted) << name;
}

}  // namespace
}  // namespace kestrin::test
