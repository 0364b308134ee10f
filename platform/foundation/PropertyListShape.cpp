/*
 * Counts the nested containers and expanded values of a property list straight from its bytes. The
 * first bytes choose the path: XML goes through one forward scan that keeps a stack of open
 * containers, and binary goes through its object table and a depth-first walk with an explicit
 * stack instead of recursion. The walk stores the totals of each finished object, so an object
 * referred to many times is walked once and its totals are added at every reference. Both paths
 * stop at the first limit passed.
 */
#include "platform/foundation/PropertyListShape.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "platform/foundation/BinaryPropertyListTable.h"

namespace platform {
namespace {

// The levels of the XML document still open, innermost last.
class OpenLevels {
public:
    bool open(bool dictionary) {
        levels_.push_back(dictionary);
        // The push comes before the test, so 512 open levels pass and the 513th answers false.
        return levels_.size() <= PropertyListShape::kMaxDepth;
    }
    bool close(bool dictionary) {
        if (levels_.empty() || levels_.back() != dictionary) return false;
        levels_.pop_back();
        return true;
    }

private:
    std::vector<bool> levels_;
};

// The end of what a markup declaration starting at `at` ('<' is at at - 1)
// skips, the way the library skips it; npos when it runs to the end.
std::size_t endOfDeclaration(std::string_view text, std::size_t at) {
    // Passes npos on untouched: adding the mark's length to it would wrap round to a small index
    // and restart the scan near the beginning.
    const auto past = [&](std::string_view closing, std::size_t from) {
        const std::size_t end = text.find(closing, from);
        return end == std::string_view::npos ? end : end + closing.size();
    };
    const std::string_view rest = text.substr(at);
    if (rest.starts_with("?")) return past("?>", at + 1);
    if (rest.starts_with("!--")) return past("-->", at + 3);
    if (rest.starts_with("![CDATA[")) return past("]]>", at + 8);
    if (rest.starts_with("!DOCTYPE")) {
        // Whichever comes first decides: '>' ends a plain document type, while '[' opens an
        // internal part that may hold '>' itself, so there only "]>" ends it.
        const std::size_t stop = text.find_first_of("[>", at + 8);
        if (stop == std::string_view::npos) return stop;
        return text[stop] == '[' ? past("]>", stop + 1) : stop + 1;
    }
    return past(">", at + 1);
}

// A binary object that holds references to others: where they lie and how many.
struct References {
    uint64_t at = 0;
    // Counts references, not entries: a dictionary of 3 entries has 6.
    uint64_t count = 0;
};

class BinaryDocument {
public:
    explicit BinaryDocument(std::span<const uint8_t> bytes) : bytes_(bytes) {}

    PropertyListShape::Verdict measure() {
        using Verdict = PropertyListShape::Verdict;
        table_ = BinaryPropertyListTable::read(bytes_);
        if (!table_ || table_->referenceSize() < 1 || table_->referenceSize() > 8 ||
            table_->topObject() >= table_->objectCount())
            return Verdict::Malformed;
        // Tested before walk allocates its vectors, which hold one element per object, so a table
        // claiming a huge count costs no memory.
        if (table_->objectCount() > PropertyListShape::kMaxValues) return Verdict::TooMany;
        objectCount_ = table_->objectCount();
        return walk(table_->topObject());
    }

private:
    enum class State : uint8_t { Unseen, Open, Done };

    struct Frame {
        uint64_t object;
        References references;
        uint64_t next = 0;
        // Starts at 1 for the container itself. The height below is that of the tallest child
        // finished so far, so the container's own is one more.
        uint32_t values = 1;
        uint32_t height = 0;
    };

    // The references of an object, or nothing for a leaf; false when the
    // object lies outside the bytes.
    bool referencesOf(uint64_t object, References& out, bool& container) const {
        const auto at = table_->offsetOf(object);
        if (!at) return false;
        const uint8_t kind = bytes_[*at] >> 4;
        // Arrays, the two kinds of sets and dictionaries refer to others.
        container = kind == 0xA || kind == 0xB || kind == 0xC || kind == 0xD;
        if (!container) return true;
        const auto counted = table_->countAt(*at);
        // A dictionary holds a reference for each key and each value.
        const uint64_t perEntry = kind == 0xD ? 2 : 1;
        // Dividing the room left, instead of multiplying the count, keeps a huge count from
        // overflowing. With 100 bytes left and 2-byte references, a dictionary may claim 100 / 2 /
        // 2 = 25 entries; 26 fails. This test is what lets walk read the references without
        // checking their place again.
        if (!counted || counted->count > (bytes_.size() - counted->start) / table_->referenceSize() / perEntry)
            return false;
        out = References{counted->start, counted->count * perEntry};
        return true;
    }

