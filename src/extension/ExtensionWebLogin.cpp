#include "extension/ExtensionWebLogin.h"

#include "crypto/SecureBytes.h"

namespace kestrin::extension {

namespace {

// The whole storage, so that what a move or a shorter value left beyond the
// text goes too.
void wipe(std::optional<std::string>& text) {
    if (!text) return;
    text->resize(text->capacity());
    secureZero(text->data(), text->size());
}

}  // namespace

ExtensionWebLogin::~ExtensionWebLogin() {
    wipe(title);
    wipe(login);
    wipe(url);
}

}  // namespace kestrin::extension
