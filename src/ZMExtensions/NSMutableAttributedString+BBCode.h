#pragma once

#include <string>

#include "ZMExtensions/BBCodeTag.h"
#include "platform/graphics/NSAttributedString.h"

namespace zm {

// An attributed text from marked-up text: the markers of `tag` removed, the
// default attributes over the whole text and the tag attributes added on each
// tagged span (a default attribute the tag attributes do not name stays). A
// span whose range cannot be found is skipped. Markup that does not pair up is
// no error: see parseBBCode.
platform::NSMutableAttributedString attributedStringWithBBCode(const std::string& text, BBCodeTag tag,
                                                               const platform::NSAttributes& defaultAttributes,
                                                               const platform::NSAttributes& tagAttributes);

}  // namespace zm
