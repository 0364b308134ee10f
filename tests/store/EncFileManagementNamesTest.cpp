/*
 * Checks the names, types and sizes that EncFileManagement derives for documents. Several answers
 * depend on state kept between calls: media counters in the user defaults, names already handed
 * out, the protection setting and the current device profile. Calls in a test are therefore
 * ordered, and repeating one can give another result. Names that come from item data are reduced
 * to a single path component before use, both in the direct calls and in the export name built
 * from decrypted fields.
 */
#include <algorithm>

#include "platform/coredata/NSManagedObjectContext.h"
#include "platform/foundation/DeviceProfile.h"
#include "store/ITEM.h"
#include "store/Vault.h"
#include "store/ZMFileType.h"
#include "tests/store/StoreFilesFixture.h"

namespace kestrin::test {
namespace {

namespace fs = std::filesystem;

using EncFileManagementNamesTest = StoreFilesTest;

TEST_F(EncFileManagementNamesTest, CapturedMediaGetCountedNamesWithIndependentCounters) {
    EXPECT_EQ(EncFileManagement::automaticFileNameForImage(), "IMG_1.jpg");
    EXPECT_EQ(EncFileManagement::automaticFileNameForImage(), "IMG_2.jpg");
    // Two images have been numbered by now, yet the first video gets 1, and the next image goes on
    // with 3.
    EXPECT_EQ(EncFileManagement::automaticFileNameForVideo(), "VID_1.mov");
    EXPECT_EQ(EncFileManagement::automaticFileNameForImage(), "IMG_3.jpg");
    // The counters live in the defaults: a new process goes on from there.
    resetDeviceSharedState();
    EXPECT_EQ(EncFileManagement::automaticFileNameForImage(), "IMG_4.jpg");
    EXPECT_EQ(EncFileManagement::automaticFileNameForVideo(), "VID_2.mov");
}

TEST_F(EncFileManagementNamesTest, MimeTypesComeFromTheExtension) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"a/photo.jpg", "image/jpeg"},
        {"PHOTO.JPEG", "image/jpeg"},
        {"scan.png", "image/png"},
        {"statement.pdf", "application/pdf"},
        {"clip.mov", "video/quicktime"},
        {"notes.txt", "text/plain"},
        {"sheet.xlsx", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"},
        {"archive.zip", "application/zip"},
        {"no-extension", "application/octet-stream"},
        {"backup.vqbx", "application/octet-stream"},
        {"trailing.", "application/octet-stream"},
    };
    // Matching ignores case, and a path with an unknown, empty or missing extension falls back to
    // application/octet-stream.
    for (const auto& [path, type] : cases) EXPECT_EQ(EncFileManagement::mimeTypeForFileAtPath(path), type) << path;
}

TEST_F(EncFileManagementNamesTest, NamesFromItemDataBecomeOneSafePathComponent) {
    // Slashes and the NUL byte become underscores. Dots are kept inside a longer name, but a name
    // that is just one or two dots, or has no characters, becomes a single underscore. The
    // explicit length 8 is needed because a string built from the bare literal would stop at the
    // NUL.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"Bank statement.pdf", "Bank statement.pdf"},
        {"../../etc/passwd", ".._.._etc_passwd"},
        {"/absolute", "_absolute"},
        {"..", "_"},
        {".", "_"},
        {"", "_"},
        {std::string("nul\0byte", 8), "nul_byte"},
        {"caf\xC3\xA9", "caf\xC3\xA9"},
    };
    // Appended after other text, the component is the same and the text before it stays.
    auto appended = [](const std::string& name) {
        // The prefix shows that the special names are judged on the added part alone: appending
        // two dots gives i__ and not i_.. as it would if the whole string were examined.
        std::string out = "i_";
        EncFileManagement::appendSafePathComponent(out, name);
        return out;
    };
    for (const auto& [in, out] : cases) {
        EXPECT_EQ(EncFileManagement::safePathComponent(in), out) << in;
        EXPECT_EQ(appended(in), "i_" + out) << in;
    }

    // Long names are cut at 255 bytes without splitting a character.
    std::string accents;
    for (int i = 0; i < 200; ++i) accents += "\xC3\xA9";
    const std::string cut = EncFileManagement::safePathComponent(accents);
    // The 200 letters take 400 bytes. A cut at 255 would fall inside the 128th letter, so the
    // result stops after 127 letters, which is 254 bytes.
    EXPECT_EQ(cut.size(), 254u);
    EXPECT_EQ(cut, accents.substr(0, 254));
    // The limit counts only the component, not the text before it, so the whole string here is 256
    // bytes long.
    EXPECT_EQ(appended(accents), "i_" + cut);
}

TEST_F(EncFileManagementNamesTest, AvailableNamesAreUniqueWithinTheProcess) {
    auto files = Vault::app()->files();
    // The number is where the search starts: 0 means the bare name, then 1_ and 2_ as names are
    // taken, while a start of 3 gives 3_other.png at once. Each call reserves its answer, so
    // asking twice never returns the same name.
    EXPECT_EQ(files->availableNameWithText("photo.png", 0), "photo.png");
    EXPECT_EQ(files->availableNameWithText("photo.png", 0), "1_photo.png");
    EXPECT_EQ(files->availableNameWithText("photo.png", 0), "2_photo.png");
    EXPECT_EQ(files->availableNameWithText("other.png", 3), "3_other.png");
    EXPECT_EQ(files->availableNameWithText("../x", 0), ".._x");
}

