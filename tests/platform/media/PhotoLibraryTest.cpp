/*
 * Checks that pictures saved to the photo library get a new numbered file of their own, and that a
 * failed save adds none. The tests save through the library, then read the folder back from disk
 * for names, bytes and permissions. Races and disk errors are brought about by a hook that the
 * file manager runs just before it renames a staged file into place. That hook is shared by the
 * whole process, so it has to be taken out again after use.
 */
#include "platform/media/PhotoLibrary.h"

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "platform/foundation/NSFileManager.h"
#include "tests/support/TestDevice.h"

namespace kestrin::test {
namespace {

namespace fs = std::filesystem;
using platform::Bytes;
using platform::NSFileManager;
using platform::PhotoLibrary;

// Just ten bytes each, yet enough for a save to accept them and to choose the extension: JPG for
// this one, PNG for the next.
const Bytes kJPEG{0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10, 'J', 'F', 'I', 'F'};
const Bytes kPNG{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0x00, 0x00};

class PhotoLibraryTest : public TestDevice {
protected:
    // A failed ASSERT leaves a test before its own reset, and the hook would then carry over into
    // the next test.
    void TearDown() override {
        NSFileManager::setFaultBeforeRename(nullptr);
        TestDevice::TearDown();
    }
    // The pictures of the album; with `hidden`, every file of its folder.
    static std::vector<std::string> album(bool hidden = false) {
        std::vector<std::string> names;
        std::error_code ec;
        // With the error code, a folder that does not exist yet gives an empty range instead of an
        // exception, and so an empty album.
        for (const auto& entry : fs::directory_iterator(PhotoLibrary::folder(), ec)) {
            const std::string name = entry.path().filename();
            if (hidden || name[0] != '.') names.push_back(name);
        }
        // The order of directory entries is unspecified; sorting lets the tests compare with a
        // fixed list.
        std::sort(names.begin(), names.end());
        return names;
    }
    // Only the permission bits are kept, without the file type. If stat fails, the failure is
    // recorded and the zeroed struct gives 0.
    static unsigned mode(const fs::path& path) {
        struct stat st {};
        EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
        return st.st_mode & 0777;
    }
};

TEST_F(PhotoLibraryTest, SavedPicturesGetNewOwnerOnlyFilesBesideTheCameras) {
    EXPECT_EQ(PhotoLibrary::folder(), root() / "device" / "Media" / "PhotoLibrary") << "a folder of the device";
    platform::Error error;
    const auto first = PhotoLibrary::saveImageData(kJPEG, &error);
    ASSERT_TRUE(first) << error.localizedDescription();
    const auto second = PhotoLibrary::saveImageData(kPNG, &error);
    ASSERT_TRUE(second) << error.localizedDescription();
    const auto third = PhotoLibrary::saveImageData(kJPEG, &error);
    ASSERT_TRUE(third);
    // One count runs across both kinds of picture: the PNG takes 0002, not a 0001 of its own.
    EXPECT_EQ(album(true), (std::vector<std::string>{"IMG_0001.JPG", "IMG_0002.PNG", "IMG_0003.JPG"}))
        << "no staging file is left";
    EXPECT_EQ(NSFileManager::contentsAtPath(*first), kJPEG) << "the bytes as given";
    EXPECT_EQ(NSFileManager::contentsAtPath(*second), kPNG);
    EXPECT_EQ(mode(*first), 0600u);
    EXPECT_EQ(mode(PhotoLibrary::folder()), 0700u);
}

TEST_F(PhotoLibraryTest, APictureNeverReplacesAnother) {
    // Pictures the album holds already, some under names the next number would take.
    ASSERT_TRUE(NSFileManager::createDirectoryAtPath(PhotoLibrary::folder()));
    // With 7, 8 and 9 taken under mixed extensions, the next number is 10: it follows the highest
    // one, and the gap from 1 to 6 is not filled.
    ASSERT_TRUE(NSFileManager::writeAtomically(PhotoLibrary::folder() / "IMG_0007.JPG", kPNG));
    ASSERT_TRUE(NSFileManager::writeAtomically(PhotoLibrary::folder() / "IMG_0008.PNG", kPNG));
    ASSERT_TRUE(NSFileManager::writeAtomically(PhotoLibrary::folder() / "IMG_0009.JPG", kPNG));
    // Another writer takes the next name while this one stages its file.
    NSFileManager::setFaultBeforeRename([](const fs::path& target) {
        const fs::path taken = target.parent_path() / "IMG_0010.JPG";
        // A plain write: the hook runs inside the file manager's own write.
        if (!fs::exists(taken)) std::ofstream(taken, std::ios::binary).write(reinterpret_cast<const char*>(kPNG.data()), kPNG.size());
        return 0;
    });
    const auto saved = PhotoLibrary::saveImageData(kJPEG);
    NSFileManager::setFaultBeforeRename(nullptr);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->filename(), "IMG_0011.JPG");
    EXPECT_EQ(NSFileManager::contentsAtPath(PhotoLibrary::folder() / "IMG_0010.JPG"), kPNG) << "the other one's stays";
    EXPECT_EQ(NSFileManager::contentsAtPath(*saved), kJPEG);
}

TEST_F(PhotoLibraryTest, AFailedSaveIsReportedAndAddsNothing) {
    struct Case {
        const char* name;
        Bytes data;
        std::function<void()> arrange;
    };
    // The first two fail for their content, the others in the file system. The album that is a
    // file comes last because it leaves the folder unusable for any case after it.
    const std::vector<Case> cases = {
        {"not a picture", Bytes{'h', 'e', 'l', 'l', 'o'}, [] {}},
        {"empty", Bytes{}, [] {}},
        {"a full disk", kJPEG, [] { NSFileManager::setFaultBeforeRename([](const fs::path&) { return ENOSPC; }); }},
        {"the album is a file", kJPEG,
         [] {
             // The folder must go first, as a file cannot be renamed over a directory; its parent
             // is then made sure of for the write.
             fs::remove_all(PhotoLibrary::folder());
             NSFileManager::createDirectoryAtPath(PhotoLibrary::folder().parent_path());
             NSFileManager::writeAtomically(PhotoLibrary::folder(), kPNG);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.arrange();
        platform::Error error;
        EXPECT_FALSE(PhotoLibrary::saveImageData(c.data, &error));
        EXPECT_NE(error.code, 0) << "the failure comes with its error";
        // Cleared before the next case arranges its own failure.
        NSFileManager::setFaultBeforeRename(nullptr);
        // The last case leaves a plain file here, which has no entries to list.
        if (fs::is_directory(PhotoLibrary::folder())) {
            // A full disk here stands for a crash, whose hidden staging file is swept at the next start.
            EXPECT_TRUE(album().empty()) << "no picture is added";
        }
    }
}

}  // namespace
}  // namespace kestrin::test
