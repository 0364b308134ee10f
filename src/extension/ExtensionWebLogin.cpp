#include "extension/ExtensionWebLogin.h"

#include "crypto/SecureBytes.h"

namespace kestrin::extension {

namespace {

void wipe(std::optional<std::string>& text) {
    if (text) secureZero(text->data(), text->size());
}

}  // namespace

ExtensionWebLogin::~ExtensionWebLogin() {
    wipe(title);
    wipe(login);
    wipe(url);
}

}  // namespace kestrin::extension
