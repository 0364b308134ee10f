/*
 * Keeps a text together with a sorted list of attribute runs, measured in UTF-16 units. The runs
 * follow one another without gaps from 0 to the text's length, and none is empty. Edits of a range
 * clamp it to the text, split the runs at both of its ends and then change whole runs only.
 * Neighbouring runs are not joined even when their attributes are equal, so edits can leave more
 * runs than there are distinct styles.
 */
#include "platform/graphics/NSAttributedString.h"

#include <algorithm>

namespace platform {

NSAttributedString::NSAttributedString(std::string text, NSAttributes attributes)
    : text_(std::move(text)), length_(utf16Length(text_)) {
    // An empty text gets no run, so attributes given with it are dropped.
    if (length_ > 0) runs_.push_back({{0, length_}, std::move(attributes)});
}

// Scans the runs from the start. The effective range is that of the stored run, so the same
// attributes may continue in the next one.
NSAttributes NSAttributedString::attributesAtIndex(size_t index, NSRange* effectiveRange) const {
    for (const auto& run : runs_) {
        if (index >= run.range.location && index < run.range.end()) {
            if (effectiveRange) *effectiveRange = run.range;
            return run.attributes;
        }
    }
    if (effectiveRange) *effectiveRange = {index, 0};
    return {};
}

std::any NSAttributedString::attributeAtIndex(const std::string& name, size_t index) const {
    const auto attributes = attributesAtIndex(index);
    const auto it = attributes.find(name);
    return it == attributes.end() ? std::any{} : it->second;
}

// Cuts the run around the position in two with equal attributes: {0, 10} cut at 4 becomes {0, 4}
// and {4, 6}. A position on a run's edge or at the text's end changes nothing, so no empty run
// arises.
void NSAttributedString::splitAt(size_t position) {
    for (size_t i = 0; i < runs_.size(); ++i) {
        Run& run = runs_[i];
        if (position > run.range.location && position < run.range.end()) {
            Run tail{{position, run.range.end() - position}, run.attributes};
            // The run is shortened before the insert, which may move the vector's storage and
            // leave this reference dangling.
            run.range.length = position - run.range.location;
            runs_.insert(runs_.begin() + static_cast<long>(i) + 1, std::move(tail));
            return;
        }
    }
}

void NSAttributedString::mergeEmpty() {
    runs_.erase(std::remove_if(runs_.begin(), runs_.end(), [](const Run& r) { return r.range.length == 0; }),
                runs_.end());
}

void NSAttributedString::addAttributes(const NSAttributes& attributes, NSRange range) {
    const size_t n = length();
    const size_t start = std::min(range.location, n);
    const size_t end = std::min(range.location + range.length, n);
    if (start >= end) return;
    splitAt(start);
    splitAt(end);
    // After the two splits each run lies wholly inside or outside the range. Adding over {3, 4} to
    // a single run {0, 10} leaves {0, 3}, {3, 4} and {7, 3}, and only the middle one changes.
    for (auto& run : runs_) {
        if (run.range.location >= start && run.range.end() <= end) {
            for (const auto& [k, v] : attributes) run.attributes[k] = v;
        }
    }
}

void NSAttributedString::addAttribute(const std::string& name, std::any value, NSRange range) {
    addAttributes({{name, std::move(value)}}, range);
}

void NSAttributedString::setAttributes(const NSAttributes& attributes, NSRange range) {
    const size_t n = length();
    const size_t start = std::min(range.location, n);
    const size_t end = std::min(range.location + range.length, n);
    if (start >= end) return;
    splitAt(start);
    splitAt(end);
    for (auto& run : runs_) {
        // The whole map is replaced, so names absent from the new attributes disappear, unlike in
        // addAttributes.
        if (run.range.location >= start && run.range.end() <= end) run.attributes = attributes;
    }
}

void NSAttributedString::removeAttribute(const std::string& name, NSRange range) {
    const size_t n = length();
    const size_t start = std::min(range.location, n);
    const size_t end = std::min(range.location + range.length, n);
    if (start >= end) return;
    splitAt(start);
    splitAt(end);
    for (auto& run : runs_) {
        if (run.range.location >= start && run.range.end() <= end) run.attributes.erase(name);
    }
}

void NSAttributedString::appendAttributedString(const NSAttributedString& other) {
    // The old length is taken before it grows, as it is the shift for the appended runs.
    const size_t offset = length_;
    text_ += other.text_;
    length_ += other.length_;
    for (Run run : other.runs_) {
        run.range.location += offset;
        runs_.push_back(std::move(run));
    }
}

void NSAttributedString::replaceCharactersInRange(NSRange range, const std::string& text) {
    const size_t n = length();
    const size_t start = std::min(range.location, n);
    const size_t end = std::min(range.location + range.length, n);
    const size_t inserted = utf16Length(text);
    // The new text takes the attributes of the first replaced character (or of
    // the character before it when nothing is replaced), as the platform does.
    NSAttributes inherited = attributesAtIndex(start < end ? start : (start > 0 ? start - 1 : 0));
    splitAt(start);
    splitAt(end);
    // Rebuilds the list without the replaced runs. With A over {0, 4} and B over {4, 6}, replacing
    // {2, 4} by 3 units gives A {0, 2}, the new text {2, 3} with A's attributes, and B {5, 4}.
    std::vector<Run> kept;
    bool placed = false;
    for (auto& run : runs_) {
        if (run.range.end() <= start) {
            kept.push_back(run);
        } else if (run.range.location >= end) {
            if (!placed && inserted > 0) kept.push_back({{start, inserted}, inherited});
            placed = true;
            // Subtracting first cannot wrap below zero, since the location is at least the end of
            // the replaced range.
            run.range.location = run.range.location - (end - start) + inserted;
            kept.push_back(run);
        }
    }
    // Reached without a placed run when nothing follows the range, as when inserting at the end or
    // into an empty text.
    if (!placed && inserted > 0) kept.push_back({{start, inserted}, inherited});
    text_ = replacingUtf16Range(text_, {start, end - start}, text);
    length_ = length_ - (end - start) + inserted;
    runs_ = std::move(kept);
    mergeEmpty();
}

}  // namespace platform
