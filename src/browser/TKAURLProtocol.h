#pragma once

#include <atomic>
#include <memory>

#include "platform/foundation/Mutex.h"
#include "platform/foundation/ThreadAnnotations.h"
#include "platform/webkit/NSURLCredential.h"
#include "platform/webkit/NSURLProtocol.h"

namespace platform {
class NSHTTPCookieStorage;
class NSURLCredentialStorage;
}  // namespace platform

namespace kestrin {

class CredentialDialogPresenter;
class TKAURLProtocolLoginDelegate;

// A hook of the app's URL loading for "http" requests: while registered it
// loads each of them itself (marked with the header "X-TKAURLProtocol", so
// that it never takes its own request up again) and answers a server's
// request for credentials with a dialog on the main thread. Each request
// keeps its own user name, password and persistence; challenges are answered
// one at a time across the app. A credential is kept as the user chose: not
// at all, for the run, or permanently in the keychain (by the credential
// storage). Credentials are never logged.
class TKAURLProtocol : public platform::NSURLProtocol, public std::enable_shared_from_this<TKAURLProtocol> {
public:
    static constexpr const char* kMarkerHeader = "X-TKAURLProtocol";

    TKAURLProtocol(std::shared_ptr<CredentialDialogPresenter> dialog, platform::NSHTTPCookieStorage& cookies,
                   platform::NSURLCredentialStorage& credentials);

    // Registration with the app's URL loading (main thread).
    void registerProtocol();
    void unregisterProtocol();
    bool isRegistered() const { return registered_; }

    // The object asked before a dialog; held weakly, so that it never keeps
    // its owner alive. Null clears it.
    void setLoginDelegate(const std::shared_ptr<TKAURLProtocolLoginDelegate>& delegate);
    void removeLoginDelegate() { setLoginDelegate(nullptr); }

    // The end of the browser that registered the hook (its closing, or the
    // app's end, after which no dialog could be answered): the dialog shown
    // is answered as if cancelled and taken away, and every later challenge
    // of this hook is cancelled without a dialog. Any thread.
    void endChallenges();
    bool challengesEnded() const { return challengesEnded_.load(); }

    // The persistence a new request starts with: for the run until the user
    // confirms a dialog, then the user's last choice, until the app ends.
    static platform::NSURLCredentialPersistence defaultPersistence();
    static void resetDefaultPersistence();

    bool canInitWithRequest(const platform::WebRequest& request) const override;
    bool loadRequest(const platform::WebRequest& request, const std::atomic<bool>& cancelled,
                     platform::WebResponse* response, platform::Error* error) override;

private:
    class Loading;
    friend class Loading;

    std::shared_ptr<TKAURLProtocolLoginDelegate> loginDelegate() const;

    std::shared_ptr<CredentialDialogPresenter> dialog_;
    platform::NSHTTPCookieStorage& cookies_;
    platform::NSURLCredentialStorage& credentials_;
    mutable platform::Mutex delegateMutex_;
    std::weak_ptr<TKAURLProtocolLoginDelegate> loginDelegate_ KESTRIN_GUARDED_BY(delegateMutex_);
    bool registered_ = false;
    std::atomic<bool> challengesEnded_{false};
};

}  // namespace kestrin
