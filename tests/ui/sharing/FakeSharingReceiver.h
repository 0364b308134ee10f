#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "sharing/SharingReceiver.h"

namespace kestrin::test {

// A pending share whose check waits for the test to answer it, and whose
// import and move only record what they were asked.
class FakeSharingReceiver : public SharingReceiver {
public:
    bool pending = true;
    std::optional<std::string> pin;
    std::vector<std::function<void(ShareCheck)>> checks;
    std::vector<std::string> importedKeys;
    std::vector<std::shared_ptr<CategoryInteractionController>> movedInto;
    int clears = 0;
    std::optional<int> keysLeft;

    bool hasPendingShare() const override { return pending; }
    const std::optional<std::string>& itemSharedPIN() const override { return pin; }
    void clearPendingShare() override {
        ++clears;
        pending = false;
        pin.reset();
    }
    void checkPendingShare(std::function<void(ShareCheck)> completion) override { checks.push_back(std::move(completion)); }
    void importItemWithPassword(const std::string& accessKey, std::function<void(double)> progress) override {
        importedKeys.push_back(accessKey);
        if (progress) progress(0.5);
    }
    std::optional<int> wrongKeysLeft() const override { return keysLeft; }
    void importInCategory(const std::shared_ptr<CategoryInteractionController>& category) override {
        movedInto.push_back(category);
    }

    // Answers the oldest check still waiting.
    void answer(ShareCheck check) {
        if (checks.empty()) return;
        auto completion = std::move(checks.front());
        checks.erase(checks.begin());
        completion(check);
    }
};

}  // namespace kestrin::test
