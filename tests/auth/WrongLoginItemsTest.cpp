/*
 * Drives the wrong login list through real files in its folder, both before a data key has been
 * given and after openWithDataKey. The tests set up or damage files, then drop the shared
 * instance, so that the next sharedInstance call has to read the disk again. A record added while
 * the list is closed waits in a pending file of its own, and the next opening moves it into the
 * sealed list. What cannot be read is expected under its old name plus ".damaged", with the other
 * records still usable.
 */
#include "auth/WrongLoginItems.h"

#include <algorithm>
#include <functional>

#include "auth/BreakInKeyFile.h"
#include "crypto/SealedBox.h"

#include "platform/foundation/PropertyList.h"
#include "store/EncFileManagement.h"
#include "tests/auth/BreakInPictures.h"
#include "tests/support/TestDevice.h"

namespace kestrin::test {
namespace {

namespace fs = std::filesystem;
using platform::Value;

class WrongLoginItemsTest : public TestDevice {
protected:
    // The base class goes first, because the folder is looked up on the device it prepares.
    // Dropping the shared instance keeps records loaded by an earlier test out of this one.
    void SetUp() override {
        TestDevice::SetUp();
        WrongLoginItems::resetSharedInstance();
        folder = *EncFileManagement::dirLogWrongLoginAttemps();
    }
    // Reverses the order of SetUp: the instance is dropped before the base class takes down the
    // device it worked on.
    void TearDown() override {
        WrongLoginItems::resetSharedInstance();
        TestDevice::TearDown();
    }
    fs::path file() const { return folder / WrongLoginItems::kFileName; }
    // A failed assertion here ends only this helper, not the test that called it; the failure is
    // still recorded.
    void writeFile(const platform::Bytes& bytes) const { ASSERT_TRUE(platform::NSFileManager::writeAtomically(file(), bytes)); }
    // Builds a record in its unsealed form. Every record gets the same date and UUID, so tests
    // tell records apart by code and position. No photo leaves the key out, while an empty string
    // sets the key to an empty name.
    static Value record(const std::string& code, const std::optional<std::string>& photo) {
        Value v;
        v.set(WrongLoginItems::kDateKey, platform::Date::fromTimeIntervalSince1970(1.7e9));
        v.set(WrongLoginItems::kPasswordKey, code);
        v.set(WrongLoginItems::kUUIDKey, "0D7E3C1A-55B2-4C55-9E0A-7E9B2D4A1F00");
        if (photo) v.set(WrongLoginItems::kPhotoKey, *photo);
        return v;
    }
    static platform::Bytes plist(Value::Array list) {
        return platform::PropertyList::write(Value(std::move(list)), platform::PropertyList::Format::XML);
    }

    // The file's bytes; empty when it cannot be read.
    static platform::Bytes read(const fs::path& path) {
        return platform::NSFileManager::contentsAtPath(path).value_or(platform::Bytes{});
    }
    // The text has to be ASCII: a char above 0x7F can be negative where char is signed, and would
    // then never equal a uint8_t.
    static bool contains(const platform::Bytes& bytes, std::string_view text) {
        return std::search(bytes.begin(), bytes.end(), text.begin(), text.end()) != bytes.end();
    }
    static bool startsWith(const platform::Bytes& bytes, std::initializer_list<uint8_t> magic) {
        // The length is compared first, since std::equal reads as many bytes as the magic has and
        // would run past the end of a shorter file.
        return bytes.size() >= magic.size() && std::equal(magic.begin(), magic.end(), bytes.begin());
    }
    // Fails for every file of the folder that shows the code, a record's keys
    // or a picture in the clear.
    void expectNothingInTheClear(const std::string& code) const {
        // Walks the folder itself rather than a list of known names, so pending files, files kept
        // aside and pictures are covered as well.
        for (const auto& entry : fs::recursive_directory_iterator(folder)) {
            if (!entry.is_regular_file()) continue;
            SCOPED_TRACE(entry.path().filename().string());
            const auto bytes = read(entry.path());
            EXPECT_FALSE(contains(bytes, code));
            EXPECT_FALSE(contains(bytes, WrongLoginItems::kPasswordKey));
            EXPECT_FALSE(startsWith(bytes, {0xFF, 0xD8, 0xFF}));        // JPEG
            EXPECT_FALSE(startsWith(bytes, {0x89, 'P', 'N', 'G'}));     // PNG
        }
    }
    // Goes by the end of the name alone and does not look into subfolders. The order of a
    // directory iterator is unspecified, so an index into the result means something only when
    // there is one file.
    std::vector<fs::path> pendingFiles() const {
        std::vector<fs::path> found;
        for (const auto& entry : fs::directory_iterator(folder)) {
            const std::string name = entry.path().filename().string();
            if (name.ends_with(WrongLoginItems::kPendingSuffix)) found.push_back(entry.path());
        }
        return found;
    }
    bool asideExists(const std::string& name) const { return fs::exists(folder / (name + ".damaged")); }
    // Changes a single bit, for instance 0x42 to 0x43, and keeps the length and all other bytes.
    // The file must not be empty, as back() needs an element.
    static void flipLastByte(const fs::path& path) {
        auto bytes = read(path);
        ASSERT_FALSE(bytes.empty());
        bytes.back() ^= 0x01;
        ASSERT_TRUE(platform::NSFileManager::writeAtomically(path, bytes));
    }

