// What the action extension reads from outside: the host's request (the
// page's address) and the app's shared file (keys and web logins), parsed and
// then checked against a passcode.
#include <filesystem>

#include "FuzzInput.h"
#include "extension/ExtensionRequest.h"
#include "extension/ExtensionSharedFile.h"
#include "extension/ExtensionSharedGroupManager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const platform::Bytes bytes(data, data + size);
    (void)kestrin::extension::ExtensionRequest::baseURIFromBytes(bytes);
    if (!kestrin::extension::ExtensionSharedFile::parse(bytes)) return 0;
    const auto path = kestrin::fuzz::scratchFolder() / "data";
    if (!kestrin::fuzz::writeInput(path, data, size)) return 0;
    kestrin::extension::ExtensionSharedGroupManager manager(path);
    (void)manager.isPasswordGood("2468");
    std::filesystem::remove(path);
    return 0;
}
