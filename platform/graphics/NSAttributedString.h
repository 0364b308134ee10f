#pragma once

#include <any>
#include <map>
#include <string>
#include <vector>

#include "platform/graphics/NSRange.h"

namespace platform {

// Attribute names of attributed texts.
inline constexpr const char* NSFontAttributeName = "NSFont";
inline constexpr const char* NSForegroundColorAttributeName = "NSColor";
inline constexpr const char* NSBackgroundColorAttributeName = "NSBackgroundColor";
inline constexpr const char* NSParagraphStyleAttributeName = "NSParagraphStyle";
inline constexpr const char* NSUnderlineStyleAttributeName = "NSUnderline";
inline constexpr const char* NSKernAttributeName = "NSKern";
inline constexpr const char* NSLinkAttributeName = "NSLink";
inline constexpr const char* NSShadowAttributeName = "NSShadow";
inline constexpr const char* NSStrokeColorAttributeName = "NSStrokeColor";

// Attribute values are of the types the platform puts there (UIFont, UIColor,
// numbers, texts); the reader any_casts to the type it expects.
using NSAttributes = std::map<std::string, std::any>;

// A text with attributes over ranges of it. Ranges count UTF-16 units. The
// mutable operations make this also the platform's NSMutableAttributedString.
class NSAttributedString {
public:
    NSAttributedString() = default;
    explicit NSAttributedString(std::string text, NSAttributes attributes = {});

    const std::string& string() const { return text_; }
    // The length in UTF-16 units, kept with the text: O(1).
    size_t length() const { return length_; }

    // The attributes at a position (empty past the end); `effectiveRange`
    // receives the run that holds them.
    NSAttributes attributesAtIndex(size_t index, NSRange* effectiveRange = nullptr) const;
    // One attribute at a position, or an empty any.
    std::any attributeAtIndex(const std::string& name, size_t index) const;

    // Adds (or replaces, by name) attributes over a range, clamped to the text.
    void addAttributes(const NSAttributes& attributes, NSRange range);
    void addAttribute(const std::string& name, std::any value, NSRange range);
    // Makes the attributes of the range exactly these.
    void setAttributes(const NSAttributes& attributes, NSRange range);
    void removeAttribute(const std::string& name, NSRange range);
    // Amortised O(length of `other`): the text and runs already there are not walked.
    void appendAttributedString(const NSAttributedString& other);
    void replaceCharactersInRange(NSRange range, const std::string& text);

    // The runs in order: each range with its attributes; together they cover the text.
    struct Run {
        NSRange range;
        NSAttributes attributes;
    };
    const std::vector<Run>& runs() const { return runs_; }

private:
    void splitAt(size_t position);
    void mergeEmpty();

    std::string text_;
    // utf16Length(text_), kept in step with every change of the text.
    size_t length_ = 0;
    std::vector<Run> runs_;
};

using NSMutableAttributedString = NSAttributedString;

}  // namespace platform
