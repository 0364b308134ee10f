// The callback URL of the cloud-storage client's authorisation screen, and
// the paths its service reports (anything at all): parsed and refused or
// accepted, never a crash; what is accepted writes itself back the same.
#include <cstdlib>

#include "FuzzInput.h"
#include "platform/dropbox/DropboxCallbackURL.h"
#include "platform/dropbox/DropboxPath.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text = kestrin::fuzz::textOf(data, size);
    if (auto callback = platform::DropboxCallbackURL::parse(text, "abcdefghij12345")) {
        auto again = platform::DropboxCallbackURL::parse(callback->text("abcdefghij12345"), "abcdefghij12345");
        if (!again || again->state != callback->state || again->credential != callback->credential) std::abort();
    }
    if (auto path = platform::DropboxPath::fromString(text)) {
        if (path->stringValue() != text) std::abort();
        (void)path->parent();
        (void)path->key();
    }
    return 0;
}
