#pragma once

#include <any>
#include <optional>
#include <string>

#include "platform/graphics/NSAttributedString.h"

// Attributed texts that mix the app's text fonts with icon-font characters,
// and a small inline markup. Every operation returns a new text and leaves
// its argument as it was. Positions count UTF-16 units. Main thread (fonts).
namespace util {

// Icon, one space and text (the icon alone without text), all in the style's
// font, the icon character in the icon font at the same point size; without an
// icon the text alone. `icon` is a glyph text (iconFont::stringForIconName).
platform::NSAttributedString attributedStringWithTextStartIcon(const std::optional<std::string>& text,
                                                               const std::optional<std::string>& icon,
                                                               const std::string& textStyle);
// Text, one space and icon (the icon alone without text); the last character in the icon font.
platform::NSAttributedString attributedStringWithTextEndIcon(const std::optional<std::string>& text,
                                                             const std::optional<std::string>& icon,
                                                             const std::string& textStyle);
// Start icon, space, text, space, end icon (the text and its space left out
// without text); with only one icon the matching operation above.
platform::NSAttributedString attributedStringWithTextStartIconEndIcon(const std::optional<std::string>& text,
                                                                      const std::optional<std::string>& startIcon,
                                                                      const std::optional<std::string>& endIcon,
                                                                      const std::string& textStyle);

// Every occurrence of `substring`, searched from the start and never inside
// an inserted replacement, replaced; the rest keeps its attributes. An empty
// substring changes nothing.
platform::NSAttributedString replaceSubstring(const platform::NSAttributedString& receiver,
                                              const std::string& substring,
                                              const platform::NSAttributedString& replacement);

// Each run between `startMarker` and the next `endMarker` gets the attribute;
// the markers of every such pair are removed. A start marker without an end
// marker after it is left as it is, with the text after it.
platform::NSAttributedString addAttributeBetweenSubstrings(const platform::NSAttributedString& receiver,
                                                           const std::string& name, const std::any& value,
                                                           const std::string& startMarker,
                                                           const std::string& endMarker);

// The text between "[h]" and "[/h]" underlined (single line), markers removed.
platform::NSAttributedString underLineIfNeeded(const platform::NSAttributedString& receiver);

// Every "-->" replaced by the "icon-caret-right" glyph in the icon font at the
// point size of the receiver's first character's font; an empty text is
// returned as it is.
platform::NSAttributedString addArrowIfNeeded(const platform::NSAttributedString& receiver);

// Markup markers and the arrow.
inline constexpr const char* kUnderlineStartMarker = "[h]";
inline constexpr const char* kUnderlineEndMarker = "[/h]";
inline constexpr const char* kArrowMarker = "-->";

}  // namespace util
