#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "platform/foundation/Error.h"
#include "platform/foundation/Mutex.h"
#include "platform/foundation/ThreadAnnotations.h"
#include "platform/foundation/Value.h"

namespace platform {

// A suite of user defaults, kept as one property-list file per suite: the
// standard suite (named after the bundle identifier) in Library/Preferences of
// the device folder, an application-group suite in its group container's
// Library/Preferences. Every change is written to disk atomically before the
// call returns, so nothing is lost when the process ends (unless its caller
// asks for the write later or in the background). Registered defaults
// answer for absent keys but are never written. Thread-safe.
class NSUserDefaults : public std::enable_shared_from_this<NSUserDefaults> {
public:
    static std::shared_ptr<NSUserDefaults> standardUserDefaults();
    // The suite of that name (one shared object per name). A name starting with
    // "group." is an application-group suite.
    static std::shared_ptr<NSUserDefaults> suite(const std::string& suiteName);
    // Forgets every cached suite so that the next call reads from disk again
    // (tests, after a change of device folder), and damage not yet reported.
    // Waits first for the writes started in the background.
    static void resetSharedInstances();
    // Makes at once every write asked of synchronizeInBackground() and waits
    // until they have ended. The process makes them too when it exits.
    static void waitForWritesInBackground();

    // Told once of each damaged suite file: the error says why it could not be
    // read and, under "NSFilePath", where it was kept. A file that cannot be
    // moved aside stays in place and the suite writes nothing over it (each
    // write tries the move again). Damage found while no handler is set is
    // kept and handed to the next handler set. An empty handler removes it.
    using DamageHandler = std::function<void(const Error&)>;
    static void setDamageHandler(DamageHandler handler);

    // The stored value, else the registered default, else null.
    Value objectForKey(const std::string& key) const;
    // True only when the key is stored (a registered default does not count).
    bool hasStoredValue(const std::string& key) const;
    std::optional<std::string> stringForKey(const std::string& key) const;
    bool boolForKey(const std::string& key) const;
    int64_t integerForKey(const std::string& key) const;
    double doubleForKey(const std::string& key) const;

    // Stores a value; a null value removes the key. Answers whether the disk
    // holds it now (false when the write failed: a later change or
    // synchronize() writes again).
    bool setObject(const Value& value, const std::string& key);
    void setBool(bool value, const std::string& key) { setObject(Value(value), key); }
    void setInteger(int64_t value, const std::string& key) { setObject(Value(static_cast<long long>(value)), key); }
    void setDouble(double value, const std::string& key) { setObject(Value(value), key); }
    bool removeObjectForKey(const std::string& key);
    // Stores a value in memory at once (readers see it, observers hear of it)
    // for a caller that makes it durable itself with synchronize(), maybe on
    // another thread while it does other work, before it reports that work
    // done. Until then a crash may lose it; any later change writes it too.
    void setObjectWritingLater(const Value& value, const std::string& key);
    // Defaults answered for absent keys; not stored.
    void registerDefaults(const Value::Dictionary& defaults);
    // Writes the suite to disk; answers false when the write failed.
    bool synchronize();
    // The same on a worker thread, not waited for and made a moment later
    // (requests made meanwhile share one write): for a value written with
    // setObjectWritingLater() whose loss in a crash costs nothing but a hint.
    void synchronizeInBackground();
    // Empties the named suite, on disk too.
    static void removePersistentDomainForName(const std::string& suiteName);
    // Everything stored (not the registered defaults).
    Value::Dictionary dictionaryRepresentation() const;

    const std::string& suiteName() const { return suiteName_; }

    NSUserDefaults(const NSUserDefaults&) = delete;
    NSUserDefaults& operator=(const NSUserDefaults&) = delete;
    explicit NSUserDefaults(std::string suiteName);  // use standardUserDefaults() or suite()

private:
    bool writeLocked() KESTRIN_REQUIRES(mutex_);
    void clear();
    // Moves a damaged suite file aside; false while it is still in the way.
    bool keepDamagedFileAside(const std::string& why) KESTRIN_REQUIRES(mutex_);

    std::string suiteName_;
    mutable Mutex mutex_;
    Value::Dictionary values_ KESTRIN_GUARDED_BY(mutex_);
    // The last write failed: the next change or synchronize writes again.
    bool unsaved_ KESTRIN_GUARDED_BY(mutex_) = false;
    // Keys set by setObjectWritingLater() and not written since.
    std::set<std::string> writingLater_ KESTRIN_GUARDED_BY(mutex_);
    // A damaged file still lies at the suite's path: nothing is written over it.
    bool damagedFileInPlace_ KESTRIN_GUARDED_BY(mutex_) = false;
    Value::Dictionary registered_ KESTRIN_GUARDED_BY(mutex_);
};

}  // namespace platform
