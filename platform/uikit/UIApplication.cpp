/*
 * Moves an application between active, inactive and background and passes each step on, with state
 * stored first, then the delegate called, then a notification posted. Background tasks sit in a
 * map and get an expiry timer while the application is in the background, timed from the moment it
 * went there. Going to the foreground cancels those timers. The rest is bookkeeping for windows,
 * URLs, remote notifications and the status bar, plus the process-wide instance, whose text size
 * category is copied into UIFont. Callbacks may release the application, so the longer transitions
 * hold a strong reference to it.
 */
#include "platform/uikit/UIApplication.h"

#include <algorithm>
#include <limits>

#include "platform/dispatch/DispatchQueue.h"
#include "platform/dispatch/MainQueueCheck.h"
#include "platform/dispatch/MainRunLoop.h"
#include "platform/dispatch/NSTimer.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/foundation/Singleton.h"
#include "platform/graphics/UIFont.h"
#include "platform/log/DDLog.h"
#include "platform/uikit/UIApplicationDelegate.h"
#include "platform/uikit/UIEvent.h"
#include "platform/uikit/UIKitSingletons.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIStatusBar.h"
#include "platform/uikit/UITouch.h"
#include "platform/uikit/UIViewController.h"
#include "platform/uikit/UIViewControllerTransitionCoordinator.h"
#include "platform/uikit/UIWindow.h"