    // 32 bytes, the same length as the other key used further down (all 0x43), so the two differ
    // in value only.
    const platform::Bytes dataKey = platform::Bytes(32, 0x42);
    fs::path folder;
};

TEST_F(WrongLoginItemsTest, ADamagedRecordFileIsKeptAsideAndTheListStartsEmpty) {
    // The two cases fail at different steps: the first cannot be parsed at all, the second parses
    // but has the wrong type at its top level.
    const std::vector<std::pair<const char*, platform::Bytes>> damaged = {
        {"not a property list", platform::Bytes{'<', 'x', 0x01, 0xFF}},
        {"a dictionary, not a list", platform::PropertyList::write(Value(Value::Dictionary{}), platform::PropertyList::Format::XML)},
    };
    for (const auto& [name, bytes] : damaged) {
        SCOPED_TRACE(name);
        // Each case needs an empty folder and no instance in memory. Otherwise the file kept aside
        // by the first case would still be there to satisfy the checks of the second.
        WrongLoginItems::resetSharedInstance();
        for (const auto& entry : fs::directory_iterator(folder)) fs::remove_all(entry.path());
        writeFile(bytes);
        auto items = WrongLoginItems::sharedInstance();
        EXPECT_EQ(items->count(), 0u);
        // Together with the comparison of bytes below, this shows that the file was moved and not
        // copied or rewritten.
        EXPECT_FALSE(fs::exists(file()));
        ASSERT_TRUE(fs::exists(folder / (std::string(WrongLoginItems::kFileName) + ".damaged")));
        EXPECT_EQ(platform::NSFileManager::contentsAtPath(folder / (std::string(WrongLoginItems::kFileName) + ".damaged")),
                  bytes);
        // The next record writes a new file; the damaged one stays.
        EXPECT_TRUE(items->addWrongLoginWithPassword(std::string("1111"), std::nullopt, std::nullopt));
        EXPECT_TRUE(fs::exists(file()));
        EXPECT_TRUE(fs::exists(folder / (std::string(WrongLoginItems::kFileName) + ".damaged")));
    }
}

TEST_F(WrongLoginItemsTest, RecordsOfTheWrongFormAreSkippedAndPhotoNamesMustBeUUIDs) {
    // This is the file that the photo name "../x" would lead to if it were simply joined to the
    // folder.
    const fs::path outside = folder.parent_path() / "x";
    ASSERT_TRUE(platform::NSFileManager::writeAtomically(outside, platform::Bytes{7}));
    Value wrongDate = record("2222", std::string(""));
    wrongDate.set(WrongLoginItems::kDateKey, std::string("yesterday"));
    Value wrongCode = record("3333", std::string(""));
    wrongCode.set(WrongLoginItems::kPasswordKey, static_cast<long long>(3333));
    // Of these five entries three drop out: a date that is text, a code that is a number, and an
    // entry that is no dictionary. That leaves "1111" at index 0 and "4444" at index 1.
    writeFile(plist({record("1111", std::string("../x")), wrongDate, wrongCode, Value(std::string("stray")),
                     record("4444", std::string("0D7E3C1A-55B2-4C55-9E0A-7E9B2D4A1F00"))}));

    auto items = WrongLoginItems::sharedInstance();
    ASSERT_EQ(items->count(), 2u);
    const Value hostile = items->arrayofWrongLogins()[0];
    EXPECT_EQ(hostile[WrongLoginItems::kPasswordKey].stringOr(), "1111");
    // A bad photo name costs the record only its paths; the record itself stays in the list with
    // its code.
    EXPECT_EQ(WrongLoginItems::photoPathForItem(hostile), std::nullopt);
    EXPECT_EQ(WrongLoginItems::thumbnailPathForItem(hostile), std::nullopt);
    EXPECT_EQ(WrongLoginItems::photoPathForItem(items->arrayofWrongLogins()[1]),
              folder / "0D7E3C1A-55B2-4C55-9E0A-7E9B2D4A1F00");
    // Deleting the hostile record never reaches the file it names.
    EXPECT_TRUE(items->deleteItem(hostile));
    EXPECT_TRUE(fs::exists(outside));
    EXPECT_EQ(items->count(), 1u);
}

TEST_F(WrongLoginItemsTest, DeletingRemovesTheRecordsPhotosAndStrayFiles) {
    auto items = WrongLoginItems::sharedInstance();
    // A record needs a code, so this call is refused and adds nothing; the indexes used below
    // count from the next one.
    EXPECT_FALSE(items->addWrongLoginWithPassword(std::nullopt, std::nullopt, std::nullopt));
    ASSERT_TRUE(items->addWrongLoginWithPassword(std::string("1111"), platform::Date::now(),
                                                 coloredJPEG(platform::UIColor::blueColor())));
    ASSERT_TRUE(items->addWrongLoginWithPassword(std::string("2222"), platform::Date::now(), std::nullopt));
    // Held as a copy, because it is still needed for its paths after the record has left the list.
    const Value withPhoto = items->arrayofWrongLogins()[0];
    const auto photo = WrongLoginItems::photoPathForItem(withPhoto);
    ASSERT_TRUE(photo && fs::exists(*photo));
    EXPECT_EQ(WrongLoginItems::formatedCodeStringForItem(withPhoto), "Code : 1111");

    // A record without a photo removes no file.
    EXPECT_TRUE(items->deleteItem(items->arrayofWrongLogins()[1]));
    EXPECT_TRUE(fs::exists(*photo));
    EXPECT_TRUE(items->deleteItem(withPhoto));
    EXPECT_FALSE(fs::exists(*photo));
    EXPECT_FALSE(fs::exists(*WrongLoginItems::thumbnailPathForItem(withPhoto)));

    // No record names this file, so deleteAllItems can only remove it by clearing the folder and
    // not just the photos it knows of.
    ASSERT_TRUE(platform::NSFileManager::writeAtomically(folder / "stray", platform::Bytes{1}));
    EXPECT_TRUE(items->deleteAllItems());
    EXPECT_FALSE(fs::exists(folder / "stray"));
    // Reading again from disk proves that the empty list does not exist in memory alone. The list
    // file is there even with no records in it.
    WrongLoginItems::resetSharedInstance();
    EXPECT_EQ(WrongLoginItems::sharedInstance()->count(), 0u);
    EXPECT_TRUE(fs::exists(file()));
}

TEST_F(WrongLoginItemsTest, NothingOfARecordIsReadableUntilTheVaultIsOpened) {
    auto items = WrongLoginItems::sharedInstance();
    // The key file has to exist before the list is closed: it is what lets a record added while
    // locked be sealed and still be opened later.
    ASSERT_TRUE(items->openWithDataKey(dataKey));  // the first unlock makes the key
    ASSERT_TRUE(fs::exists(folder / BreakInKeyFile::kFileName));
    items->close();

    const platform::Bytes photo = coloredJPEG(platform::UIColor::redColor());
    const auto when = platform::Date::fromTimeIntervalSince1970(1.7e9);
    ASSERT_TRUE(items->addWrongLoginWithPassword(std::string("9753"), when, photo));
    ASSERT_EQ(items->count(), 1u);
    const Value record = items->arrayofWrongLogins()[0];
    // While closed, the instance still counts the record it has just added, but cannot give back
    // the photo: writing needs no data key, reading does.
    EXPECT_EQ(items->photoDataForItem(record), std::nullopt);
    expectNothingInTheClear("9753");
    EXPECT_EQ(pendingFiles().size(), 1u);

    // A relaunch while locked knows nothing of the record; the unlock shows it.
    WrongLoginItems::resetSharedInstance();
    items = WrongLoginItems::sharedInstance();
    EXPECT_EQ(items->count(), 0u);
    ASSERT_TRUE(items->openWithDataKey(dataKey));
    ASSERT_EQ(items->count(), 1u);
    const Value opened = items->arrayofWrongLogins()[0];
    EXPECT_EQ(WrongLoginItems::formatedCodeStringForItem(opened), "Code : 9753");
    EXPECT_EQ(items->photoDataForItem(opened), photo);
    const auto thumbnail = items->thumbnailDataForItem(opened);
    ASSERT_TRUE(thumbnail);
    EXPECT_TRUE(startsWith(*thumbnail, {0x89, 'P', 'N', 'G'}));
    // The record joined the sealed list and its own file went.
    EXPECT_TRUE(pendingFiles().empty());
    EXPECT_TRUE(SealedBox::hasSealedForm(read(file())));
    expectNothingInTheClear("9753");

    // Open, a new record goes straight into the list; locking forgets them all.
    ASSERT_TRUE(items->addWrongLoginWithPassword(std::string("1470"), platform::Date::now(), std::nullopt));
    EXPECT_TRUE(pendingFiles().empty());
    // Closing empties the list in memory, so the count drops to 0 although both records are on
    // disk; opening again brings back "9753" and "1470".
    items->close();
    EXPECT_EQ(items->count(), 0u);
    expectNothingInTheClear("1470");
    ASSERT_TRUE(items->openWithDataKey(dataKey));
    EXPECT_EQ(items->count(), 2u);

    // An unlock with nothing to join or seal leaves the sealed list as it was
    // (sealing again would give other bytes).
    items->close();
    const auto sealedList = read(file());
    ASSERT_TRUE(items->openWithDataKey(dataKey));
    EXPECT_EQ(items->count(), 2u);
    EXPECT_EQ(read(file()), sealedList);
}

TEST_F(WrongLoginItemsTest, RecordsWrittenInTheClearAreSealedAtTheFirstUnlock) {
    const std::string uuid = "0D7E3C1A-55B2-4C55-9E0A-7E9B2D4A1F00";
    const platform::Bytes photo = coloredJPEG(platform::UIColor::greenColor());
    // Not a real picture, only the PNG magic and three more bytes. The magic would be noticed if
    // the file stayed unsealed, and getting these exact bytes back later proves that the thumbnail
    // was sealed as it was and not made anew from the photo.
    const platform::Bytes thumbnail{0x89, 'P', 'N', 'G', 1, 2, 3};
    ASSERT_TRUE(platform::NSFileManager::writeAtomically(folder / uuid, photo));
    ASSERT_TRUE(platform::NSFileManager::writeAtomically(folder / (uuid + "_thumb"), thumbnail));
    writeFile(plist({record("1111", uuid), record("2222", std::string(""))}));

    auto items = WrongLoginItems::sharedInstance();
    EXPECT_EQ(items->count(), 2u);  // read as before while there is no key
    ASSERT_TRUE(items->openWithDataKey(dataKey));
    ASSERT_EQ(items->count(), 2u);
    expectNothingInTheClear("1111");
    for (const auto& name : {std::string(WrongLoginItems::kFileName), uuid, uuid + "_thumb"})
        EXPECT_TRUE(SealedBox::hasSealedForm(read(folder / name))) << name;
    EXPECT_EQ(items->photoDataForItem(items->arrayofWrongLogins()[0]), photo);
    EXPECT_EQ(items->thumbnailDataForItem(items->arrayofWrongLogins()[0]), thumbnail);
    EXPECT_EQ(items->arrayofWrongLogins()[1][WrongLoginItems::kPasswordKey].stringOr(), "2222");
}

TEST_F(WrongLoginItemsTest, DamagedSealedFilesAreKeptAsideAndTheOtherRecordsStay) {
    struct Case {
        const char* name;
        // Damages the files; answers the name of the file to find kept aside.
        std::function<std::string()> damage;
        std::vector<std::string> codesLeft;
        platform::Bytes keyAtUnlock;
    };
    // When damage runs, "1111" is in the sealed list and "2222" in a pending file, so each of the
    // first two cases loses one code and keeps the other. The third changes no file: the other
    // data key cannot open the key file, and both records are lost with it.
    const std::vector<Case> cases = {
        {"the list", [this] { flipLastByte(file()); return std::string(WrongLoginItems::kFileName); },
         {"2222"}, dataKey},
        {"a record added while locked",
         [this] {
             const auto pending = pendingFiles();
             EXPECT_EQ(pending.size(), 1u);
             flipLastByte(pending.at(0));
             return pending.at(0).filename().string();
         },
         {"1111"}, dataKey},
        {"the key, opened by another data key", [] { return std::string(BreakInKeyFile::kFileName); },
         {}, platform::Bytes(32, 0x43)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WrongLoginItems::resetSharedInstance();
        for (const auto& entry : fs::directory_iterator(folder)) fs::remove_all(entry.path());
        auto items = WrongLoginItems::sharedInstance();
        ASSERT_TRUE(items->openWithDataKey(dataKey));
        ASSERT_TRUE(items->addWrongLoginWithPassword(std::string("1111"), platform::Date::now(), std::nullopt));
        items->close();
        ASSERT_TRUE(items->addWrongLoginWithPassword(std::string("2222"), platform::Date::now(), std::nullopt));
        const std::string aside = c.damage();

        // Without this the list could answer from memory and never meet the damaged file.
        WrongLoginItems::resetSharedInstance();
        items = WrongLoginItems::sharedInstance();
        ASSERT_TRUE(items->openWithDataKey(c.keyAtUnlock));
        std::vector<std::string> codes;
        for (const auto& item : items->arrayofWrongLogins()) codes.push_back(item[WrongLoginItems::kPasswordKey].stringOr());
        EXPECT_EQ(codes, c.codesLeft);
        EXPECT_TRUE(asideExists(aside)) << aside;
        // Records go on: a new one is written and read back.
        ASSERT_TRUE(items->addWrongLoginWithPassword(std::string("3333"), platform::Date::now(), std::nullopt));
        WrongLoginItems::resetSharedInstance();
        items = WrongLoginItems::sharedInstance();
        ASSERT_TRUE(items->openWithDataKey(c.keyAtUnlock));
        // The new record comes on top of what was left: 1 + 1 = 2 for the first two cases, 0 + 1 =
        // 1 for the other data key, which goes on working from then on.
        EXPECT_EQ(items->count(), c.codesLeft.size() + 1);
    }
}

TEST_F(WrongLoginItemsTest, ADamagedSealedPhotoShowsNoneAndIsKeptAside) {
    auto items = WrongLoginItems::sharedInstance();
    ASSERT_TRUE(items->openWithDataKey(dataKey));
    ASSERT_TRUE(items->addWrongLoginWithPassword(std::string("1111"), platform::Date::now(),
                                                 coloredJPEG(platform::UIColor::blueColor())));
    const Value record = items->arrayofWrongLogins()[0];
    const auto photo = WrongLoginItems::photoPathForItem(record);
    ASSERT_TRUE(photo);
    flipLastByte(*photo);
    // The damage is found when the photo is read, so this call has to come before the check for
    // the file kept aside.
    EXPECT_EQ(items->photoDataForItem(record), std::nullopt);
    EXPECT_TRUE(asideExists(photo->filename().string()));
    // The thumbnail is a sealed file of its own and still opens; the record stays in the list too.
    EXPECT_TRUE(items->thumbnailDataForItem(record));
    EXPECT_EQ(items->count(), 1u);
}

}  // namespace
}  // namespace kestrin::test
