/*
 * Keeps a list of records set aside, in memory and, when a path is given, in a property list file.
 * Each query or change first goes through load, which reads the file at most once per object; park
 * and unpark write the whole list back, and only when they changed it. Entries are keyed by record
 * name, so a record has at most one, and its change tag tells a known version from a new one. The
 * loaded state is mutable because a const query may be the first to need the file.
 */
#include "sync/cloudkit/SyncParkedRecords.h"

#include <algorithm>

#include "platform/foundation/NSFileManager.h"
#include "platform/foundation/PropertyList.h"
#include "platform/log/DDLog.h"

namespace kestrin {

using platform::Value;

namespace {

// These keys are the stored format: after renaming one, entriesOf rejects the lists already
// written and load moves them aside.
constexpr const char* kTypeKey = "recordType";
constexpr const char* kTagKey = "recordChangeTag";
constexpr const char* kReasonKey = "reason";
constexpr const char* kDateKey = "parkedOn";

// The entries of the stored dictionary, or nullopt when it is of another form.
std::optional<std::map<std::string, SyncParkedRecords::Entry>> entriesOf(const Value& stored) {
    const auto* dictionary = stored.dictionary();
    if (!dictionary) return std::nullopt;
    std::map<std::string, SyncParkedRecords::Entry> entries;
    for (const auto& [name, form] : *dictionary) {
        const auto* type = form[kTypeKey].string();
        const auto* tag = form[kTagKey].string();
        const auto* reason = form[kReasonKey].string();
        const auto* date = form[kDateKey].date();
        // One incomplete entry rejects the whole list, so load treats the file as damaged instead
        // of dropping single records unnoticed.
        if (name.empty() || !type || !tag || !reason || !date) return std::nullopt;
        entries.emplace(name, SyncParkedRecords::Entry{name, *type, *tag, *reason, *date});
    }
    return entries;
}

}  // namespace

void SyncParkedRecords::load() const {
    if (loaded_) return;
    // Set before reading, so that a missing or damaged file is not tried again on each call.
    loaded_ = true;
    if (!file_ || !platform::NSFileManager::fileExistsAtPath(*file_)) return;
    platform::Error error;
    auto stored = platform::PropertyList::readFile(*file_, &error);
    auto entries = stored ? entriesOf(*stored) : std::nullopt;
    if (entries) {
        entries_ = std::move(*entries);
        return;
    }
    // Kept for a look, never read again: the records it named are parked
    // again (and reported) when they come back.
    const auto aside = platform::NSFileManager::moveItemAsideAtPath(*file_);
    DDLogError("The list of records set aside is damaged ({}); it was kept as {}",
               stored ? "not a list of records" : error.localizedDescription(),
               aside ? aside->string() : std::string("nothing: it could not be moved"));
}

void SyncParkedRecords::save() const {
    if (!file_) return;
    Value stored = Value(Value::Dictionary{});
    for (const auto& [name, entry] : entries_) {
        Value form = Value(Value::Dictionary{});
        form.set(kTypeKey, Value(entry.recordType));
        form.set(kTagKey, Value(entry.recordChangeTag));
        form.set(kReasonKey, Value(entry.reason));
        form.set(kDateKey, Value(entry.parkedOn));
        stored.set(name, std::move(form));
    }
    platform::Error error;
    // A failed write is only logged; the list in memory stays in force for the life of this
    // object.
    if (!platform::NSFileManager::writeAtomically(*file_, platform::PropertyList::write(stored, platform::PropertyList::Format::Binary),
                                                  platform::NSFileManager::Protection::Complete, &error))
        DDLogError("The list of records set aside could not be saved: {}", error.localizedDescription());
}

bool SyncParkedRecords::park(const std::string& recordName, const std::string& recordType,
                             const std::string& recordChangeTag, const std::string& reason) {
    load();
    const auto found = entries_.find(recordName);
    // With the same name and tag nothing is written, and the first reason and date stay. A record
    // parked under tag "a" and then under "b" has its entry replaced, and the answer is true.
    if (found != entries_.end() && found->second.recordChangeTag == recordChangeTag) return false;
    entries_[recordName] = Entry{recordName, recordType, recordChangeTag, reason, platform::Date::now()};
    save();
    return true;
}

void SyncParkedRecords::unpark(const std::string& recordName) {
    load();
    if (entries_.erase(recordName) > 0) save();
}

bool SyncParkedRecords::isParked(const std::string& recordName) const {
    load();
    return entries_.count(recordName) > 0;
}

std::size_t SyncParkedRecords::count() const {
    load();
    return entries_.size();
}

std::vector<SyncParkedRecords::Entry> SyncParkedRecords::entries() const {
    load();
    std::vector<Entry> list;
    for (const auto& [name, entry] : entries_) list.push_back(entry);
    // The map yields entries by name, and the stable sort keeps that order among equal dates.
    std::stable_sort(list.begin(), list.end(), [](const Entry& a, const Entry& b) { return a.parkedOn < b.parkedOn; });
    return list;
}

}  // namespace kestrin
