// A downloaded help page: its bytes decoded under a charset named by the
// answer's headers (the input's first line), its base address found and a
// width rule laid in. Never a crash, and the decoded text is always UTF-8.
#include <cstdlib>

#include "FuzzInput.h"
#include "platform/foundation/UnicodeText.h"
#include "shell/HelpPageHTML.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string input = kestrin::fuzz::textOf(data, size);
    const std::size_t line = input.find('\n');
    const std::string charset = line == std::string::npos ? std::string() : input.substr(0, std::min<std::size_t>(line, 64));
    const std::string page = line == std::string::npos ? input : input.substr(line + 1);
    auto text = kestrin::HelpPageHTML::decode(platform::Bytes(page.begin(), page.end()), charset);
    if (!text) return 0;
    for (std::size_t at = 0; at < text->size();) {
        const std::size_t length = platform::unicode::sequenceLength(*text, at);
        if (length == 0) std::abort();
        at += length;
    }
    (void)kestrin::HelpPageHTML::baseURLFromHTMLString(*text, "https://help.kestrin.example/guide");
    (void)kestrin::HelpPageHTML::insertingWidthStyle(*text, 768);
    return 0;
}