namespace platform {

namespace {

// A function-local static is built on the first call, so it does not depend on the order in which
// static objects of other source files are constructed.
Singleton<UIApplication>& shared() {
    static Singleton<UIApplication> application(&UIKitSingletons::group(), nullptr,
                                                [] { UIApplication::resetSharedApplication(); });
    return application;
}

void post(const char* name, const UIApplication* app) {
    NSNotificationCenter::defaultCenter().postNotificationName(name, app);
}

// Gives the lower-case text before the first colon: "TEL:123" gives "tel". Text with no colon, or
// with one in first place, has no scheme and gives an empty string.
std::string schemeOf(const std::string& url) {
    const auto colon = url.find(':');
    if (colon == std::string::npos || colon == 0) return {};
    std::string scheme = url.substr(0, colon);
    // The lambda takes an unsigned char because std::tolower is undefined for negative values,
    // which a plain char can hold for non-ASCII bytes.
    std::transform(scheme.begin(), scheme.end(), scheme.begin(), [](unsigned char c) { return std::tolower(c); });
    return scheme;
}

}  // namespace

UIApplication::UIApplication() {
    for (const char* scheme : {"http", "https", "mailto", "tel", "sms"}) schemes_[scheme] = true;
}

UIApplication::~UIApplication() = default;

std::shared_ptr<UIApplication> UIApplication::sharedApplication() { return shared().get(); }

void UIApplication::setSharedApplication(std::shared_ptr<UIApplication> application) {
    assertMainQueue();
    // Fonts take the incoming application's category, or Large when null is installed. This must
    // come before the next statement, which moves the pointer away.
    UIFont::setPreferredContentSizeCategory(application ? application->preferredContentSizeCategory()
                                                        : UIContentSizeCategoryLarge);
    shared().set(std::move(application));
}

void UIApplication::resetSharedApplication() {
    assertMainQueue();
    // The application is taken out of the shared slot first and torn down through this local
    // reference, which keeps it alive until the end of the method.
    auto old = shared().take();
    // The next application starts at the default text size.
    UIFont::setPreferredContentSizeCategory(UIContentSizeCategoryLarge);
    // The font category above is reset even when there was no application to drop.
    if (!old) return;
    old->stopExpiryTimers();
    // A window held elsewhere outlives the clear below, so its root controller is detached
    // explicitly.
    for (const auto& w : old->windows_) w->setRootViewController(nullptr);
    old->windows_.clear();
}

// MARK: lifecycle

bool UIApplication::launchWithOptions(const Value& options) {
    assertMainQueue();
    // A delegate callback or an observer may replace the shared application; this reference keeps
    // the object alive until the method returns.
    auto keep = shared_from_this();
    bool ok = true;
    if (delegate_) ok = delegate_->applicationWillFinishLaunchingWithOptions(*this, options);
    // The call stands left of && so that the second launch callback runs even if the first
    // answered false. The result is true when both agree, and the application becomes active
    // either way.
    if (delegate_) ok = delegate_->applicationDidFinishLaunchingWithOptions(*this, options) && ok;
    post(UIApplicationDidFinishLaunchingNotification, this);
    becomeActive();
    return ok;
}

void UIApplication::resignActive() {
    assertMainQueue();
    if (state_ != UIApplicationState::Active) return;
    // The state changes before the callbacks, so a delegate or observer asking applicationState()
    // already sees Inactive.
    state_ = UIApplicationState::Inactive;
    if (delegate_) delegate_->applicationWillResignActive(*this);
    post(UIApplicationWillResignActiveNotification, this);
}

void UIApplication::becomeActive() {
    assertMainQueue();
    if (state_ == UIApplicationState::Active) return;
    state_ = UIApplicationState::Active;
    if (delegate_) delegate_->applicationDidBecomeActive(*this);
    post(UIApplicationDidBecomeActiveNotification, this);
}

void UIApplication::enterBackground() {
    assertMainQueue();
    if (state_ == UIApplicationState::Background) return;
    auto keep = shared_from_this();
    // Coming from Active, this sends the resign callbacks first; coming from Inactive, it returns
    // without effect, so they are not sent twice.
    resignActive();
    state_ = UIApplicationState::Background;
    // Set before the delegate is told, because backgroundTimeRemaining() and tasks begun inside
    // that callback count from this moment.
    backgroundSince_ = Clock::now();
    if (delegate_) delegate_->applicationDidEnterBackground(*this);
    post(UIApplicationDidEnterBackgroundNotification, this);
    // Covers tasks begun before the move to the background. Those begun during the callbacks above
    // already have a timer and are skipped.
    startExpiryTimers();
}

void UIApplication::enterForeground() {
    assertMainQueue();
    if (state_ != UIApplicationState::Background) {
        becomeActive();
        return;
    }
    auto keep = shared_from_this();
    // Tasks stay registered but lose their timers, so the next stay in the background gives them a
    // fresh allowance.
    stopExpiryTimers();
    state_ = UIApplicationState::Inactive;
    if (delegate_) delegate_->applicationWillEnterForeground(*this);
    post(UIApplicationWillEnterForegroundNotification, this);
    becomeActive();
}

void UIApplication::terminate() {
    assertMainQueue();
    auto keep = shared_from_this();
    if (delegate_) delegate_->applicationWillTerminate(*this);
    post(UIApplicationWillTerminateNotification, this);
    // Defaults left to be written in the background are written now, while
    // everything they are written with is still there.
    NSUserDefaults::waitForWritesInBackground();
    // Comes last: once the loop returns, UIApplicationMain stops the thread pools and ends.
    MainRunLoop::stop();
}

void UIApplication::simulateMemoryWarning() {
    assertMainQueue();
    if (delegate_) delegate_->applicationDidReceiveMemoryWarning(*this);
    post(UIApplicationDidReceiveMemoryWarningNotification, this);
}

// MARK: events

void UIApplication::sendEvent(const UIEvent& event) {
    assertMainQueue();
    if (isIgnoringInteractionEvents()) return;
    std::shared_ptr<UIWindow> window;
    // The first touch decides the window for the whole event. An event without touches, or whose
    // first touch has no window, goes to the key window, and is dropped if there is none.
    if (!event.allTouches().empty()) window = event.allTouches().front()->window();
    if (!window) window = keyWindow();
    if (window) window->sendEvent(event);
}

// MARK: background tasks

UIBackgroundTaskIdentifier UIApplication::beginBackgroundTaskWithExpirationHandler(std::function<void()> handler) {
    assertMainQueue();
    // Counting starts at 1, which keeps 0 free for UIBackgroundTaskInvalid.
    const auto id = nextTask_++;
    tasks_[id] = BackgroundTask{std::move(handler), nullptr};
    // A task begun in the background gets the time that is left, not a full allowance: begun 50 s
    // in, it has 130 s.
    if (state_ == UIApplicationState::Background) startExpiryTimers();
    return id;
}

void UIApplication::endBackgroundTask(UIBackgroundTaskIdentifier identifier) {
    assertMainQueue();
    auto it = tasks_.find(identifier);
    if (it == tasks_.end()) {
        // Ending UIBackgroundTaskInvalid is accepted silently, so callers need not check their
        // identifier first.
        if (identifier != UIBackgroundTaskInvalid) DDLogWarn("Ending an unknown background task {}", identifier);
        return;
    }
    if (it->second.timer) it->second.timer->invalidate();
    tasks_.erase(it);
}

double UIApplication::backgroundTimeRemaining() const {
    assertMainQueue();
    // Inactive counts as foreground here, so there is no limit in that state either.
    if (state_ != UIApplicationState::Background) return std::numeric_limits<double>::max();
    // Clamped at zero: 200 s after entering the background the difference is -20, and the answer
    // is 0.
    return std::max(0.0, kBackgroundTimeAllowed - (Clock::now() - backgroundSince_));
}

std::vector<UIBackgroundTaskIdentifier> UIApplication::runningBackgroundTasks() const {
    assertMainQueue();
    std::vector<UIBackgroundTaskIdentifier> ids;
    for (const auto& entry : tasks_) ids.push_back(entry.first);
    return ids;
}

void UIApplication::startExpiryTimers() {
    // The timers hold a weak reference, so a pending one does not keep the application alive.
    std::weak_ptr<UIApplication> weak = std::static_pointer_cast<UIApplication>(shared_from_this());
    for (auto& [id, task] : tasks_) {
        // A timer that has fired also stays in its task, so the expiration handler is not
        // scheduled again until stopExpiryTimers clears the pointer.
        if (task.timer) continue;
        const UIBackgroundTaskIdentifier taskId = id;
        task.timer = NSTimer::scheduledTimerWithTimeInterval(backgroundTimeRemaining(), false, [weak, taskId](NSTimer&) {
            auto self = weak.lock();
            if (!self) return;
            auto it = self->tasks_.find(taskId);
            if (it == self->tasks_.end()) return;
            // Copied because the handler is expected to call endBackgroundTask, which erases the
            // map entry and would destroy the function while it runs.
            auto handler = it->second.expiration;
            if (handler) handler();
            // Looked up afresh, since the handler may have erased the entry. A task still present
            // is reported and stays registered.
            if (self->tasks_.count(taskId)) {
                DDLogWarn("Background task {} was not ended by its expiration handler", taskId);
            }
        });
    }
}

void UIApplication::stopExpiryTimers() {
    for (auto& entry : tasks_) {
        if (entry.second.timer) entry.second.timer->invalidate();
        // Clearing the pointer matters as much as invalidating: startExpiryTimers skips tasks that
        // have one, so they would get no timer next time.
        entry.second.timer.reset();
    }
}

// MARK: URLs

bool UIApplication::canOpenURL(const std::string& url) const {
    assertMainQueue();
    const auto it = schemes_.find(schemeOf(url));
    // A scheme that is unknown and one switched off with setCanOpenURLScheme are both refused.
    return it != schemes_.end() && it->second;
}

void UIApplication::setCanOpenURLScheme(const std::string& scheme, bool canOpen) {
    assertMainQueue();
    std::string lower = scheme;
    // Stored in lower case to match what schemeOf looks up, so registering "TEL" also covers
    // "tel:123".
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    schemes_[lower] = canOpen;
}

bool UIApplication::openURL(const std::string& url) {
    assertMainQueue();
    if (!canOpenURL(url)) return false;
    // Accepted URLs are recorded with their original spelling; refused ones leave no trace.
    openedURLs_.push_back(url);
    return true;
}

bool UIApplication::handleOpenURL(const std::string& url, const std::string& sourceApplication, const Value& annotation) {
    assertMainQueue();
    if (!delegate_) return false;
    return delegate_->applicationOpenURLSourceApplicationAnnotation(*this, url, sourceApplication, annotation);
}

// MARK: remote notifications

void UIApplication::registerForRemoteNotifications() {
    assertMainQueue();
    registeredForRemote_ = true;
    std::weak_ptr<UIApplication> weak = std::static_pointer_cast<UIApplication>(shared_from_this());
    // The answer arrives in a later turn of the main queue, after this method has returned. The
    // delegate is read at that time, so one set in between still receives the token.
    DispatchQueue::main()->async([weak] {
        auto self = weak.lock();
        if (!self || !self->delegate_) return;
        // The token of this simulated device: 32 bytes, the same on every launch.
        Bytes token(32);
        // The bytes begin A5, A2, AB. The largest product, 31 * 7 = 217, still fits in a byte.
        for (size_t i = 0; i < token.size(); ++i) token[i] = static_cast<uint8_t>(0xA5 ^ (i * 7));
        self->delegate_->applicationDidRegisterForRemoteNotificationsWithDeviceToken(*self, token);
    });
}

void UIApplication::registerUserNotificationSettings(UIUserNotificationType types) { notificationTypes_ = types; }

void UIApplication::receiveRemoteNotification(const Value& payload) {
    assertMainQueue();
    if (delegate_) delegate_->applicationDidReceiveRemoteNotification(*this, payload);
}

// MARK: status bar and windows

void UIApplication::setStatusBarStyle(UIStatusBarStyle style, bool) { statusBarStyle_ = style; }

void UIApplication::setStatusBarHidden(bool hidden, UIStatusBarAnimation) { statusBarHidden_ = hidden; }

std::shared_ptr<UIView> UIApplication::statusBarView() {
    if (!statusBarView_) statusBarView_ = UIStatusBar::make();
    return statusBarView_;
}

void UIApplication::setStatusBarOrientation(UIInterfaceOrientation orientation) {
    assertMainQueue();
    if (orientation == orientation_) return;
    orientation_ = orientation;
    const CGRect bounds = UIScreen::mainScreen()->bounds();
    // One coordinator is shared by the root controllers of all windows in this turn.
    auto coordinator = std::make_shared<UIViewControllerTransitionCoordinator>();
    for (const auto& w : windows_) {
        // The controller hears of the new size while its window still has the old frame.
        if (auto root = w->rootViewController()) root->viewWillTransitionToSize(bounds.size, coordinator);
        w->setFrame(bounds);
        // The root is fetched again because the callback above may have replaced it. Testing
        // isViewLoaded() first keeps the turn from loading a view that was not needed yet.
        if (auto root = w->rootViewController(); root && root->isViewLoaded()) root->view()->setFrame(w->bounds());
        w->layoutIfNeeded();
    }
}

void UIApplication::windowVisibilityChanged(const std::shared_ptr<UIWindow>& window, bool visible) {
    assertMainQueue();
    // Showing a window that is already listed changes nothing, so the list holds no duplicates and
    // keeps the order in which windows were shown.
    auto it = std::find(windows_.begin(), windows_.end(), window);
    if (visible && it == windows_.end()) windows_.push_back(window);
    if (!visible && it != windows_.end()) {
        windows_.erase(it);
        // A hidden window must not stay key, or sendEvent would go on using it as its fallback.
        if (keyWindow_.lock() == window) keyWindow_.reset();
    }
}

void UIApplication::setKeyWindow(const std::shared_ptr<UIWindow>& window) { keyWindow_ = window; }

void UIApplication::setPreferredContentSizeCategory(const std::string& category) {
    assertMainQueue();
    // Setting the current category again posts nothing.
    if (category == contentSizeCategory_) return;
    contentSizeCategory_ = category;
    // Fonts of text styles follow the shared application's category.
    if (shared().existing().get() == this) UIFont::setPreferredContentSizeCategory(category);
    // Posted after UIFont was updated, so observers of the shared application that rebuild their
    // fonts get the new sizes.
    post(UIContentSizeCategoryDidChangeNotification, this);
}

}  // namespace platform