TEST_F(EncFileManagementNamesTest, AnItemsExportNameComesFromItsDecryptedNames) {
    auto store = openStore("Names");
    unlockWithKeys({{"DEV-A", "A-data-key-0123456789abcdefghijk"}});
    auto files = Vault::app()->files();
    auto item = std::dynamic_pointer_cast<ITEM>(store->moc()->insertNewObjectForEntityForName("ITEM"));
    item->setENCRYPT_DEVICE(std::string("DEV-A"));
    // Encrypted under the device named in ENCRYPT_DEVICE, so the names can be decrypted again when
    // the export name is built.
    item->setENC_ITEM_NAME(files->encryptStringForDeviceRef("My passport", "DEV-A"));

    // Without a file name the item name is used with .png. An image file name, scan.jpg,
    // contributes only its extension, while contract.pdf replaces the item name altogether.
    EXPECT_EQ(files->fileNameForItem(*item), "My passport.png");
    item->setENC_FILE_NAME(files->encryptStringForDeviceRef("scan.jpg", "DEV-A"));
    EXPECT_EQ(files->fileNameForItem(*item), "My passport.jpg");
    item->setENC_FILE_NAME(files->encryptStringForDeviceRef("contract.pdf", "DEV-A"));
    EXPECT_EQ(files->fileNameForItem(*item), "contract.pdf");
    // The same item gives a new name on each call because the earlier one is already taken, so a
    // caller has to keep the result and not ask again.
    EXPECT_EQ(files->fileNameForItem(*item), "1_contract.pdf");
    // A name a peer wrote cannot leave the folder it is used in.
    item->setENC_FILE_NAME(files->encryptStringForDeviceRef("../../outside.pdf", "DEV-A"));
    EXPECT_EQ(files->fileNameForItem(*item), ".._.._outside.pdf");
}

TEST_F(EncFileManagementNamesTest, DocumentTypesAreClassifiedAsTheTreeFormatSays) {
    const std::vector<int> cache = {20, 21, 22, 25, 26, 27, 40, 41, 42, 50, 51};
    // The range goes past both ends of the known values, so unlisted types such as -1, 23 and 60
    // must be classified as not cache.
    for (int type = -1; type <= 60; ++type) {
        bool expected = std::find(cache.begin(), cache.end(), type) != cache.end();
        EXPECT_EQ(EncFileManagement::documentTypeIsCache(type), expected) << type;
    }
    // Vector equality also compares the order: types 1 to 4 come first, followed by the eleven
    // cache types in an order that differs from the list above.
    EXPECT_EQ(EncFileManagement::possibleFileTypeForItem(),
              (std::vector<int>{1, 2, 3, 4, 20, 22, 51, 21, 25, 26, 27, 40, 41, 42, 50}));
    EXPECT_EQ(EncFileManagement::fileTypeDescription(0), "FileTypeItemUnknown");
    EXPECT_EQ(EncFileManagement::fileTypeDescription(10), "FileTypeDataKeys");
    EXPECT_EQ(EncFileManagement::fileTypeDescription(51), "FileTypeItemControllerCache");
    // An unlisted type still gets a description that carries its number.
    EXPECT_EQ(EncFileManagement::fileTypeDescription(23), "FileTypeUnknown(23)");
}

TEST_F(EncFileManagementNamesTest, DocumentsAreWrittenWithCompleteProtectionUnlessSwitchedOff) {
    EXPECT_EQ(EncFileManagement::optionFile(), platform::NSFileManager::Protection::Complete);
    // The setting is read at the time of the call, so changing it affects the next answer without
    // any reload.
    platform::NSUserDefaults::standardUserDefaults()->setBool(true, "NoHardwareEncryption");
    EXPECT_EQ(EncFileManagement::optionFile(), platform::NSFileManager::Protection::None);
}

TEST_F(EncFileManagementNamesTest, ImageSizesFollowTheDeviceClass) {
    platform::DeviceProfile phone;  // the default 375-point phone, scale 2
    platform::DeviceProfile::setCurrent(phone);
    EXPECT_EQ(EncFileManagement::expectedSizeForDocType(20), (platform::CGSize{159, 100}));
    // Type 27 has no size on the phone but does have one on the Mac, and a type without a size
    // answers zero by zero instead of failing.
    EXPECT_EQ(EncFileManagement::expectedSizeForDocType(27), (platform::CGSize{0, 0}));
    EXPECT_EQ(EncFileManagement::expectedRatioForDocType(23), 0.0);
    // The radius scales with the width: 351 / 540 × 30 gives 19.5.
    EXPECT_DOUBLE_EQ(EncFileManagement::expectedCornerRadiusForDocType(26), 351.0 / 540.0 * 30.0);
    EXPECT_EQ(EncFileManagement::expectedSizeMacForDocType(27), (platform::CGSize{540, 340}));
    EXPECT_EQ(EncFileManagement::expectedSizeiPadForDocType(19), (platform::CGSize{0, 0}));
    EXPECT_EQ(EncFileManagement::microRatio(), 8.0);
    platform::DeviceProfile pad;
    pad.idiom = platform::DeviceProfile::Idiom::Pad;
    pad.screenWidth = 768;
    pad.screenHeight = 1024;
    // The same size function now has to answer from the pad profile, so sizes are looked up on
    // each call and must not be cached across a profile change.
    platform::DeviceProfile::setCurrent(pad);
    EXPECT_EQ(EncFileManagement::expectedSizeForDocType(25), (platform::CGSize{70, 44}));
    EXPECT_DOUBLE_EQ(EncFileManagement::expectedSizeForDocType(26).height, 251.85185185185185);
    // The profile is set through a static function and would outlive this test, so it is reloaded
    // to keep the pad values away from later ones.
    platform::DeviceProfile::reload();
}

}  // namespace
}  // namespace kestrin::test
