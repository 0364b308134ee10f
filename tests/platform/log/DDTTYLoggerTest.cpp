/*
 * Has a DDTTYLogger write into a temporary file and compares the exact bytes, colour codes
 * included. Whether the stream counts as a terminal is passed to makeLogger(), since a temporary
 * file is not one. written() reads the same stream back, and the formatter adds nothing to the
 * text.
 */
#include "platform/log/DDTTYLogger.h"

#include <cstdio>
#include <memory>
#include <string>

#include <gtest/gtest.h>

namespace platform {
namespace {

class TTYTextOnlyFormatter : public DDLogFormatter {
public:
    std::string formatLogMessage(const DDLogMessage& message) const override {
        return message.message;
    }
};

// unique_ptr calls its deleter only for a non-null pointer, so a failed tmpfile() does not reach
// fclose.
struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

class DDTTYLoggerTest : public ::testing::Test {
protected:
    // A fatal failure in SetUp keeps the test body from running on a null stream.
    void SetUp() override { ASSERT_NE(stream_, nullptr); }

    std::unique_ptr<DDTTYLogger> makeLogger(bool treatAsTerminal) {
        auto logger = std::make_unique<DDTTYLogger>(stream_.get(), treatAsTerminal);
        logger->setLogFormatter(std::make_shared<TTYTextOnlyFormatter>());
        return logger;
    }

    std::string written() {
        std::fflush(stream_.get());
        // The stream is both written and read, and C requires a flush or a reposition between the
        // two. Starting from the front returns all that was written so far.
        std::rewind(stream_.get());
        std::string text;
        char buffer[256];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, stream_.get())) > 0;) {
            text.append(buffer, n);
        }
        return text;
    }

    static DDLogMessage message(DDLogFlag flag, std::string text) {
        DDLogMessage m;
        m.flag = flag;
        m.message = std::move(text);
        return m;
    }

    std::unique_ptr<std::FILE, FileCloser> stream_{std::tmpfile()};
};

TEST_F(DDTTYLoggerTest, WritesOneLinePerMessage) {
    auto logger = makeLogger(false);
    logger->logMessage(message(DDLogFlagError, "one"));
    logger->logMessage(message(DDLogFlagVerbose, "two"));
    EXPECT_EQ(written(), "one\ntwo\n");
}

TEST_F(DDTTYLoggerTest, ColoursWrapLinesOfColouredFlagsOnATerminal) {
    auto logger = makeLogger(true);
    logger->setColorsEnabled(true);
    logger->setForegroundColor({255, 0, 0}, DDLogFlagError);
    logger->setForegroundColor({255, 127, 0}, DDLogFlagWarning);
    logger->setForegroundColor({0, 255, 0}, DDLogFlagInfo);

    logger->logMessage(message(DDLogFlagError, "e"));
    logger->logMessage(message(DDLogFlagWarning, "w"));
    logger->logMessage(message(DDLogFlagInfo, "i"));
    logger->logMessage(message(DDLogFlagDebug, "d"));
    logger->logMessage(message(DDLogFlagVerbose, "v"));

    // The codes index the 256-colour palette, 16 + 36r + 6g + b with levels 0 to 5. 255 is level 5
    // and 127 is nearest to level 2, so orange is 16 + 180 + 12 = 208. The reset comes before the
    // newline, and flags without a colour get no codes.
    EXPECT_EQ(written(),
              "\033[38;5;196me\033[m\n"
              "\033[38;5;208mw\033[m\n"
              "\033[38;5;46mi\033[m\n"
              "d\n"
              "v\n");
}

TEST_F(DDTTYLoggerTest, NoColourCodesWhenOffOrNotATerminal) {
    for (const bool terminal : {false, true}) {
        SCOPED_TRACE(terminal);
        // A new file for each round, so that written() does not return the line of the round
        // before.
        stream_.reset(std::tmpfile());
        auto logger = makeLogger(terminal);
        logger->setForegroundColor({255, 0, 0}, DDLogFlagError);
        // On a terminal the colours stay off until turned on; elsewhere
        // turning them on changes nothing.
        logger->setColorsEnabled(!terminal);
        logger->logMessage(message(DDLogFlagError, "plain"));
        EXPECT_EQ(written(), "plain\n");
    }
}

}  // namespace
}  // namespace platform
