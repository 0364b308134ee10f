/*
 * Assembles the property list as text: a head cut from a document of the keys alone, then the
 * records, then the rest of that document. Each record goes through addLaidOut, which notes its
 * place and either keeps the text in memory or, given a file, flushes it in parts. The first
 * record out of order brings flushed text back, and count then sorts and drops duplicates. Hence
 * the order of calls: add, count, then finish or finishToFile once.
 */
#include "shell/ExtensionSharedFileText.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string_view>

#include "platform/foundation/ByteCapacity.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/XMLPropertyListWriter.h"
#include "shell/ExtensionSharedGroupManager.h"

namespace kestrin {

namespace {

void appendText(platform::Bytes& bytes, std::string_view text) { bytes.insert(bytes.end(), text.begin(), text.end()); }

std::string_view textOf(const platform::Bytes& bytes, size_t from, size_t size) {
    return std::string_view(reinterpret_cast<const char*>(bytes.data()) + from, size);
}

}  // namespace

// One record of "items" at the depth the root dictionary puts it, keys in the
// order a dictionary keeps.
void ExtensionSharedFileText::layOut(std::string& out, const ExtensionItems::Entry& entry) {
    using Writer = platform::XMLPropertyListWriter;
    // A value that is absent leaves out its key as well, so the record has no empty entries.
    const auto data = [&out](const char* key, const std::optional<platform::Bytes>& value) {
        if (!value) return;
        Writer::appendKey(out, key, 3);
        Writer::appendData(out, *value, 3);
    };
    const auto text = [&out](const char* key, const std::optional<std::string>& value) {
        if (!value) return;
        Writer::appendKey(out, key, 3);
        Writer::appendString(out, *value, 3);
    };
    Writer::appendKey(out, entry.itemID, 2);
    out += "\t\t<dict>\n";
    text("deviceID", entry.deviceID);
    data("login", entry.login);
    text("loginName", entry.loginName);
    data("password", entry.password);
    text("passwordName", entry.passwordName);
    text("thumbnailPath", entry.thumbnailPath);
    data("title", entry.title);
    data("url", entry.url);
    out += "\t\t</dict>\n";
}

ExtensionSharedFileText::ExtensionSharedFileText(const platform::Value::Dictionary& keys, size_t expected)
    : ExtensionSharedFileText(keys, expected, -1) {}

ExtensionSharedFileText::ExtensionSharedFileText(const platform::Value::Dictionary& keys, size_t expected, int file,
                                                 size_t flushBytes)
    : file_(file), flushBytes_(std::max<size_t>(flushBytes, 1)) {
    platform::Value::Dictionary root;
    root.emplace(ExtensionSharedGroupManager::kKeysEntry, platform::Value(keys));
    keysDocument_ = platform::PropertyList::write(platform::Value(std::move(root)), platform::PropertyList::Format::XML);
    static constexpr std::string_view kRootOpen = "<dict>\n";
    const std::string_view document = textOf(keysDocument_, 0, keysDocument_.size());
    // The first "<dict>" is the root's, as it opens before any content; what follows it waits in
    // keysDocument_ for appendTail.
    tail_ = document.find(kRootOpen) + kRootOpen.size();
    // With a file, a flush comes only after a record has crossed the limit, so an eighth is added
    // for the overshoot: 1 MiB gets 128 KiB more. Without one, the expected size gets the same
    // margin, and at least 1 MiB is reserved.
    const size_t room = file_ >= 0 ? flushBytes_ + flushBytes_ / 8 : expected + expected / 8 + keysDocument_.size();
    platform::ByteCapacity::reserveExactly(bytes_, std::max<size_t>(file_ >= 0 ? 0 : 1u << 20, room));
    appendText(bytes_, document.substr(0, tail_));
    platform::XMLPropertyListWriter::appendKey(record_, ExtensionSharedGroupManager::kItemsEntry, 1);
    record_ += "\t<dict>\n";
    appendText(bytes_, record_);
    // Marks the end of the head, which order copies unchanged before the sorted records.
    recordsStart_ = bytes_.size();
}

ExtensionSharedFileText::~ExtensionSharedFileText() {
    std::fill(bytes_.begin(), bytes_.end(), 0);
    std::fill(keysDocument_.begin(), keysDocument_.end(), 0);
    // Filled to its capacity, not its size, because a longer earlier record may have left text
    // beyond the present end.
    record_.assign(record_.capacity(), '\0');
}

std::string_view ExtensionSharedFileText::idOf(const Placed& placed) const {
    // The view points into ids_ and must not be kept while another identifier is added, since the
    // string may move.
    return std::string_view(ids_).substr(placed.idFrom, placed.idSize);
}

void ExtensionSharedFileText::add(const ExtensionItems::Entry& entry) {
    record_.clear();
    layOut(record_, entry);
    addLaidOut(entry.itemID, record_);
}

void ExtensionSharedFileText::addLaidOut(std::string_view itemID, std::string_view record) {
    makeRoom(record.size());
    // Places count from the start of the whole text: with 1000 bytes written and 200 held, the
    // record starts at 1200. They therefore stay right after a flush or a take-back.
    const Placed placed{ids_.size(), itemID.size(), written_ + bytes_.size(), record.size()};
    ids_ += itemID;
    appendText(bytes_, record);
    // The identifier must be in ids_ before this comparison. An equal identifier also breaks the
    // order, which sends duplicates to order for removal.
    inOrder_ = inOrder_ && (placed_.empty() || idOf(placed_.back()) < idOf(placed));
    placed_.push_back(placed);
    if (!inOrder_) {
        // Once taken back, written_ is 0 and no further flush happens, so this reads the file at
        // most once unless the read fails.
        if (written_ > 0) takeBack();
    } else if (file_ >= 0 && !failed_ && bytes_.size() >= flushBytes_) {
        flush();
    }
}

size_t ExtensionSharedFileText::count() {
    // order needs all records in memory. After a failed take-back written_ is still above 0,
    // sorting is skipped and finishToFile answers false.
    if (!inOrder_ && written_ == 0) order();
    return placed_.size();
}

void ExtensionSharedFileText::appendTail() {
    static constexpr std::string_view kItemsClose = "\t</dict>\n";
    const std::string_view rest = textOf(keysDocument_, tail_, keysDocument_.size() - tail_);
    makeRoom(kItemsClose.size() + rest.size());
    appendText(bytes_, kItemsClose);
    appendText(bytes_, rest);
}

const platform::Bytes& ExtensionSharedFileText::finish() {
    appendTail();
    return bytes_;
}

bool ExtensionSharedFileText::finishToFile() {
    if (file_ < 0 || failed_) return false;
    appendTail();
    // This last part is not counted into written_, so the sum below is the full length. If 3000
    // bytes were once written and sorting leaves 2500, the file is cut to 2500.
    if (!writeHeld()) return false;
    // A text put in order may be shorter than what was written before.
    return ::ftruncate(file_, static_cast<off_t>(written_ + bytes_.size())) == 0;
}

bool ExtensionSharedFileText::writeHeld() {
    size_t done = 0;
    while (done < bytes_.size()) {
        // The offset is explicit, so the file's own position does not matter, and a short write
        // goes on from where it stopped.
        const ssize_t n = ::pwrite(file_, bytes_.data() + done, bytes_.size() - done,
                                   static_cast<off_t>(written_ + done));
        if (n < 0 && errno == EINTR) continue;
        // Zero counts as failure too, or the loop might never end.
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

void ExtensionSharedFileText::flush() {
    if (!writeHeld()) {
        // The held text and written_ stay as they were; the flag stops later flushes and makes
        // finishToFile answer false.
        failed_ = true;
        return;
    }
    // The part written starts on its way to the disk now, while the rest is
    // made: the sync that makes the file durable then waits for less. Only a
    // head start: a failure here is left to that sync to report.
    (void)::sync_file_range(file_, static_cast<off_t>(written_), static_cast<off_t>(bytes_.size()),
                            SYNC_FILE_RANGE_WRITE);
    // Must come before the clear, which sets the size to 0.
    written_ += bytes_.size();
    std::fill(bytes_.begin(), bytes_.end(), 0);
    bytes_.clear();
}

void ExtensionSharedFileText::takeBack() {
    if (failed_) return;
    platform::Bytes whole;
    // Twice the present length leaves room for later records, which from now on stay in memory.
    platform::ByteCapacity::reserveExactly(whole, 2 * (written_ + bytes_.size()));
    whole.resize(written_);
    size_t done = 0;
    while (done < written_) {
        const ssize_t n = ::pread(file_, whole.data() + done, written_ - done, static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            failed_ = true;
            std::fill(whole.begin(), whole.end(), 0);
            return;
        }
        done += static_cast<size_t>(n);
    }
    whole.insert(whole.end(), bytes_.begin(), bytes_.end());
    std::fill(bytes_.begin(), bytes_.end(), 0);
    // The swap leaves the wiped old buffer in whole to be freed; with written_ at 0, the final
    // write begins at the file's start.
    bytes_.swap(whole);
    written_ = 0;
}

void ExtensionSharedFileText::order() {
    // Stability keeps equal identifiers in the order they were added, so the last one wins below:
    // b1, a, b2 sorts to a, b1, b2 and leaves a, b2.
    std::stable_sort(placed_.begin(), placed_.end(),
                     [this](const Placed& a, const Placed& b) { return idOf(a) < idOf(b); });
    std::vector<Placed> kept;
    kept.reserve(placed_.size());
    for (const Placed& placed : placed_) {
        if (!kept.empty() && idOf(kept.back()) == idOf(placed))
            kept.back() = placed;
        else
            kept.push_back(placed);
    }
    platform::Bytes ordered;
    platform::ByteCapacity::reserveExactly(ordered, bytes_.capacity());
    ordered.insert(ordered.end(), bytes_.begin(), bytes_.begin() + static_cast<std::ptrdiff_t>(recordsStart_));
    for (Placed& placed : kept) {
        const size_t from = ordered.size();
        appendText(ordered, textOf(bytes_, placed.from, placed.size));
        // Set only after the copy, which still needs the old place.
        placed.from = from;
    }
    std::fill(bytes_.begin(), bytes_.end(), 0);
    bytes_.swap(ordered);
    placed_ = std::move(kept);
    inOrder_ = true;
}

// Grows the text by hand so that no copy of the records is let go unwiped.
void ExtensionSharedFileText::makeRoom(size_t more) {
    if (bytes_.capacity() - bytes_.size() >= more) return;
    platform::Bytes grown;
    // At least doubles, so that many small records cause few copies: capacity 100 with 90 used and
    // 30 more gives max(200, 120) = 200.
    platform::ByteCapacity::reserveExactly(grown, std::max(2 * bytes_.capacity(), bytes_.size() + more));
    grown.insert(grown.end(), bytes_.begin(), bytes_.end());
    std::fill(bytes_.begin(), bytes_.end(), 0);
    bytes_.swap(grown);
}

}  // namespace kestrin
