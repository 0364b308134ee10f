#include "shell/LoggingSetup.h"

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
