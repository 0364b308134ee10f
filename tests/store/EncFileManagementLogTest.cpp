/*
 * Checks the log file that receives standard error once it has been redirected. Because the
 * redirection acts on the process-wide descriptor, the fixture duplicates the original before each
 * test and puts it back afterwards. The tests write through stdio or directly to the descriptor,
 * flush, then read the file, including after it was cleared or trimmed under the open stream.
 */
#include <unistd.h>

#include <cstdio>
#include <fstream>

#include "tests/store/StoreFilesFixture.h"

namespace kestrin::test {
namespace {

// Standard error is put back after each test, whatever the test did to it.
class EncFileManagementLogTest : public StoreFilesTest {
protected:
    void SetUp() override {
        StoreFilesTest::SetUp();
        // Text still buffered from earlier belongs to the original target, so it is written out
        // before a test can redirect the descriptor.
        std::fflush(stderr);
        saved_ = ::dup(STDERR_FILENO);
    }
    void TearDown() override {
        // Flushing first sends what the test left in the buffer to its own log and not to the
        // restored stream.
        std::fflush(stderr);
        ::dup2(saved_, STDERR_FILENO);
        ::close(saved_);
        StoreFilesTest::TearDown();
    }

private:
    int saved_ = -1;
};

TEST_F(EncFileManagementLogTest, StandardErrorLandsInTheLogFileInOrder) {
    const auto log = EncFileManagement::pathForLog();
    EXPECT_EQ(log, platform::DeviceFolder::documents() / "logs.txt");
    ASSERT_TRUE(EncFileManagement::redirectNSLogToDocumentsFromStart(true));
    std::fputs("first line\n", stderr);
    std::fflush(stderr);
    // Writes to the descriptor without passing through stdio, so this line reaches the log only if
    // the descriptor itself was redirected and not just the stderr stream.
    ASSERT_EQ(::write(STDERR_FILENO, "second line\n", 12), 12);
    EXPECT_EQ(readFile(log), "\n\n\n\n<<<<<<<< NEW KESTRIN RUN >>>>>>>>\nfirst line\nsecond line\n");

    EncFileManagement::clearLogs();
    std::fputs("after clearing\n", stderr);
    std::fflush(stderr);
    // Clearing leaves a notice in the file, and later output follows it, so the stream still
    // points at the same file at the right position.
    EXPECT_EQ(readFile(log), "\nLog file cleared after support email.\nafter clearing\n");
}

TEST_F(EncFileManagementLogTest, ALongLogKeepsItsLastLinesAndStaysTheStreamsFile) {
    const auto log = EncFileManagement::pathForLog();
    ASSERT_TRUE(EncFileManagement::redirectNSLogToDocumentsFromStart(true));
    for (int i = 0; i < 20050; ++i) std::fprintf(stderr, "line %d\n", i);
    std::fflush(stderr);
    EncFileManagement::emptyLogFileIfNecessary();
    std::fputs("written after trimming\n", stderr);
    std::fflush(stderr);

    std::ifstream in(log);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    ASSERT_EQ(lines.size(), 20001u);
    EXPECT_EQ(lines.front(), "line 50");
    EXPECT_EQ(lines[19999], "line 20049");
    EXPECT_EQ(lines.back(), "written after trimming");
}

TEST_F(EncFileManagementLogTest, AShortLogIsLeftAlone) {
    writeFile(EncFileManagement::pathForLog(), "a\nb\n");
    EncFileManagement::emptyLogFileIfNecessary();
    // Trimming only shortens long logs, so two lines come back byte for byte.
    EXPECT_EQ(readFile(EncFileManagement::pathForLog()), "a\nb\n");
}

}  // namespace
}  // namespace kestrin::test
