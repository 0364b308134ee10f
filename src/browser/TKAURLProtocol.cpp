/*
 * Loads the requests it claims itself and answers their servers' credential challenges.
 * loadRequest runs a loader on a marked copy of the request, with a Loading object as delegate
 * that holds the credentials of that one request. A challenge goes to the login delegate first,
 * then to the dialog, which runs on the main queue while the loading thread waits on a future.
 * Loading must therefore happen off the main thread, or the wait would block the queue that has to
 * show the dialog. Requests share the dialog mutex and the default persistence; those of one hook
 * also share its delegate and its ended flag.
 */
#include "browser/TKAURLProtocol.h"

#include <chrono>
#include <future>

#include "browser/CredentialDialogPresenter.h"
#include "browser/TKAURLProtocolLoginDelegate.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/dispatch/UserAnswerWait.h"
#include "platform/foundation/MutexLock.h"
#include "platform/webkit/WebResourceLoader.h"
#include "platform/webkit/WebTrustOverrides.h"

namespace kestrin {

namespace {

using platform::NSURLCredentialPersistence;

// Atomic because loading threads read it when a request starts and write it after a confirmed
// dialog.
std::atomic<int> defaultPersistenceValue{static_cast<int>(NSURLCredentialPersistence::ForSession)};

// Held by the loading thread of the one challenge being answered.
std::mutex& dialogMutex() {
    static std::mutex mutex;
    return mutex;
}

// Bounds how long a cancelled load or endChallenges goes unnoticed while a dialog is open: the
// waiting thread checks both flags after each slice.
constexpr std::chrono::milliseconds kWaitSlice{50};

}  // namespace

// One request loaded through the hook, with its own credential state.
class TKAURLProtocol::Loading : public platform::WebResourceLoaderDelegate {
public:
    // The persistence is a snapshot: a choice confirmed later in another request's dialog does not
    // change this one. The cancel flag is held by reference and must outlive the load.
    Loading(TKAURLProtocol& hook, const std::atomic<bool>& cancelled)
        : hook_(hook), cancelled_(cancelled), persistence_(defaultPersistence()) {}

    bool shouldTrustServer(const std::string& host) override {
        return platform::WebTrustOverrides::shared().isAccepted(host);
    }

    platform::NSURLAuthenticationAnswer didReceiveAuthenticationChallenge(
        const platform::NSURLAuthenticationChallenge& challenge) override {
        using Disposition = platform::NSURLSessionAuthChallengeDisposition;
        if (auto delegate = hook_.loginDelegate()) {
            bool cancel = false;
            // Both nullopt and true fall through to the dialog; `cancel` counts only when the
            // answer is false.
            const auto present = delegate->shouldPresentLoginDialog(hook_, &cancel);
            if (present && !*present) {
                if (cancel) return cancelled();
                // These values come from an earlier confirmed dialog of this same request, so on
                // its first challenge both are empty and default handling follows.
                if (!user_.empty() && !password_.empty()) return credential();
                return {Disposition::PerformDefaultHandling, {}};
            }
        }
        if (!hook_.dialog_) return {Disposition::PerformDefaultHandling, {}};

        std::lock_guard oneAtATime(dialogMutex());
        // Both flags are read after the lock is taken, because another request's dialog may have
        // held it for long and either flag may have been set meanwhile.
        if (cancelled_.load()) return {Disposition::CancelAuthenticationChallenge, {}};
        if (hook_.challengesEnded()) return cancelled();
        CredentialDialogRequest request{challenge.protectionSpace.host, challenge.protectionSpace.realm, user_,
                                        password_, persistence_};
        // Shared because the callback can outlive this call: after an early return, a late answer
        // still finds a live promise, though nobody reads it.
        auto promise = std::make_shared<std::promise<CredentialDialogAnswer>>();
        auto answer = promise->get_future();
        // The blocks capture this pointer and not `this`, since the Loading object is gone once
        // loadRequest returns.
        auto dialog = hook_.dialog_;
        // While the dialog waits for the user, this load is not work in
        // progress: a scripted run settles and can answer. The answer ends
        // the wait before it wakes this thread.
        auto waiting = std::make_shared<platform::UserAnswerWait>();
        platform::DispatchQueue::main()->async([dialog, request, promise, waiting] {
            dialog->presentCredentialDialog(request, [promise, waiting](const CredentialDialogAnswer& given) {
                waiting->end();
                promise->set_value(given);
            });
        });
        while (answer.wait_for(kWaitSlice) != std::future_status::ready) {
            // Read once, so that the test and the choice of answer below agree even if the flag is
            // set in between.
            const bool loadCancelled = cancelled_.load();
            if (loadCancelled || hook_.challengesEnded()) {
                waiting->end();
                // The main queue runs its blocks in order, so the dismissal comes after the
                // presentation even if the dialog was not yet up.
                platform::DispatchQueue::main()->async([dialog] { dialog->dismissCredentialDialog(); });
                if (loadCancelled) return {Disposition::CancelAuthenticationChallenge, {}};
                return cancelled();
            }
        }
        const CredentialDialogAnswer given = answer.get();
        if (!given.confirmed) return cancelled();
        // Stored before credential() builds its answer from them; they also prefill the dialog if
        // the server challenges this request again.
        user_ = given.user;
        password_ = given.password;
        persistence_ = given.persistence;
        defaultPersistenceValue.store(static_cast<int>(given.persistence));
        return credential();
    }

private:
    platform::NSURLAuthenticationAnswer credential() const {
        return {platform::NSURLSessionAuthChallengeDisposition::UseCredential, {user_, password_, persistence_}};
    }
    // The user's cancel empties the request's values and ends the load with
    // the server's own answer (its 401 page), as a browser shows it.
    platform::NSURLAuthenticationAnswer cancelled() {
        user_.clear();
        password_.clear();
        return {platform::NSURLSessionAuthChallengeDisposition::PerformDefaultHandling, {}};
    }