    // Adds up each container's expanded size from its children. Take 20 arrays that each refer to
    // the next one twice, the last referring twice to a leaf: from the innermost outwards they
    // expand to 3, 7, 15 and so on up to 2^21 - 1 values, though there are only 21 objects. The
    // stored totals show this after 40 references.
    PropertyListShape::Verdict walk(uint64_t top) {
        using Verdict = PropertyListShape::Verdict;
        // One past the limit is enough to mean too many, and two addends capped here still sum
        // within 32 bits.
        constexpr uint32_t kCapped = PropertyListShape::kMaxValues + 1;
        std::vector<State> state(objectCount_, State::Unseen);
        std::vector<uint32_t> values(objectCount_, 1);
        std::vector<uint32_t> height(objectCount_, 0);
        std::vector<Frame> path;
        // Enters an object: a leaf is done at once, a container is walked.
        const auto enter = [&](uint64_t object) -> std::optional<Verdict> {
            if (state[object] == State::Open) return Verdict::Malformed;  // a cycle
            if (state[object] == State::Done) return std::nullopt;
            References references;
            bool container = false;
            if (!referencesOf(object, references, container)) return Verdict::Malformed;
            if (!container) {
                state[object] = State::Done;
                return std::nullopt;
            }
            if (path.size() >= PropertyListShape::kMaxDepth) return Verdict::TooDeep;
            state[object] = State::Open;
            path.push_back(Frame{object, references});
            return std::nullopt;
        };
        if (auto verdict = enter(top)) return *verdict;
        while (!path.empty()) {
            Frame& frame = path.back();
            if (frame.next == frame.references.count) {
                const Frame done = frame;
                path.pop_back();
                state[done.object] = State::Done;
                values[done.object] = done.values;
                height[done.object] = done.height + 1;
                if (!path.empty()) {
                    Frame& parent = path.back();
                    parent.values = std::min<uint32_t>(kCapped, parent.values + done.values);
                    parent.height = std::max(parent.height, done.height + 1);
                    if (parent.values == kCapped) return Verdict::TooMany;
                }
                continue;
            }
            const uint64_t child = table_->number(frame.references.at + frame.next * table_->referenceSize(),
                                                  table_->referenceSize());
            // Advanced before enter, which may push onto path and move its frames; `frame` must
            // not be used after that call, hence the fresh path.back() below.
            ++frame.next;
            if (child >= objectCount_) return Verdict::Malformed;
            const std::size_t depth = path.size();
            if (auto verdict = enter(child)) return *verdict;
            // The path grew, so the child's totals are not known yet; they reach the parent when
            // the child's frame is popped.
            if (path.size() > depth) continue;  // a container to walk
            // A leaf, or an object measured before (referred to again).
            Frame& parent = path.back();
            // A measured object brings its whole height to the new place: with 500 containers on
            // the path and a child of height 13, 513 exceeds 512, though the child passed where it
            // was first met.
            if (depth + height[child] > PropertyListShape::kMaxDepth) return Verdict::TooDeep;
            parent.values = std::min<uint32_t>(kCapped, parent.values + values[child]);
            parent.height = std::max(parent.height, height[child]);
            if (parent.values == kCapped) return Verdict::TooMany;
        }
        return Verdict::Within;
    }

    std::span<const uint8_t> bytes_;
    std::optional<BinaryPropertyListTable> table_;
    uint64_t objectCount_ = 0;
};

}  // namespace

PropertyListShape::Verdict PropertyListShape::measure(std::span<const uint8_t> bytes) {
    static constexpr std::string_view kBinaryMagic = "bplist00";
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return text.starts_with(kBinaryMagic) ? measureBinary(bytes) : measureXML(text);
}

PropertyListShape::Verdict PropertyListShape::measureXML(std::string_view text) {
    if (text.size() > kMaxBytes) return Verdict::TooLarge;
    OpenLevels levels;
    std::size_t values = 0;
    std::size_t at = 0;
    for (;;) {
        const std::size_t open = text.find('<', at);
        if (open == std::string_view::npos) break;
        at = open + 1;
        if (at < text.size() && (text[at] == '?' || text[at] == '!')) {
            at = endOfDeclaration(text, at);
            if (at == std::string_view::npos) break;
            continue;
        }
        // A tag: its name ends at a blank or a bracket, the tag itself at
        // its first bracket; a slash before '>' makes it empty.
        const std::size_t nameEnd = std::min(text.find_first_of(" \r\n\t<>", at), text.size());
        const std::size_t tagEnd = std::min(text.find_first_of("<>", nameEnd), text.size());
        const bool empty = tagEnd < text.size() && text[tagEnd] == '>' && text[tagEnd - 1] == '/';
        std::string_view name = text.substr(at, nameEnd - at);
        // When the slash follows the name directly, the name scan has taken it along, so "array/"
        // is cut to "array"; after a blank the name is already right.
        if (empty && tagEnd - 1 < nameEnd) name = text.substr(at, tagEnd - 1 - at);
        // A tag cut short by '<' leaves the position on that bracket, so the next round reads it
        // as the start of a new tag.
        at = tagEnd < text.size() && text[tagEnd] == '>' ? tagEnd + 1 : tagEnd;
        if (name.starts_with('/')) {
            name.remove_prefix(1);
            if ((name == "array" || name == "dict") && !levels.close(name == "dict")) return Verdict::Malformed;
            continue;
        }
        if (name == "plist") continue;
        // Opening and empty tags other than plist count, keys included: a dict with one key and
        // one true makes 3 values.
        if (++values > kMaxValues) return Verdict::TooMany;
        if (!empty && (name == "array" || name == "dict") && !levels.open(name == "dict")) return Verdict::TooDeep;
    }
    return Verdict::Within;
}

PropertyListShape::Verdict PropertyListShape::measureBinary(std::span<const uint8_t> bytes) {
    if (bytes.size() > kMaxBytes) return Verdict::TooLarge;
    return BinaryDocument(bytes).measure();
}

}  // namespace platform
