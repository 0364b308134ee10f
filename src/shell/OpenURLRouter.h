#pragma once

#include <memory>
#include <string>

namespace kestrin {

class AwaitingServices;
class HandedOverFiles;

// Where a URL handed to the app by another app goes. The first rule that
// matches decides:
//   1. exactly "kestrin://": nothing, the app only comes to the front;
//   2. the storage-account linking scheme ("db-" and the app key, the case
//      of the letters aside): the account linking answer;
//   3. the crash client's own scheme ("ha" and its app identifier): handed
//      to the crash client;
//   4. a file URL of an existing file: moved into the folder of files
//      waiting for import (a name with "/", "..", or control characters, a
//      path with an escaped NUL, and a symbolic link are refused and left
//      where they are), and its folder removed when
//      that leaves it empty; while the vault is open, or before the first
//      installation has finished, it posts "importSharedItems" so that the
//      door offers the import at once (while locked, the offer waits for the
//      next unlock; during the first installation a backup is offered at the
//      welcome, other files wait for its end);
//   5. anything else: offered to the sharing links; a sharing link that
//      arrives while the vault is open posts "importSharedItems", one that
//      arrives while it is locked waits for the next unlock.
// The log line never shows a URL's query (a sharing link's mail and access
// key). Main thread.
class OpenURLRouter {
public:
    static constexpr const char* kPlainOpenURL = "kestrin://";
    // Deployment settings: the storage service's app key and the crash
    // client's app identifier (both public values, not secrets).
    static constexpr const char* kDropboxAppKey = "k3str1nm41nfl4v";
    static constexpr const char* kCrashClientAppIdentifier = "5c0e1a7b9d2f4e6a8b0c2d4e6f8a0b1c";

    enum class Route { Plain, DropboxLinking, CrashClient, FileImport, FileRefused, SharingLink };

    // `files` takes the handed files; the storage account, the crash client
    // and the sharing links answer through `awaiting`.
    OpenURLRouter(std::shared_ptr<HandedOverFiles> files, std::shared_ptr<AwaitingServices> awaiting)
        : files_(std::move(files)), awaiting_(std::move(awaiting)) {}

    // Routes the URL; answers the rule that took it.
    Route openURL(const std::string& url, const std::string& sourceApplication) const;

    // The URL as it may be logged: without its query and fragment.
    static std::string redactedForLog(const std::string& url);
    // Whether a handed file's name may be used as a file name here.
    static bool isAcceptableFileName(const std::string& name);

private:
    std::shared_ptr<HandedOverFiles> files_;
    std::shared_ptr<AwaitingServices> awaiting_;
};

}  // namespace kestrin
