// The photo library's assets, albums, permission and requests: streamed,
// bounded and cancellable.
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/media/PHAsset.h"
#include "platform/media/PHImageManager.h"
#include "platform/media/PHPhotoLibrary.h"
#include "platform/media/PhotoLibrary.h"
#include "tests/support/MainQueueFixture.h"
#include "tests/support/TestDevice.h"

namespace kestrin::test {
namespace {

namespace fs = std::filesystem;
using namespace platform;

// Adds the main queue to the device fixture, since the library's requests answer through handlers
// the tests must wait for.
class PhotoLibraryAssetsTest : public TestDevice {
protected:
    // The base fixture goes up first and, in TearDown, comes down last, so the main queue exists
    // only while the test device does.
    void SetUp() override {
        TestDevice::SetUp();
        prepareMainQueue();
    }
    void TearDown() override {
        cleanUpMainQueue();
        TestDevice::TearDown();
    }
    // A file of the library (or one of its albums) with `size` bytes, dated `age` seconds back.
    static fs::path put(const std::string& relative, std::size_t size, int age = 0) {
        // `relative` may name an album too: "Holidays/IMG_0100.JPG" makes the Holidays folder on
        // the way.
        const auto path = PhotoLibrary::folder() / relative;
        fs::create_directories(path.parent_path());
        // The unnamed stream closes at the end of this statement. The date must be set after that,
        // since a later flush would stamp the file with the current time.
        std::ofstream(path, std::ios::binary) << std::string(size, 'x');
        fs::last_write_time(path, fs::file_time_type::clock::now() - std::chrono::seconds(age));
        return path;
    }
    // Keeps the order of the fetch, so one comparison checks both which assets came and how they
    // were sorted.
    static std::vector<std::string> identifiers(const std::vector<std::shared_ptr<PHAsset>>& assets) {
        std::vector<std::string> ids;
        for (const auto& a : assets) ids.push_back(a->localIdentifier());
        return ids;
    }
};

TEST_F(PhotoLibraryAssetsTest, FilesAreAssetsOldestFirstAndSubFoldersAreAlbums) {
    // The ages, not the order of writing, decide the expected order: the file dated 200 seconds
    // back is written second but must come first.
    put("IMG_0002.JPG", 10, 100);
    put("IMG_0001.PNG", 10, 200);
    put("MOV_0003.MOV", 10, 50);
    put(".IMG_0004.JPG.tmp", 10, 10);
    put("notes.txt", 10, 10);
    put("Holidays/IMG_0100.JPG", 10);
    const auto assets = PHAsset::fetchAssets();
    EXPECT_EQ(identifiers(assets), (std::vector<std::string>{"IMG_0001.PNG", "IMG_0002.JPG", "MOV_0003.MOV", "notes.txt"}))
        << "by date; work files left out";
    // Stops here on a wrong count, as the checks below index up to assets[3].
    ASSERT_EQ(assets.size(), 4u);
    EXPECT_EQ(assets[0]->mediaType(), PHAssetMediaType::Image);
    EXPECT_EQ(assets[2]->mediaType(), PHAssetMediaType::Video);
    EXPECT_EQ(assets[3]->mediaType(), PHAssetMediaType::Unknown);
    // Ages of 200 and 100 seconds put the first date about 100 seconds before the second.
    EXPECT_LT(assets[0]->creationDate().timeIntervalSince1970(), assets[1]->creationDate().timeIntervalSince1970());
    EXPECT_EQ(PHAsset::albums(), (std::vector<std::string>{"Holidays"}));
    // An album's asset is identified by its path from the library folder, album name included, not
    // by the bare file name.
    EXPECT_EQ(identifiers(PHAsset::fetchAssets("Holidays")), (std::vector<std::string>{"Holidays/IMG_0100.JPG"}));
    // Names that lead out of the album level: the parent, a neighbour of the library, back up
    // through a real album, and an absolute path, which would replace the folder when joined to
    // it. They give an empty list.
    for (const char* hostile : {"..", "../device", "Holidays/..", "/etc"})
        EXPECT_TRUE(PHAsset::fetchAssets(hostile).empty()) << hostile;
}

TEST_F(PhotoLibraryAssetsTest, PermissionComesFromTheDeviceSettings) {
    EXPECT_EQ(PHPhotoLibrary::authorizationStatus(), PHAuthorizationStatus::Authorized) << "no settings";
    // The second argument is the answer that the next request will get. Each round sets
    // NotDetermined again, because the answer kept from the round before would otherwise settle
    // the request.
    for (bool answer : {true, false}) {
        ASSERT_TRUE(PHPhotoLibrary::setAuthorizationStatus(PHAuthorizationStatus::NotDetermined, answer));
        // Starts at -1, which no expected status equals, so the wait below can tell an unanswered
        // request from an answered one.
        std::atomic<int> status{-1};
        PHPhotoLibrary::requestAuthorization([&](PHAuthorizationStatus s) { status = int(s); });
        ASSERT_TRUE(settleUntil([&] { return status >= 0; }));
        const auto expected = answer ? PHAuthorizationStatus::Authorized : PHAuthorizationStatus::Denied;
        EXPECT_EQ(status, int(expected));
        EXPECT_EQ(PHPhotoLibrary::authorizationStatus(), expected) << "the answer is kept";
    }
}

TEST_F(PhotoLibraryAssetsTest, ImageDataComesOnTheMainQueueWithItsFile) {
    // Three full chunks and five bytes more, so a short last piece has to be joined on as well.
    const auto file = put("IMG_0001.JPG", 3 * PHImageManager::kChunkBytes + 5);
    const auto asset = PHAsset::fetchAssets().front();
    std::optional<Bytes> got;
    Value info;
    // Plain variables will do because the handler is expected on the main queue, which the test
    // settles while it waits; an answer from another thread would race with them.
    bool done = false;
    PHImageManager::defaultManager()->requestImageDataForAsset(asset, {}, [&](std::optional<Bytes> data, const Value& i) {
        got = std::move(data);
        info = i;
        done = true;
    });
    ASSERT_TRUE(settleUntil([&] { return done; }));
    ASSERT_TRUE(got);
    EXPECT_EQ(got->size(), 3 * PHImageManager::kChunkBytes + 5);
    // The info names the file the bytes came from, as a path string.
    EXPECT_EQ(info[PHImageFileURLKey].stringOr(), file.string());
}

TEST_F(PhotoLibraryAssetsTest, ChunksStreamTheFileAndACancelStopsThem) {
    put("MOV_0001.MOV", 4 * PHImageManager::kChunkBytes);
    const auto asset = PHAsset::fetchAssets().front();
    auto manager = PHImageManager::defaultManager();

    // Atomic, because the chunk handler may run on another thread than the test.
    std::atomic<std::size_t> total{0}, largest{0};
    std::atomic<int> complete{-1};
    manager->requestDataForAsset(
        asset,
        [&](const uint8_t*, std::size_t size) {
            total += size;
            largest = std::max<std::size_t>(largest, size);
            return true;
        },
        [&](bool ok, const Value&) { complete = ok; });
    ASSERT_TRUE(settleUntil([&] { return complete >= 0; }));
    EXPECT_EQ(complete, 1);
    EXPECT_EQ(total, 4 * PHImageManager::kChunkBytes);
    // The sum above shows that nothing is lost; this bound shows that the four chunks' worth did
    // not arrive in one piece.
    EXPECT_LE(largest, PHImageManager::kChunkBytes) << "never the whole file at once";

    std::atomic<int> chunks{0};
    std::atomic<int> cancelled{-1};
    PHImageRequestID id = PHInvalidImageRequestID;
    std::mutex m;
    // Locked before the request is made, so the first chunk cannot get past its handler early.
    // This needs the handler on a thread other than this one, which would otherwise wait for
    // itself.
    std::unique_lock lock(m);  // holds the first chunk until the cancel is in
    id = manager->requestDataForAsset(
        asset,
        [&](const uint8_t*, std::size_t) {
            // Counts first, then waits on the first chunk only. The guard ends with the `if`, so
            // the mutex is free again at once.
            if (chunks++ == 0) std::lock_guard wait(m);
            return true;
        },
        [&](bool ok, const Value& info) { cancelled = !ok && info[PHImageCancelledKey].boolOr(); });
    // The cancel must come before the unlock: the other way round, all four chunks could pass
    // before it arrives. The handler itself returns true, so it is the cancel that stops the
    // stream.
    manager->cancelImageRequest(id);
    lock.unlock();
    ASSERT_TRUE(settleUntil([&] { return cancelled >= 0; }));
    // 1 means a failed end marked as cancelled; 0 would mean an end without that mark.
    EXPECT_EQ(cancelled, 1);
    // None if the cancel wins before the first chunk, one if that chunk was already waiting on the
    // mutex.
    EXPECT_LE(chunks, 1);
}

TEST_F(PhotoLibraryAssetsTest, AVideoRequestAnswersItsFileAndRefusesOtherAssets) {
    const auto movie = put("MOV_0001.MOV", 10, 20);
    put("IMG_0001.JPG", 10, 10);
    const auto assets = PHAsset::fetchAssets();
    ASSERT_EQ(assets.size(), 2u);
    for (const auto& asset : assets) {
        // `url` is written before `done` is set, and the atomic store makes it visible to the
        // waiting test whichever thread answers.
        std::atomic<bool> done{false};
        std::optional<fs::path> url;
        PHImageManager::defaultManager()->requestAVAssetForVideo(asset, {}, [&](std::optional<fs::path> u, const Value&) {
            url = u;
            done = true;
        });
        ASSERT_TRUE(settleUntil([&] { return done.load(); }));
        if (asset->mediaType() == PHAssetMediaType::Video) {
            // An empty optional is unequal to any path, so this also fails when no file is given.
            EXPECT_EQ(url, movie);
        } else {
            EXPECT_FALSE(url);
        }
    }
}

}  // namespace
}  // namespace kestrin::test
