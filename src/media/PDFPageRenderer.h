#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>

#include "platform/foundation/Bytes.h"
#include "platform/foundation/Error.h"
#include "platform/graphics/UIGeometry.h"

namespace platform {
class CGContext;
class UIImage;
}  // namespace platform

inline constexpr const char* PDFPageRendererErrorDomain = "PDFPageRendererErrorDomain";
enum class PDFPageRendererError { Unreadable = 1, TooLarge = 2, NotPDF = 3, NoSuchPage = 4, BadPage = 5 };

// A PDF document opened for drawing its pages, read from a file of the vault
// or of the user (outside bytes): the file, each page and each drawing are
// bounded by the limits below, and a document that breaks them or does not
// parse is refused with a logged reason, never drawn. Documents are opened and
// drawn one at a time across threads (the PDF library keeps global state);
// an instance is used from one thread at a time.
class PDFPageRenderer {
public:
    // The largest file read.
    static constexpr std::uintmax_t kMaxFileSize = std::uintmax_t(64) * 1024 * 1024;
    // The largest side of a page, in points (200 inches, the format's own limit).
    static constexpr double kMaxPageSide = 14400;
    // The most pixels one page drawing may cover.
    static constexpr std::size_t kMaxRenderPixelCount = std::size_t(16) * 1024 * 1024;

    ~PDFPageRenderer();
    PDFPageRenderer(const PDFPageRenderer&) = delete;
    PDFPageRenderer& operator=(const PDFPageRenderer&) = delete;

    // The document in the file; nullptr with the reason (logged and in
    // `error`) for a missing, oversized, encrypted or unparsable file.
    static std::unique_ptr<PDFPageRenderer> open(const std::filesystem::path& path, platform::Error* error = nullptr);
    // The same for bytes held in memory.
    static std::unique_ptr<PDFPageRenderer> openData(platform::Bytes data, platform::Error* error = nullptr);

    int pageCount() const;
    // The page's size in points, its rotation applied; {0, 0} for no such page.
    platform::CGSize pageSize(int index) const;

    // Draws the page (index from 0) over a white ground filling `rect` of the
    // context (y downward): scaled down to fit, never up, aspect kept, centred.
    // Answers false with the reason for no such page, a page over kMaxPageSide
    // or a drawing over kMaxRenderPixelCount; nothing is then drawn.
    bool drawPage(int index, platform::CGContext& context, const platform::CGRect& rect,
                  platform::Error* error = nullptr);
    // The page drawn as by drawPage into a new image of `size` points at
    // `scale` (0: the screen's); nullptr with the reason on failure.
    std::shared_ptr<platform::UIImage> imageOfPage(int index, platform::CGSize size, double scale,
                                                   platform::Error* error = nullptr);

private:
    struct Document;
    explicit PDFPageRenderer(std::unique_ptr<Document> document);

    std::unique_ptr<Document> document_;
};
