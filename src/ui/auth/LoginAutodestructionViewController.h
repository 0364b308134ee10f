#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "platform/uikit/UIViewController.h"

namespace platform {
class UILabel;
class UIImageView;
class UIProgressView;
}  // namespace platform

namespace kestrin {

// The auto-destruction overlay. Loading its view starts the wipe of all the
// app's data (AppDataEraser) and a progress bar that fills in 5 s, one step
// every 0.01 s. Then the process ends, without a message, once the wipe has
// finished (or after kWipeWaitCap seconds more); nothing the user does stops
// it. The outcome of the wipe is logged and is the exit status. Main thread.
class LoginAutodestructionViewController : public platform::UIViewController {
public:
    static constexpr float kCountDownSeconds = 5.0f;
    static constexpr double kTickSeconds = 0.01;
    static constexpr double kWipeWaitCap = 30.0;
    // Ends the process with the wipe's result (tests put their own in place).
    using TerminationHandler = std::function<void(bool wiped)>;

    void viewDidLoad() override;

    void startCountDown();
    void timeDecrease();
    // Starts the wipe; `completion` gets its result.
    void deleteAllApplicationDataWithCompletion(std::function<void(bool)> completion);

    void setTerminationHandler(TerminationHandler handler) { terminate_ = std::move(handler); }
    float autoDestructionTime() const { return autoDestructionTime_; }
    std::shared_ptr<platform::UIProgressView> progressBar() const { return progressBar_; }
    // The wipe's result once it has finished.
    std::optional<bool> wipeResult() const { return wipeResult_; }

private:
    void finishWhenWiped(double waited);
    void end(bool wiped);

    float autoDestructionTime_ = kCountDownSeconds;
    std::optional<bool> wipeResult_;
    bool ended_ = false;
    TerminationHandler terminate_;
    std::shared_ptr<platform::UIProgressView> progressBar_;
    std::shared_ptr<platform::UIImageView> icon_;
    std::shared_ptr<platform::UILabel> maintitle_;
    std::shared_ptr<platform::UILabel> explanations_;
};

}  // namespace kestrin
