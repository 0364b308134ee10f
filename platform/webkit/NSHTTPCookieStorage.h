#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/Mutex.h"
#include "platform/foundation/ThreadAnnotations.h"

namespace platform {

enum class NSHTTPCookieAcceptPolicy { Always = 0, Never = 1, OnlyFromMainDocumentDomain = 2 };

// The app's one cookie store, in memory only: every transfer of the web
// engine reads and writes it (through the network library's shared cookie
// engine). Thread-safe.
class NSHTTPCookieStorage {
public:
    static NSHTTPCookieStorage& sharedHTTPCookieStorage();
    ~NSHTTPCookieStorage();
    NSHTTPCookieStorage(const NSHTTPCookieStorage&) = delete;
    NSHTTPCookieStorage& operator=(const NSHTTPCookieStorage&) = delete;

    NSHTTPCookieAcceptPolicy cookieAcceptPolicy() const { return policy_; }
    // Never and the main-document policy both keep new cookies out; the
    // engine has no notion of a main document.
    void setCookieAcceptPolicy(NSHTTPCookieAcceptPolicy policy) { policy_ = policy; }
    // The cookies held, one "domain name=value" text each (tests).
    std::vector<std::string> cookies() const;
    // Deletes every cookie.
    void deleteAllCookies();

    // The network library's share handle (for the loader only).
    void* shareHandle() const { return share_; }

private:
    NSHTTPCookieStorage();
    static void lock(void*, int, int, void* user);
    static void unlock(void*, int, void* user);

    void* share_ = nullptr;
    Mutex mutex_;
    NSHTTPCookieAcceptPolicy policy_ = NSHTTPCookieAcceptPolicy::Always;
};

}  // namespace platform
