#pragma once

#include <string>

#include "platform/graphics/NSAttributedString.h"
#include "platform/graphics/NSTextAlignment.h"

namespace kestrin {

// The readable text of a web page, for the web view to draw: the text of the
// body with line breaks where blocks and "<br>" end lines, bold headings,
// the colour and relative size of "<font>", centred when the page centres
// its text. Scripts, styles and the head are left out. Any bytes are taken
// (the parser recovers from broken markup and loads nothing from the
// network). A page is empty when the markup library cannot be loaded (the
// reason is logged). Main thread (fonts).
class HTMLPageText {
public:
    static constexpr double kBodySize = 17;

    struct Page {
        platform::NSAttributedString text;
        platform::NSTextAlignment alignment = platform::NSTextAlignment::Natural;
    };

    static Page pageOf(const std::string& html);
};

}  // namespace kestrin
