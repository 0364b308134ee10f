#include "platform/foundation/NSUserDefaults.h"
#include "platform/foundation/NSUserDefaultsKeyObserver.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <map>
#include <thread>
#include <vector>

#include "platform/foundation/DeviceFolder.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/MutexLock.h"
#include "platform/foundation/NSFileManager.h"
#include "platform/foundation/PropertyList.h"

namespace platform {
namespace {

struct Suites {
    std::mutex mutex;
    std::map<std::string, std::shared_ptr<NSUserDefaults>> byName;
};

struct Damage {
    std::mutex mutex;
    NSUserDefaults::DamageHandler handler;
    std::vector<Error> pending;  // found while no handler was set
};

Damage& damage() {
    static Damage d;
    return d;
}

// Damage is queued where it is found (often under a lock of a suite or of the
// shared suites) and handed to the handler only at the end of a public call,
// once those locks are released: the handler may read user defaults.
void reportDamage(const Error& error) {
    std::lock_guard lock(damage().mutex);
    damage().pending.push_back(error);
}

void deliverDamage() {
    NSUserDefaults::DamageHandler handler;
    std::vector<Error> errors;
    {
        std::lock_guard lock(damage().mutex);
        if (!damage().handler || damage().pending.empty()) return;
        handler = damage().handler;
        errors.swap(damage().pending);
    }
    for (const Error& error : errors) handler(error);
}

// Declared before a lock so that it runs after the lock is released.
struct DeliverDamageOnExit {
    DeliverDamageOnExit() = default;
    DeliverDamageOnExit(const DeliverDamageOnExit&) = delete;
    DeliverDamageOnExit& operator=(const DeliverDamageOnExit&) = delete;
    ~DeliverDamageOnExit() { deliverDamage(); }
};

// NSFileReadCorruptFileError.
constexpr long kDamagedFileCode = 259;

Suites& suites() {
    static Suites s;
    return s;
}

bool isGroupSuite(const std::string& name) { return name.rfind("group.", 0) == 0; }

// Suite names become file names: keep them to one safe path component.
std::string safeFileName(const std::string& name) {
    std::string out;
    for (char c : name) out += (c == '/' || c == '\0') ? '_' : c;
    if (out.empty() || out == "." || out == "..") out = "_" + out;
    return out;
}

// The suites waiting to be written in the background, and the one worker
// thread that writes them. A request is written after a short delay, so that
// a burst of requests (one per saved item, say) costs one write, made when
// the work that asked for it is over, not in the middle of it. A wait, and the
// end of the process, write what is pending at once. This object is made after
// the device folder it writes into, so it is destroyed before it.
class BackgroundWrites {
public:
    static constexpr std::chrono::milliseconds kDelay{500};

    ~BackgroundWrites() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        changed_.notify_all();
        if (writer_.joinable()) writer_.join();
    }

    void request(std::shared_ptr<NSUserDefaults> suite) {
        {
            std::lock_guard lock(mutex_);
            if (std::find(pending_.begin(), pending_.end(), suite) == pending_.end())
                pending_.push_back(std::move(suite));
            if (!writer_.joinable()) writer_ = std::thread([this] { run(); });
        }
        changed_.notify_all();
    }