    TKAURLProtocol& hook_;
    const std::atomic<bool>& cancelled_;
    std::string user_;
    std::string password_;
    NSURLCredentialPersistence persistence_;
};

TKAURLProtocol::TKAURLProtocol(std::shared_ptr<CredentialDialogPresenter> dialog,
                               platform::NSHTTPCookieStorage& cookies, platform::NSURLCredentialStorage& credentials)
    : dialog_(std::move(dialog)), cookies_(cookies), credentials_(credentials) {}

void TKAURLProtocol::registerProtocol() {
    // shared_from_this needs the hook to be owned by a shared_ptr already; on a plain object it
    // throws.
    platform::NSURLProtocol::registerClass(shared_from_this());
    registered_ = true;
}

void TKAURLProtocol::unregisterProtocol() {
    platform::NSURLProtocol::unregisterClass(shared_from_this());
    registered_ = false;
}

void TKAURLProtocol::setLoginDelegate(const std::shared_ptr<TKAURLProtocolLoginDelegate>& delegate) {
    platform::MutexLock lock(delegateMutex_);
    loginDelegate_ = delegate;
}

// One way: nothing sets the flag back. A thread waiting on a dialog sees it within one wait slice.
void TKAURLProtocol::endChallenges() { challengesEnded_.store(true); }

std::shared_ptr<TKAURLProtocolLoginDelegate> TKAURLProtocol::loginDelegate() const {
    platform::MutexLock lock(delegateMutex_);
    // The caller gets a strong reference and uses it outside the mutex, so the delegate stays
    // alive during its call and may itself call setLoginDelegate without deadlock.
    return loginDelegate_.lock();
}

platform::NSURLCredentialPersistence TKAURLProtocol::defaultPersistence() {
    return static_cast<NSURLCredentialPersistence>(defaultPersistenceValue.load());
}

void TKAURLProtocol::resetDefaultPersistence() {
    defaultPersistenceValue.store(static_cast<int>(NSURLCredentialPersistence::ForSession));
}

bool TKAURLProtocol::canInitWithRequest(const platform::WebRequest& request) const {
    // The scheme is compared exactly: "HTTP" and "https" are left to the engine.
    if (request.url.rfind("http:", 0) != 0) return false;
    // The presence of the marker alone decides, whatever its value, so a request marked by
    // loadRequest is refused here.
    return request.headers.find(kMarkerHeader) == request.headers.end();
}

bool TKAURLProtocol::loadRequest(const platform::WebRequest& request, const std::atomic<bool>& cancelled,
                                 platform::WebResponse* response, platform::Error* error) {
    platform::WebRequest own = request;
    own.headers[kMarkerHeader] = "";
    platform::WebResourceLoader loader(cookies_, credentials_);
    Loading loading(*this, cancelled);
    return loader.load(own, &loading, cancelled, response, error);
}

}  // namespace kestrin
