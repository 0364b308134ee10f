/*
 * Passes each report through record, which logs it, keeps it in a bounded list and hands it to the
 * presenter, if there is one. The list and the presenter share one mutex, so reports may come from
 * several threads.
 */
#include "store/ErrorManagement.h"

#include <deque>
#include <mutex>

#include "platform/log/DDLog.h"

namespace kestrin {

namespace {

struct State {
    std::mutex mutex;
    std::deque<ErrorManagement::Report> reports;
    ErrorManagement::Presenter presenter;
};

// Built on first use, which the language makes thread-safe, so a report made during static
// initialization finds it ready.
State& state() {
    static State s;
    return s;
}

void record(ErrorManagement::Report report) {
    switch (report.kind) {
        case ErrorManagement::Kind::SilentCriticalError:
            DDLogError("Silent critical error {}", report.message);
            break;
        default:
            DDLogError("Critical error {}", report.message);
            break;
    }
    ErrorManagement::Presenter presenter;
    {
        std::lock_guard<std::mutex> lock(state().mutex);
        // Copied, as the presenter still needs the report below. With a limit of 200, the 201st
        // report pushes out the oldest.
        state().reports.push_back(report);
        while (state().reports.size() > ErrorManagement::kRecordedReportsLimit) state().reports.pop_front();
        presenter = state().presenter;
    }
    // Called outside the lock so that a presenter may report again.
    if (presenter) presenter(report);
}

}  // namespace

void ErrorManagement::displayCriticalError(const platform::Error& error, const std::string& context) {
    record({Kind::CriticalError, context, context + " : " + error.localizedDescription(), error});
}

void ErrorManagement::displayCriticalErrorMessage(const std::optional<std::string>& message) {
    record({Kind::CriticalErrorMessage, {}, message.value_or(std::string()), std::nullopt});
}

void ErrorManagement::silentCriticalError(const platform::Error& error, const std::string& context) {
    record({Kind::SilentCriticalError, context, context + " : " + error.localizedDescription(), error});
}

void ErrorManagement::setPresenter(Presenter presenter) {
    std::lock_guard<std::mutex> lock(state().mutex);
    // A report already past its locked part still calls the presenter it copied, even after this
    // returns.
    state().presenter = std::move(presenter);
}

std::vector<ErrorManagement::Report> ErrorManagement::recordedReports() {
    std::lock_guard<std::mutex> lock(state().mutex);
    // The copy is made while the lock is held, so later reports do not disturb the caller's list.
    return {state().reports.begin(), state().reports.end()};
}

void ErrorManagement::clearRecordedReports() {
    std::lock_guard<std::mutex> lock(state().mutex);
    state().reports.clear();
}

}  // namespace kestrin
