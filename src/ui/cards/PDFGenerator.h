#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/Date.h"
#include "platform/foundation/Error.h"
#include "ui/cards/PDFItemLayout.h"

namespace kestrin {

class ItemInterationController;

// The printable PDF of the vault: every standard card of the categories
// outside double protection, one item after the other (PDFItemLayout), on US
// Letter pages, encrypted with AES-256 under the user's key (an empty key
// opens it without asking) and a random owner password that is never shown
// or kept. The pages are drawn through a memory-mapped sink into a clear
// file inside an owner-only (0700) folder of the temporary folder, which is
// deleted as soon as the encrypted copy exists, or on failure. The result,
// "KestrinAllItems-<date>.pdf" in the temporary folder, is owner-only (0600).
class PDFGenerator {
public:
    static constexpr const char* kFileBaseName = "KestrinAllItems";
    static constexpr const char* kFailureMessage = "The PDF could not be created.";
    // An item's content is waited for this long before the export fails.
    static constexpr double kContentTimeout = 30;

    // Puts the index-th item's content in `content` (left empty: the item is
    // not drawn); false when it could not be read, which fails the export.
    using ContentProvider = std::function<bool(size_t index, std::optional<PDFItemContent>& content)>;
    using Progress = std::function<void(double)>;
    using Completion = std::function<void(bool success, std::optional<std::filesystem::path> file)>;

    // "KestrinAllItems-<yyyy-MM-ddTHH:mm:ss>.pdf" (local time; the colons stay).
    static std::string fileNameForDate(const platform::Date& date);
    // What the PDF shows of the item; nothing when it is not a standard card.
    // Main thread.
    static std::optional<PDFItemContent> contentOfItem(ItemInterationController& item);

    // Writes the PDF of `count` items into `folder`: `contentAt` gives each
    // item's content and `progress`
    // gets (i + 1) / count after each item. Answers the file, or nothing
    // with the error (no file and no clear copy is left). Any thread but the
    // one `contentAt` needs.
    static std::optional<std::filesystem::path> writePDF(size_t count, const ContentProvider& contentAt,
                                                         const std::string& userPassword,
                                                         const std::string& ownerPassword,
                                                         const std::filesystem::path& folder,
                                                         const std::string& fileName, const Progress& progress,
                                                         platform::Error* error);

    // The whole export, started on the main thread: the items are listed
    // here, the pages drawn on a global queue (each item's content read on
    // the main queue when its turn comes); progress and completion on the
    // main thread.
    static void launchCreatePDF(const std::string& userPassword, Progress progress, Completion completion);
};

}  // namespace kestrin
