#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Error.h"

namespace platform {
class UIAlertController;
class UIProgressView;
class UIViewController;
}  // namespace platform

namespace kestrin {

class ItemInterationController;

// What one export to the photo library did: every item handed in is counted
// once, as exported, skipped (neither a picture nor a video) or failed; the
// first error met, if any.
struct ExportMediaReport {
    std::size_t total = 0;
    std::size_t exported = 0;
    std::size_t skipped = 0;
    std::size_t failed = 0;
    std::optional<platform::Error> firstError;
    bool cancelled = false;
    bool denied = false;
};

// Copies the pictures and videos of chosen items into the photo library, one
// item after the other (each decrypted just before it is added), under a
// progress alert ("exporting (d/t)") with a Cancel button. Other items are
// passed over but counted. Denied access stops the export before it starts
// with a message; skipped and failed items are reported at the end. The
// completion runs once in every case (after the report is closed, at once on
// Cancel) with what was done. One shared runner, one export at a time. Main
// thread only.
class ExportMediaManager : public std::enable_shared_from_this<ExportMediaManager> {
public:
    using Items = std::vector<std::shared_ptr<ItemInterationController>>;
    using Completion = std::function<void(const ExportMediaReport&)>;

    static constexpr double kPauseBetweenItems = 0.1;
    static constexpr long kErrorBusy = 10;
    static constexpr long kErrorNoScreen = 11;
    static constexpr const char* kErrorDomain = "ExportMedia";

    static std::shared_ptr<ExportMediaManager> sharedInstance();

    // The screen the caller presents (the share sheet's activity screen); the
    // export starts when it first appears. An export already running answers
    // null and completes the new request with kErrorBusy.
    static std::shared_ptr<platform::UIViewController> exportItemICs(const Items& items, Completion completion);
    // Starts at once over the controller.
    static void exportItemICs(const Items& items, const std::shared_ptr<platform::UIViewController>& fromController,
                              Completion completion);

    // Shows the progress alert and, once it is on screen, walks the items;
    // the end runs the continuation.
    void startItemsExport(std::function<void()> continuation);
    // Empties the items, dismisses the alert and the export screen, then runs
    // the continuation (when given).
    void processEndOfItemsExport(std::function<void()> continuation);

    // "exporting (d/t)": the localised "exporting..." without its dots, then the count.
    static std::string progressMessageFor(const std::string& localizedExporting, std::size_t done, std::size_t total);
    std::string progressMessage() const;

    // Cancel of the progress alert: the walk stops after the item under way.
    void cancel();

    // ---- State (tests) ----
    bool isExporting() const { return exporting_; }
    const std::shared_ptr<platform::UIAlertController>& alertController() const { return alertController_; }
    const std::shared_ptr<platform::UIProgressView>& progressView() const { return progressView_; }
    const std::shared_ptr<platform::UIViewController>& privateController() const { return privateController_; }
    std::size_t itemsLeft() const { return itemICsToExport_.size(); }
    const ExportMediaReport& report() const { return report_; }

private:
    bool begin(const Items& items, Completion completion);
    std::shared_ptr<platform::UIViewController> presenter() const;
    void updateProgress();
    void walk(std::function<void()> end);
    void itemDone(std::function<void()> end);
    void walkEnded(std::function<void()> continuation);
    void dismissAlert(std::function<void()> then);
    void reportThen(std::function<void()> then);
    void reportDenied();
    void complete();

    Items itemICsToExport_;
    std::size_t totalItemsCount_ = 0;
    std::weak_ptr<platform::UIViewController> fromController_;
    std::shared_ptr<platform::UIViewController> privateController_;
    Completion callback_;
    std::shared_ptr<platform::UIAlertController> alertController_;
    std::shared_ptr<platform::UIProgressView> progressView_;
    bool stopImporting_ = false;
    bool exporting_ = false;
    // Each run walks on its own; a late step of an earlier run is dropped.
    uint64_t run_ = 0;
    ExportMediaReport report_;
};

}  // namespace kestrin
