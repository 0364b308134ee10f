// HTML documents of the vault shown by the viewer as text: any bytes give a
// text no longer than themselves. Never a crash.
#include <cstdlib>

#include "FuzzInput.h"
#include "media/DocumentText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string html = kestrin::fuzz::textOf(data, size);
    if (kestrin::DocumentText::textOfHTML(html).size() > html.size()) std::abort();
    return 0;
}
