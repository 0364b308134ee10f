/*
 * Stands in for the four services a SharingItems is built with, so that a test can run a send or
 * an import and decide how each step ends. Public fields are switches to set before a call or
 * records to read after it. The package and mover fakes copy their outcome switches when called
 * and complete later from the main queue, so a test has to let that queue run before it looks at a
 * result.
 */
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/dispatch/DispatchQueue.h"
#include "platform/foundation/NSFileManager.h"
#include "sharing/SharingAlertPresenter.h"
#include "sharing/SharingImportMover.h"
#include "sharing/SharingPackageBuilder.h"
#include "sharing/SharingSendDetails.h"

namespace kestrin::test {

// A package that is the access key, the salt and the payload: it opens only
// with the key and salt it was made with. Progress and completions come on
// the main queue, as the real package's do.
class FakeSharingPackages : public SharingPackageBuilder {
public:
    explicit FakeSharingPackages(std::filesystem::path folder) : folder_(std::move(folder)) {}

    bool failBuild = false;
    // The size the built package is made to (sparse), when set.
    std::optional<uintmax_t> packageSize;
    // The refusal a restore answers, when set.
    std::optional<std::string> refusal;
    int restores = 0;
    std::string restoredPayload;

    void prepareSharingForItems(const Items&, const std::string& salt, const std::string& userPassword, Cancel,
                                Progress progress, BuildCompletion completion) override {
        // The switches are copied now because the block runs later: a test that changes them after
        // the call affects the next build, not this one.
        const bool fail = failBuild;
        const auto size = packageSize;
        const auto path = folder_ / "items.vqis";
        // Key "123456" and salt "S" give a file starting "123456|S|ppp", the form the restore
        // below looks for.
        const std::string text = userPassword + "|" + salt + "|" + payload;
        platform::DispatchQueue::main()->async([=] {
            progress(0.25);
            progress(1.0);
            // A failed build writes no file, yet its progress has already reached 1.0 and the
            // completion still gets the path.
            bool written = !fail && platform::NSFileManager::writeAtomically(path, platform::Bytes(text.begin(), text.end()));
            if (written && size) {
                // The file is stretched after it is written, so its size grows without content; a
                // resize that fails counts as a failed build.
                std::error_code ec;
                std::filesystem::resize_file(path, *size, ec);
                written = !ec;
            }
            completion(written, path);
        });
    }
    void restoreSharingFromData(const platform::Bytes& data, const std::string& salt, const std::string& userPassword,
                                Cancel, Progress progress, RestoreCompletion completion) override {
        const std::string text(data.begin(), data.end());
        const std::string prefix = userPassword + "|" + salt + "|";
        ++restores;
        // The block writes to this object, so the fake has to outlive the queue's work. The
        // refusal is copied here, at the call.
        platform::DispatchQueue::main()->async([this, text, prefix, progress, completion, refused = refusal] {
            progress(0.5);
            // A refusal comes before the key is compared. Both it and a wrong key answer false,
            // and only the text tells them apart.
            if (refused) return completion(false, refused);
            // Searching backwards from position 0 can match at the start alone, which makes this a
            // test for the prefix.
            const bool opens = text.rfind(prefix, 0) == 0;
            if (opens) {
                progress(1.0);
                restoredPayload = text.substr(prefix.size());
            }
            completion(opens, std::nullopt);
        });
    }

    std::string payload = std::string(200 * 1024, 'p');

private:
    std::filesystem::path folder_;
};

class FakeSendDetails : public SharingSendDetails {
public:
    std::optional<Period> period = Period{1440, "24 hours"};
    std::optional<Period> currentPeriod() override { return period; }
    std::string base64StackImageForItemICs(const std::vector<std::shared_ptr<ItemInterationController>>&) override {
        return "/9j/4AAQSkZJRg==";
    }
};

// Alerts are recorded; tapping "OK" is the test's to do.
class FakeSharingAlerts : public SharingAlertPresenter {
public:
    struct Shown {
        std::string title;
        std::string message;
        std::function<void()> closed;
    };
    std::vector<Shown> shown;
    const void* showAlert(const std::string& title, const std::string& message, const std::string&,
                          std::function<void()> closed) override {
        shown.push_back({title, message, std::move(closed)});
        return &shown.back();
    }
};

class FakeImportMover : public SharingImportMover {
public:
    bool succeed = true;
    int moves = 0;
    void moveRestoredItemsInto(const std::shared_ptr<CategoryInteractionController>&,
                               std::function<void(bool)> completion) override {
        // Counted at the call, before the completion runs, so a failed move counts too.
        ++moves;
        const bool result = succeed;
        platform::DispatchQueue::main()->async([completion, result] { completion(result); });
    }
};

}  // namespace kestrin::test
