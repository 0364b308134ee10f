#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Error.h"

namespace kestrin {

// Where failures that the user must know about are reported. Every report is
// logged and kept in a short list of recent reports; when a presenter is set
// (the app's alert screens) it is handed each report too. Core code reports
// here and never shows anything itself. Thread-safe; the presenter is called on
// the reporting thread and brings its alert to the main thread itself.
class ErrorManagement {
public:
    enum class Kind {
        CriticalError,         // an error with a context word: "<context> : <description>"
        CriticalErrorMessage,  // a message alone (possibly none)
        SilentCriticalError,   // recorded and logged, never shown
    };

    struct Report {
        Kind kind = Kind::CriticalError;
        std::string context;  // empty for a message
        std::string message;  // the text a user would read
        std::optional<platform::Error> error;
    };

    using Presenter = std::function<void(const Report&)>;

    // The message is "<context> : <the error's description>".
    static void displayCriticalError(const platform::Error& error, const std::string& context);
    // A message without an error; nullopt reports an empty message.
    static void displayCriticalErrorMessage(const std::optional<std::string>& message);
    // Recorded and logged only; presenters are told but show nothing.
    static void silentCriticalError(const platform::Error& error, const std::string& context);

    // The presenter that shows reports; an empty one removes it.
    static void setPresenter(Presenter presenter);

    // The most recent reports, oldest first (at most kRecordedReportsLimit).
    static std::vector<Report> recordedReports();
    static void clearRecordedReports();

    static constexpr std::size_t kRecordedReportsLimit = 200;
};

}  // namespace kestrin
