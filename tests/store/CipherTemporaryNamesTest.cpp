// The streaming ciphers write under the temporary name of an atomic write,
// so that a run killed before the rename leaves a file that the launch's
// sweep of interrupted writes removes, and make the file durable before
// that rename.
#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "crypto/FileCipher.h"
#include "platform/foundation/NSFileManager.h"
#include "store/FileReencryption.h"
#include "tests/support/TestDevice.h"

namespace kestrin::test {
namespace {

namespace fs = std::filesystem;
using platform::NSFileManager;

const platform::Bytes kCipherKey(32, 0x5a);

struct CipherWrite {
    const char* name;
    // Writes `target` (from `source` where the operation reads another file).
    std::function<bool(const fs::path& source, const fs::path& target)> run;
};

// A store folder with the file to write ("file") and another to read from ("incoming").
class CipherTemporaryNamesTest : public TestDevice, public ::testing::WithParamInterface<CipherWrite> {
protected:
    void SetUp() override {
        TestDevice::SetUp();
        folder = root() / "Library" / "store";
        source = folder / "incoming";
        target = folder / "file";
        fs::create_directories(folder);
        ASSERT_TRUE(NSFileManager::writeAtomically(source, platform::Bytes(70000, 0x42)));
    }
    void TearDown() override {
        NSFileManager::setFaultBeforeRename(nullptr);
        NSFileManager::setFaultBeforeSync(nullptr);
        TestDevice::TearDown();
    }

    fs::path folder;
    fs::path source;
    fs::path target;
};

TEST_P(CipherTemporaryNamesTest, AWriteKilledBeforeItsRenameLeavesOnlyWhatTheSweepRemoves) {
    ASSERT_TRUE(NSFileManager::writeAtomically(target, platform::Bytes(5000, 0x17)));

    // At the commit point the process "dies": what is beside the target then
    // is what a killed run leaves. The copy stands for that run's leftover.
    std::vector<std::string> leftovers;
    NSFileManager::setFaultBeforeRename([&](const fs::path& renamed) {
        if (renamed != target) return 0;
        for (const auto& entry : fs::directory_iterator(folder)) {
            const auto name = entry.path().filename().string();
            if (entry.path() == source || entry.path() == target) continue;
            leftovers.push_back(name);
            fs::copy_file(entry.path(), folder / ("killed-" + name));
        }
        return EIO;
    });
    EXPECT_FALSE(GetParam().run(source, target));
    NSFileManager::setFaultBeforeRename(nullptr);
    ASSERT_EQ(leftovers.size(), 1u) << "the write made one temporary file";
    EXPECT_TRUE(NSFileManager::isAtomicWriteLeftoverName("killed-" + leftovers.front())) << leftovers.front();

    const auto swept = NSFileManager::removeAtomicWriteLeftoversAtPath(root() / "Library");
    EXPECT_EQ(swept.size(), 1u);
    std::vector<std::string> remaining;
    for (const auto& entry : fs::directory_iterator(folder)) remaining.push_back(entry.path().filename().string());
    std::sort(remaining.begin(), remaining.end());
    EXPECT_EQ(remaining, (std::vector<std::string>{"file", "incoming"}));
}

TEST_P(CipherTemporaryNamesTest, TheFileIsDurableBeforeItsRenameAndAFailedSyncKeepsTheTarget) {
    const platform::Bytes before(5000, 0x17);
    ASSERT_TRUE(NSFileManager::writeAtomically(target, before));

    std::vector<std::string> steps;
    NSFileManager::setFaultBeforeSync([&](const fs::path& synced) {
        steps.push_back("sync " + synced.filename().string());
        return 0;
    });
    NSFileManager::setFaultBeforeRename([&](const fs::path& renamed) {
        steps.push_back("rename " + renamed.filename().string());
        return 0;
    });
    ASSERT_TRUE(GetParam().run(source, target));
    EXPECT_EQ(steps, (std::vector<std::string>{"sync file", "rename file"}));

    // A sync that fails stops the write before its rename.
    ASSERT_TRUE(NSFileManager::writeAtomically(target, before));
    steps.clear();
    NSFileManager::setFaultBeforeSync([&](const fs::path&) { return EIO; });
    EXPECT_FALSE(GetParam().run(source, target));
    EXPECT_EQ(steps, std::vector<std::string>{}) << "no rename after a failed sync";
    EXPECT_EQ(NSFileManager::contentsAtPath(target), before);
    std::vector<std::string> remaining;
    for (const auto& entry : fs::directory_iterator(folder)) remaining.push_back(entry.path().filename().string());
    std::sort(remaining.begin(), remaining.end());
    EXPECT_EQ(remaining, (std::vector<std::string>{"file", "incoming"})) << "no temporary file left";
}

INSTANTIATE_TEST_SUITE_P(
    Writes, CipherTemporaryNamesTest,
    ::testing::Values(CipherWrite{"Encryption",
                                  [](const fs::path& source, const fs::path& target) {
                                      return FileCipher::encryptFileAtPath(source, target, kCipherKey, nullptr);
                                  }},
                      CipherWrite{"Reencryption",
                                  [](const fs::path&, const fs::path& target) {
                                      return FileReencryption::reencryptFileAtPath(target, std::nullopt, kCipherKey, nullptr);
                                  }}),
    [](const ::testing::TestParamInfo<CipherWrite>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kestrin::test
