#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/Value.h"

namespace platform {
class NSTimer;
}

namespace kestrin {

class PasteBoardAccess;
class PasteBoardManagerItemIOS;

// Every secret the app copies goes to the general pasteboard through this one
// object. It tells, by the pasteboard's change count, whether the pasteboard
// still holds the app's own copy, and once the app has left the foreground
// replaces that copy with a short notice after the delay the user chose (at
// once when the app terminates). Content another app copied afterwards is
// never touched. The copied value, the notice and the options are never
// logged. It reaches the pasteboard and the application's events through the
// PasteBoardAccess the app installs. Main thread only (creation is thread-safe).
class PasteBaordManager : public std::enable_shared_from_this<PasteBaordManager> {
public:
    // Posted (no object) each time the manager replaced the app's own
    // pasteboard content with its notice.
    static constexpr const char* kPasteBoardClearedNotification = "pasteBoardCleared";

    // The one manager, over the installed access. Its creation resets the
    // counts and observes the application's did-enter-background,
    // did-become-active and will-terminate events, for the life of the
    // process. Made before an access is installed, it reaches no pasteboard
    // (logged): nothing is copied, nothing cleared.
    static std::shared_ptr<PasteBaordManager> sharedInstance();
    // The access the next shared manager is made over (the app's start-up
    // installs the platform's before anything copies); null removes it.
    static void setPasteBoardAccess(std::shared_ptr<PasteBoardAccess> access);
    // Drops the shared manager (tests): its timer is stopped and its
    // observers removed; the next sharedInstance starts afresh.
    static void resetSharedInstance();

    // Writes the text to the general pasteboard as plain text. The counts are
    // untouched: a copy made in the foreground counts as the app's own.
    void setContentIntoPasteBoard(const std::string& text);

    // The user default "isClearPasswordOptionActivated"; YES when absent.
    bool isClearPasswordOptionActivated() const;
    void setIsClearPasswordOptionActivated(bool activated);
    // The user default "clearingPeriodInSecond"; 30 when absent.
    double clearingPeriodInSecond() const;
    // Stores the period truncated to whole seconds.
    void setClearingPeriodInSecond(double seconds);

    // The short time list without "Never" or "Forever": 0, 30, 120, 360, 600, 960 s.
    platform::Value::Array clipBoardTimeDurationAvailable() const;
    // The seven options, made afresh on each call: "Immediately", the five
    // timed ones, "Never".
    std::vector<std::shared_ptr<PasteBoardManagerItemIOS>> availableValuesForiOS() const;
    // The first option matching the stored switch and period exactly; null
    // when none matches (clearing still follows the stored settings).
    std::shared_ptr<PasteBoardManagerItemIOS> currentPasteBoardItemIOS() const;
    // Stores the option's period, then its switch.
    void setCurrentPasteBoardItemIOS(const PasteBoardManagerItemIOS& item);

    // Application notification handlers.
    void appBecomeActive();
    void appBecomeInactive();
    void appResign();

    // Schedules the clearing after clearingPeriodInSecond on the main run
    // loop (0: the next pass), replacing a pending one.
    void startTimer();
    void stopTimer();
    bool hasPendingClearing() const;
    // The general pasteboard's change count.
    int64_t pasteBoardCount() const;
    // Whether the pasteboard still holds the app's own copy.
    bool isCurrentPasteBoardContentFromKestrin() const;
    // Writes the empty text to the general pasteboard.
    void clearPasteBoard();
    // When clearing is on and the content is the app's own: empties the
    // pasteboard, writes the notice and posts "pasteBoardCleared". A second
    // call finds the notice (not the app's copy) and does nothing.
    void clearPasteBoardContentIfAny();
    // Counts back to their starting state: exit and last-known -1, enter the current count.
    void reset();

    // Over the access; null reaches no pasteboard.
    explicit PasteBaordManager(std::shared_ptr<PasteBoardAccess> access);
    ~PasteBaordManager();
    PasteBaordManager(const PasteBaordManager&) = delete;
    PasteBaordManager& operator=(const PasteBaordManager&) = delete;

private:
    void initNotification();

    std::shared_ptr<PasteBoardAccess> access_;
    std::shared_ptr<platform::NSTimer> timer_;
    int64_t pasteBoardCountAtEnterTime_ = 0;
    int64_t pasteBoardCountAtExitTime_ = -1;
    int64_t lastKnownpasteBoardCountDoneInKestrin_ = -1;
    std::vector<std::shared_ptr<platform::NotificationObserver>> observers_;
};

}  // namespace kestrin
