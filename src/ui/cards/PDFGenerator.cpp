/*
 * Turns the vault's items into one encrypted PDF in two stages: drawClearPDF() draws the pages
 * through a cairo stream into a clear file, and PDFEncryption makes the result from it.
 * launchCreatePDF() gathers its inputs on the calling thread, then runs writePDF() on a global
 * queue, going back to the main queue for each item's content and for the callbacks. The worker
 * blocks on the main queue while it waits for content, so writePDF() must not run there with that
 * provider. The passwords sit in one shared pair, wiped once writePDF() has returned.
 */
#include "ui/cards/PDFGenerator.h"

#include <cairo-pdf.h>
#include <cairo.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <chrono>
#include <future>
#include <system_error>

#include "browser/PasswordGeneratorManager.h"
#include "common/NSDate+Formatter.h"
#include "items/ContextManagement+InteractionControllers.h"
#include "items/DocumentType.h"
#include "items/FieldInteractionController.h"
#include "items/ItemInterationController.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/foundation/NSBundle.h"
#include "platform/log/DDLog.h"
#include "store/ContextManagement.h"
#include "store/EncFileManagement.h"
#include "ui/cards/MemoryMappedDataConsumer.h"
#include "ui/cards/PDFEncryption.h"

namespace kestrin {

namespace {

constexpr const char* kGeneratorErrorDomain = "PDFGenerator";

// Writes through a volatile pointer, so that the compiler has to keep the stores although the
// bytes are not read again. clear() comes last because the loop needs size().
void wipe(std::string& secret) {
    volatile char* bytes = secret.data();
    for (size_t i = 0; i < secret.size(); ++i) bytes[i] = 0;
    secret.clear();
}

std::string lowercase(std::string text) {
    // tolower is undefined for negative values other than EOF, so a byte above 127 has to pass
    // through unsigned char.
    for (auto& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// A new owner-only folder for the clear copy.
std::optional<std::filesystem::path> makePrivateFolder(const std::filesystem::path& parent) {
    std::error_code ec;
    std::filesystem::create_directories(parent, ec);
    std::string pattern = (parent / "PDFExport-XXXXXX").string();
    // mkdtemp writes the chosen name over the X's in the string's own buffer, so pattern names the
    // real folder afterwards. It also fails when the parent could not be made, which is why ec is
    // not looked at.
    if (!::mkdtemp(pattern.data())) return std::nullopt;
    ::chmod(pattern.c_str(), 0700);
    return std::filesystem::path(pattern);
}

struct CairoSurfaceDeleter {
    void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
struct CairoContextDeleter {
    void operator()(cairo_t* cr) const { cairo_destroy(cr); }
};

// Draws every item into the clear file; false when a content or the sink failed.
bool drawClearPDF(size_t count, const PDFGenerator::ContentProvider& contentAt, const std::filesystem::path& file,
                  const PDFGenerator::Progress& progress) {
    // Declared before the surface so that it is destroyed after it: cairo still writes to the sink
    // while the surface is finished or destroyed.
    MemoryMappedDataConsumer sink(file);
    bool drawn = true;
    {
        std::unique_ptr<cairo_surface_t, CairoSurfaceDeleter> surface(cairo_pdf_surface_create_for_stream(
            reinterpret_cast<cairo_write_func_t>(&MemoryMappedDataConsumer::cairoWrite), &sink,
            PDFItemLayout::kLetterWidth, PDFItemLayout::kLetterHeight));
        if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) return false;
        {
            std::unique_ptr<cairo_t, CairoContextDeleter> cr(cairo_create(surface.get()));
            for (size_t index = 0; index < count && drawn; ++index) {
                std::optional<PDFItemContent> content;
                if (!contentAt(index, content)) {
                    drawn = false;
                    break;
                }
                // An empty content is no failure: the item gets no page, and progress still moves
                // on.
                if (content) {
                    PDFItemLayout::drawItem(cr.get(), *content, PDFItemLayout::kLetterWidth,
                                            PDFItemLayout::kLetterHeight);
                }
                // Checked after each item, so that a failed write stops the export there and not
                // after the last page.
                drawn = cairo_status(cr.get()) == CAIRO_STATUS_SUCCESS && !sink.failure();
                if (progress) progress(static_cast<double>(index + 1) / static_cast<double>(count));
            }
        }
        // Finishing writes what cairo still holds, including the end of the PDF, so the surface's
        // status is read again after it and the sink is closed later still. The context is already
        // gone, as its scope has ended.
        cairo_surface_finish(surface.get());
        drawn = drawn && cairo_surface_status(surface.get()) == CAIRO_STATUS_SUCCESS;
    }
    // Kept out of the && below, which would skip the call when drawn is false.
    const bool closed = sink.close();
    if (sink.failure()) DDLogError("PDF export: {}", *sink.failure());
    return drawn && closed;
}

}  // namespace

std::string PDFGenerator::fileNameForDate(const platform::Date& date) {
    return std::string(kFileBaseName) + "-" + Formatter::universalDateString(date) + ".pdf";
}

std::optional<PDFItemContent> PDFGenerator::contentOfItem(ItemInterationController& item) {
    if (item.docType() != DocumentType::kStandardCard) return std::nullopt;
    PDFItemContent content;
    content.title = item.title().value_or(std::string());
    content.image = item.thumbnailCard();
    for (const auto& field : item.FieldInteractionControllers()) {
        if (!field) continue;
        const auto value = field->value();
        if (!value || value->empty()) continue;
        const std::string name = field->name().value_or(std::string());
        // The raw name goes along with the label because PDFItemLayout tests the name to place its
        // gap. The label is looked up by the lowercased name, so "Phone" and "phone" share one
        // entry.
        content.fields.push_back({name, platform::NSLocalizedString(lowercase(name)), *value});
    }
    return content;
}

std::optional<std::filesystem::path> PDFGenerator::writePDF(size_t count, const ContentProvider& contentAt,
                                                            const std::string& userPassword,
                                                            const std::string& ownerPassword,
                                                            const std::filesystem::path& folder,
                                                            const std::string& fileName, const Progress& progress,
                                                            platform::Error* error) {
    const auto privateFolder = makePrivateFolder(folder);
    if (!privateFolder) {
        platform::fail(error, platform::Error::withDescription(kGeneratorErrorDomain, 1, "the export folder cannot be made"));
        return std::nullopt;
    }
    // A fixed name is enough here, as the folder is new for each export. The output goes one level
    // up, where remove_all below does not reach it.
    const auto clearFile = *privateFolder / "clear.pdf";
    const auto output = folder / fileName;
    bool done = drawClearPDF(count, contentAt, clearFile, progress);
    if (!done) {
        platform::fail(error, platform::Error::withDescription(kGeneratorErrorDomain, 2, "the pages could not be written"));
    } else {
        // Runs after the sink has been closed, so the clear file is complete. encryptFile() fills
        // in error itself.
        done = PDFEncryption::encryptFile(clearFile, output, userPassword, ownerPassword, error);
    }
    // The clear copy never outlives the export.
    std::error_code ec;
    std::filesystem::remove_all(*privateFolder, ec);
    if (!done) return std::nullopt;
    return output;
}

void PDFGenerator::launchCreatePDF(const std::string& userPassword, Progress progress, Completion completion) {
    auto items = std::make_shared<InteractionControllers::ItemICs>(
        InteractionControllers::getAllNonProtectedItems(*ContextManagement::sharedInstance()));
    // Copies of the queued block share this one pair through the pointer, so the wiping below
    // reaches the very strings that were used.
    auto passwords = std::make_shared<std::pair<std::string, std::string>>(userPassword,
                                                                           PasswordGeneratorManager::generatePassword());
    const auto folder = EncFileManagement::dirTemp();
    // Fixed before the work is queued, so the name carries the time the export was asked for, not
    // the time it ran.
    const std::string fileName = fileNameForDate(platform::Date::now());
    platform::DispatchQueue::global()->async([items, passwords, folder, fileName, progress, completion] {
        const auto main = platform::DispatchQueue::main();
        ContentProvider contentAt = [items, main](size_t index, std::optional<PDFItemContent>& content) {
            auto item = (*items)[index];
            // content stays empty, so drawClearPDF() passes over the item.
            if (!item) return true;
            // The item model belongs to the main queue: each content is read there.
            auto promise = std::make_shared<std::promise<std::optional<PDFItemContent>>>();
            auto future = promise->get_future();
            // The block holds the promise and the item itself, so both still exist if it runs
            // after the wait below has given up.
            main->async([promise, item] { promise->set_value(contentOfItem(*item)); });
            if (future.wait_for(std::chrono::duration<double>(kContentTimeout)) != std::future_status::ready) {
                DDLogError("PDF export: an item's content did not come");
                return false;
            }
            content = future.get();
            return true;
        };
        // Posted without waiting, so a slow progress handler does not hold up the drawing.
        Progress report = [progress, main](double value) {
            if (progress) main->async([progress, value] { progress(value); });
        };
        platform::Error error;
        auto file = writePDF(items->size(), contentAt, passwords->first, passwords->second, folder, fileName, report,
                             &error);
        // Not earlier: writePDF() takes both passwords by reference and needs them until the
        // encryption returns.
        wipe(passwords->first);
        wipe(passwords->second);
        if (!file) DDLogError("PDF export failed: {}", error.localizedDescription());
        main->async([completion, file] {
            if (completion) completion(file.has_value(), file);
        });
    });
}

}  // namespace kestrin
