#pragma once

// What the tests of the Dropbox store share: this device's store of the
// linked account, connected as the app connects it, and a second client of
// the same account standing for another device.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "platform/dropbox/DropboxAccount.h"
#include "platform/dropbox/DropboxAccounts.h"
#include "platform/dropbox/DropboxFileSystem.h"
#include "platform/foundation/DeviceFolder.h"
#include "platform/foundation/PropertyList.h"
#include "sync/icloud-dropbox/DropBoxContextObject.h"
#include "sync/icloud-dropbox/DropboxContextKind.h"
#include "sync/icloud-dropbox/DropboxLinkingUtil.h"
#include "tests/support/SettleUntil.h"

namespace kestrin::test {

// The linked account's store of `kind` in `directory`, connected to the
// client; null when no account is linked or the connection fails.
inline std::shared_ptr<DropBoxContextObject> connectLinkedDropboxStore(DropboxContextKind& kind,
                                                                       const std::filesystem::path& directory) {
    const auto user = DropboxLinkingUtil::linkedUserID();
    if (!user) return nullptr;
    auto store = std::static_pointer_cast<DropBoxContextObject>(
        kind.contextWithName(std::string(ContextObject::kDropboxKindName) + *user));
    store->setDirectoryPath(directory);
    store->updateAllPathDependingOnContextDirectoryPath();
    std::filesystem::create_directories(store->contextInfoDirectoryPath());
    store->setAccountID(*user);
    std::optional<bool> connected;
    store->connectedToRemoteSpecifixWithCompletion([&](bool ok) { connected = ok; });
    if (!settleUntil([&] { return connected.has_value(); }) || !*connected) return nullptr;
    store->setIsConnectedToRemoteServer(true);
    return store;
}

// Another client of `user`'s account in the cloud folder (another device's).
inline std::shared_ptr<platform::DropboxFileSystem> anotherDropboxClient(const std::string& user) {
    auto accounts = platform::DropboxAccounts::open(platform::DeviceFolder::cloud());
    auto granted = accounts ? accounts->authorize(user) : std::nullopt;
    if (!granted) return nullptr;
    auto account = std::make_shared<platform::DropboxAccount>(granted->first.userID, platform::DropboxAccount::Info{},
                                                              granted->second, nullptr);
    return platform::DropboxFileSystem::make(account, DropboxLinkingUtil::appKey());
}

// What a test's `text` becomes in the store's file `file`: a property list
// of the store is a dictionary, as the app writes it (on one line, so that a
// peer process takes it as one command), holding the text as its note; any
// other file holds the text itself. Another device's revision of a property
// list is taken in only when it reads as a dictionary.
inline std::string storedText(const std::filesystem::path& file, const std::string& text) {
    if (file.extension() != ".plist") return text;
    std::string escaped;
    for (const char c : text) {
        if (c == '&') escaped += "&amp;";
        else if (c == '<') escaped += "&lt;";
        else if (c == '>') escaped += "&gt;";
        else escaped += c;
    }
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict><key>NOTE</key><string>" +
           escaped + "</string></dict></plist>";
}

// The test's text that `content` of the file `file` holds (see storedText);
// content that holds none (a damaged or hostile property list) as it is.
inline std::string textIn(const std::filesystem::path& file, const std::string& content) {
    if (file.extension() != ".plist") return content;
    const auto value = platform::PropertyList::read(platform::Bytes(content.begin(), content.end()));
    const auto* note = value && value->dictionary() ? (*value)["NOTE"].string() : nullptr;
    return note ? *note : content;
}

}  // namespace kestrin::test
