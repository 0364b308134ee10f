#include "shell/LoggingSetup.h"

#include <fstream>
#include <iterator>

#include "platform/log/DDLog.h"
#include "shell/PSDDFormatter.h"

namespace kestrin {

std::shared_ptr<platform::DDFileLogger> initLogging() {
    auto fileLogger = std::make_shared<platform::DDFileLogger>();
    fileLogger->setMaximumFileSize(kLogMaximumFileSize);
    fileLogger->setRollingFrequency(kLogRollingFrequency);
    fileLogger->setMaximumNumberOfLogFiles(kLogMaximumNumberOfLogFiles);
    fileLogger->rollLogFile();
    platform::DDLog::addLogger(fileLogger);
    return fileLogger;
}

namespace {

// The start of the last `limit` UTF-8 characters of the text (a character
// starts at every byte that is not a continuation byte).
std::size_t startOfLastCharacters(const std::string& text, std::size_t limit) {
    std::size_t characters = 0;
    for (std::size_t at = text.size(); at > 0; --at) {
        if ((static_cast<unsigned char>(text[at - 1]) & 0xC0) == 0x80) continue;
        if (++characters == limit) return at - 1;
    }
    // Fewer characters than the limit: all of them, from the first one that
    // starts in the text (a file cut inside a character leaves its tail).
    std::size_t start = 0;
    while (start < text.size() && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) ++start;
    return start;
}

}  // namespace

std::optional<std::string> crashReportLog(const std::vector<std::filesystem::path>& files, std::size_t limit) {
    std::string joined;
    for (const auto& path : files) {
        std::ifstream in(path, std::ios::binary);
        if (!in) continue;
        joined.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        // Only the newest characters are kept: at most four bytes each.
        if (limit <= joined.size() / 4) joined.erase(0, joined.size() - limit * 4);
    }
    joined.erase(0, startOfLastCharacters(joined, limit));
    if (joined.empty()) return std::nullopt;
    return joined;
}

bool isStoreBuild() {
#if defined(NDEBUG) || defined(KESTRIN_STORE_BUILD)
    return true;
#else
    return false;
#endif
}

std::shared_ptr<platform::DDTTYLogger> addConsoleLogging(bool storeBuild) {
    if (storeBuild) return nullptr;
    auto console = std::make_shared<platform::DDTTYLogger>();
    console->setLogFormatter(std::make_shared<PSDDFormatter>());
    console->setColorsEnabled(true);
    console->setForegroundColor({255, 0, 0}, platform::DDLogFlagError);
    console->setForegroundColor({255, 127, 0}, platform::DDLogFlagWarning);
    console->setForegroundColor({0, 255, 0}, platform::DDLogFlagInfo);
    platform::DDLog::addLogger(console);
    return console;
}

}  // namespace kestrin