    // Writes what is pending now and waits until nothing is left to write.
    void wait() {
        std::unique_lock lock(mutex_);
        ++waiting_;
        changed_.notify_all();
        changed_.wait(lock, [this] { return pending_.empty() && !writing_; });
        --waiting_;
    }

private:
    void run() {
        std::unique_lock lock(mutex_);
        while (true) {
            changed_.wait(lock, [this] { return !pending_.empty() || stopping_; });
            if (pending_.empty()) return;
            changed_.wait_for(lock, kDelay, [this] { return waiting_ > 0 || stopping_; });
            std::vector<std::shared_ptr<NSUserDefaults>> suites;
            suites.swap(pending_);
            writing_ = true;
            lock.unlock();
            for (const auto& suite : suites) suite->synchronize();
            suites.clear();
            lock.lock();
            writing_ = false;
            changed_.notify_all();
        }
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::shared_ptr<NSUserDefaults>> pending_;
    bool writing_ = false;
    bool stopping_ = false;
    int waiting_ = 0;
    std::thread writer_;
};

BackgroundWrites& backgroundWrites() {
    static BackgroundWrites writes;
    return writes;
}

std::filesystem::path fileOfSuite(const std::string& name) {
    const std::string file = safeFileName(name) + ".plist";
    if (isGroupSuite(name))
        return DeviceFolder::appGroupContainer(safeFileName(name)) / "Library" / "Preferences" / file;
    return DeviceFolder::preferences() / file;
}

}  // namespace

std::shared_ptr<NSUserDefaults> NSUserDefaults::standardUserDefaults() {
    return suite(NSBundle::mainBundle().bundleIdentifier());
}

std::shared_ptr<NSUserDefaults> NSUserDefaults::suite(const std::string& suiteName) {
    DeliverDamageOnExit deliver;
    auto& s = suites();
    std::lock_guard lock(s.mutex);
    auto& slot = s.byName[suiteName];
    if (!slot) slot = std::make_shared<NSUserDefaults>(suiteName);
    return slot;
}

void NSUserDefaults::waitForWritesInBackground() {
    backgroundWrites().wait();
}

void NSUserDefaults::resetSharedInstances() {
    waitForWritesInBackground();
    {
        auto& s = suites();
        std::lock_guard lock(s.mutex);
        s.byName.clear();
    }
    std::lock_guard lock(damage().mutex);
    damage().pending.clear();
}

void NSUserDefaults::setDamageHandler(DamageHandler handler) {
    {
        std::lock_guard lock(damage().mutex);
        damage().handler = std::move(handler);
    }
    deliverDamage();
}

NSUserDefaults::NSUserDefaults(std::string suiteName) : suiteName_(std::move(suiteName)) {
    // A missing file is an empty suite. A file that is there but cannot be
    // read is kept, never written over: it may hold values nothing else has.
    const auto file = fileOfSuite(suiteName_);
    Error error;
    auto stored = PropertyList::readFile(file, &error);
    if (stored && stored->dictionary()) {
        values_ = *stored->dictionary();
        return;
    }
    if (!NSFileManager::fileExistsAtPath(file)) return;
    damagedFileInPlace_ = true;
    keepDamagedFileAside(stored ? std::string("its top level is not a dictionary") : error.localizedDescription());
}

bool NSUserDefaults::keepDamagedFileAside(const std::string& why) {
    const auto file = fileOfSuite(suiteName_);
    Error moveError;
    const auto aside = NSFileManager::moveItemAsideAtPath(file, &moveError);
    if (!aside && NSFileManager::fileExistsAtPath(file)) {
        // Reported once, when the suite is first read; later writes retry quietly.
        if (!why.empty()) {
            Value info;
            info.set(NSLocalizedDescriptionKey, "The user defaults file " + file.string() + " could not be read (" +
                                                    why + ") nor moved aside (" +
                                                    moveError.localizedDescription() +
                                                    "); it is left in place and nothing is written over it.");
            info.set("NSFilePath", file.string());
            reportDamage(Error(NSCocoaErrorDomain, kDamagedFileCode, std::move(info)));
        }
        return false;
    }
    damagedFileInPlace_ = false;
    if (aside) {
        Value info;
        info.set(NSLocalizedDescriptionKey, "The user defaults file " + file.string() + " could not be read (" +
                                                (why.empty() ? std::string("damaged") : why) +
                                                "); it was kept as " + aside->string() + ".");
        info.set("NSFilePath", aside->string());
        reportDamage(Error(NSCocoaErrorDomain, kDamagedFileCode, std::move(info)));
    }
    return true;
}

Value NSUserDefaults::objectForKey(const std::string& key) const {
    MutexLock lock(mutex_);
    if (auto it = values_.find(key); it != values_.end()) return it->second;
    if (auto it = registered_.find(key); it != registered_.end()) return it->second;
    return {};
}

bool NSUserDefaults::hasStoredValue(const std::string& key) const {
    MutexLock lock(mutex_);
    return values_.count(key) > 0;
}

std::optional<std::string> NSUserDefaults::stringForKey(const std::string& key) const {
    const Value value = objectForKey(key);
    if (const auto* text = value.string()) return *text;
    // Numbers read as text, as the platform does.
    if (const auto integer = value.type() == Value::Type::Integer ? value.integer() : std::nullopt)
        return std::to_string(*integer);
    return std::nullopt;
}

bool NSUserDefaults::boolForKey(const std::string& key) const {
    const Value value = objectForKey(key);
    if (const auto* text = value.string())
        return *text == "YES" || *text == "yes" || *text == "true" || std::atoi(text->c_str()) != 0;
    return value.boolOr(false);
}

int64_t NSUserDefaults::integerForKey(const std::string& key) const {
    const Value value = objectForKey(key);
    if (const auto* text = value.string()) return std::atoll(text->c_str());
    return value.integerOr(0);
}

double NSUserDefaults::doubleForKey(const std::string& key) const {
    const Value value = objectForKey(key);
    if (const auto* text = value.string()) return std::atof(text->c_str());
    return value.realOr(0);
}

bool NSUserDefaults::setObject(const Value& value, const std::string& key) {
    DeliverDamageOnExit deliver;
    const bool written = [&] {
        MutexLock lock(mutex_);
        // Setting the value a key already has on disk writes nothing; a value
        // of another key still waiting to be written is left to its writer.
        const bool onDisk = !unsaved_ && !damagedFileInPlace_ && writingLater_.count(key) == 0;
        if (value.isNull()) {
            if (values_.erase(key) == 0 && onDisk) return true;
        } else {
            auto it = values_.find(key);
            if (it != values_.end() && it->second == value && onDisk) return true;
            values_[key] = value;
        }
        return writeLocked();
    }();
    NSUserDefaultsKeyObserver::keyWasChanged(suiteName_, key);
    return written;
}

void NSUserDefaults::setObjectWritingLater(const Value& value, const std::string& key) {
    {
        MutexLock lock(mutex_);
        if (value.isNull()) {
            if (values_.erase(key) > 0) writingLater_.insert(key);
        } else {
            auto it = values_.find(key);
            if (it == values_.end() || !(it->second == value)) {
                values_[key] = value;
                writingLater_.insert(key);
            }
        }
    }
    NSUserDefaultsKeyObserver::keyWasChanged(suiteName_, key);
}

bool NSUserDefaults::removeObjectForKey(const std::string& key) {
    return setObject(Value(), key);
}

void NSUserDefaults::registerDefaults(const Value::Dictionary& defaults) {
    MutexLock lock(mutex_);
    for (const auto& [key, value] : defaults) registered_[key] = value;
}

bool NSUserDefaults::synchronize() {
    DeliverDamageOnExit deliver;
    MutexLock lock(mutex_);
    // Every change is written when it is made: only a failed write, a value
    // set to be written later, or a suite never written, is left to do.
    if (!unsaved_ && writingLater_.empty() && !damagedFileInPlace_ &&
        NSFileManager::fileExistsAtPath(fileOfSuite(suiteName_)))
        return true;
    return writeLocked();
}

void NSUserDefaults::synchronizeInBackground() {
    backgroundWrites().request(shared_from_this());
}

Value::Dictionary NSUserDefaults::dictionaryRepresentation() const {
    MutexLock lock(mutex_);
    return values_;
}

void NSUserDefaults::clear() {
    DeliverDamageOnExit deliver;
    MutexLock lock(mutex_);
    values_.clear();
    writeLocked();
}

void NSUserDefaults::removePersistentDomainForName(const std::string& suiteName) {
    suite(suiteName)->clear();
}

bool NSUserDefaults::writeLocked() {
    mutex_.assertHeld();
    const auto file = fileOfSuite(suiteName_);
    if (damagedFileInPlace_ && !keepDamagedFileAside({})) {
        unsaved_ = true;
        return false;
    }
    unsaved_ = !NSFileManager::createDirectoryAtPath(file.parent_path()) ||
               !PropertyList::writeFile(Value(values_), file, PropertyList::Format::Binary);
    if (!unsaved_) writingLater_.clear();
    return !unsaved_;
}

}  // namespace platform
