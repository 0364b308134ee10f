#pragma once

#include <string>

namespace kestrin {

// The visible text of a document the viewer shows as text.
class DocumentText {
public:
    // The text of an HTML page (outside input, any bytes): tags dropped,
    // script and style contents dropped whole, the common entities decoded,
    // runs of blanks and of empty lines folded. Linear in the input.
    static std::string textOfHTML(const std::string& html);
};

}  // namespace kestrin
