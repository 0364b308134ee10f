#pragma once

#include <functional>
#include <memory>

namespace platform {

class UIApplication;
class UIApplicationDelegate;

// The app's entry: makes the application (of the given class, by factory) and
// its delegate, queues the launch on the main queue and runs the main run loop
// on the calling thread until UIApplication::terminate (or MainRunLoop::stop).
// Answers the process's exit status.
int UIApplicationMain(int argc, char** argv, const std::function<std::shared_ptr<UIApplication>()>& application,
                      const std::function<std::shared_ptr<UIApplicationDelegate>()>& delegate);

}  // namespace platform
