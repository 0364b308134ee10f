/*
 * Checks that encrypting from one path to another gives the same bytes as the in-memory cipher and
 * as the reference cipher of the test support, and that decrypting gives the plain bytes back.
 * Each test works in its own folder and counts the files there, which shows whether a temporary
 * was left behind. The failure cases check that a destination keeps its earlier content.
 */
#include <array>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "crypto/FileCipher.h"
#include "crypto/NSMutableData+Crypto.h"
#include "platform/foundation/NSFileManager.h"
#include "tests/crypto/CryptoTestSupport.h"
#include "tests/support/TestDevice.h"

namespace kestrin {
namespace {

namespace fs = std::filesystem;
using platform::Bytes;
using platform::NSFileManager;

class FileCipherTest : public test::TestDevice {
protected:
    // A missing file reads as empty bytes. For length 0 the comparison alone would not notice
    // that, but the file count does.
    Bytes read(const fs::path& p) const { return NSFileManager::contentsAtPath(p).value_or(Bytes{}); }
    void write(const fs::path& p, const Bytes& bytes) const { ASSERT_TRUE(NSFileManager::writeAtomically(p, bytes)); }
    std::size_t filesIn(const fs::path& dir) const {
        return static_cast<std::size_t>(std::distance(fs::directory_iterator(dir), fs::directory_iterator()));
    }
    void SetUp() override {
        test::TestDevice::SetUp();
        // The folder is built on root(), so the base class is set up first.
        dir = root() / "files";
        fs::create_directories(dir);
    }
    const Bytes key = test::bytesOf("file-key-0123456789abcdefghijklm");
    fs::path dir;
};

TEST_F(FileCipherTest, SameBytesOnDiskAsTheInPlaceCipher) {
    // The lengths lie on and beside edges: 15 and 16, then 262144 and one more. The last is
    // 3145733 bytes, which is 12 * 262144 + 5 and so ends in a short rest.
    for (std::size_t length : {std::size_t{0}, std::size_t{1}, std::size_t{15}, std::size_t{16}, std::size_t{262144},
                               std::size_t{262145}, std::size_t{3 * 1024 * 1024 + 5}}) {
        SCOPED_TRACE(length);
        const Bytes plain = test::patternBytes(length, static_cast<uint32_t>(length));
        const fs::path clear = dir / "clear", sealed = dir / "sealed", opened = dir / "opened";
        write(clear, plain);

        platform::Error error;
        ASSERT_TRUE(FileCipher::encryptFileAtPath(clear, sealed, key, &error)) << error.localizedDescription();
        // The reference cipher is given the formed 32-byte key, while FileCipher and Crypto take
        // the key as it is and must arrive at the same result.
        std::array<uint8_t, 32> formed{};
        Crypto::formatDataKey(key, formed);
        const Bytes expected = test::referenceCipher(plain, formed, true).value();
        EXPECT_EQ(read(sealed), expected);
        // The cipher overwrites its input, so it works on a copy and plain stays usable for the
        // comparison after decrypting.
        Bytes inPlace = plain;
        ASSERT_TRUE(Crypto::encryptWithBinaryKey(inPlace, key));
        EXPECT_EQ(inPlace, expected);

        ASSERT_TRUE(FileCipher::decryptFileAtPath(sealed, opened, key, &error));
        EXPECT_EQ(read(opened), plain);

        // Over itself.
        ASSERT_TRUE(FileCipher::encryptFileAtPath(opened, opened, key, &error));
        EXPECT_EQ(read(opened), expected);
        EXPECT_EQ(filesIn(dir), 3u);  // no temporaries left
        // Empties the folder, so that the count of 3 holds for the next length too.
        fs::remove(clear), fs::remove(sealed), fs::remove(opened);
    }
}

TEST_F(FileCipherTest, FailureLeavesTheDestinationAsItWas) {
    const fs::path sealed = dir / "sealed", target = dir / "target";
    Bytes cipher = test::patternBytes(300000, 3);
    // Sealed in memory, which the test above shows to be the same form that FileCipher reads.
    ASSERT_TRUE(Crypto::encryptWithBinaryKey(cipher, key));
    write(sealed, cipher);
    write(target, test::bytesOf("previous content"));

    platform::Error error;
    EXPECT_FALSE(FileCipher::decryptFileAtPath(sealed, target, test::bytesOf("another key"), &error));
    EXPECT_EQ(error.domain, platform::NSPOSIXErrorDomain);
    EXPECT_EQ(error.code, EBADMSG);
    EXPECT_EQ(read(target), test::bytesOf("previous content"));
    EXPECT_EQ(filesIn(dir), 2u);  // no temporary left

    // A source that cannot be opened must not cost the destination its content either; here the
    // error is the system's own ENOENT.
    EXPECT_FALSE(FileCipher::encryptFileAtPath(dir / "missing", target, key, &error));
    EXPECT_EQ(error.code, ENOENT);
    EXPECT_EQ(read(target), test::bytesOf("previous content"));
}

}  // namespace
}  // namespace kestrin
