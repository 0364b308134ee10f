#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "media/BoundedHelperProcess.h"
#include "platform/foundation/Bytes.h"
#include "platform/foundation/Error.h"
#include "platform/graphics/UIGeometry.h"

namespace platform {
class CGContext;
class UIImage;
}  // namespace platform

inline constexpr const char* PDFPageRendererErrorDomain = "PDFPageRendererErrorDomain";
enum class PDFPageRendererError {
    Unreadable = 1,
    TooLarge = 2,
    NotPDF = 3,
    NoSuchPage = 4,
    BadPage = 5,
    RenderStopped = 6,  // the helper, opening or drawing, broke its time or memory bound, crashed,
                        // answered nonsense or was not found
};

// A PDF document opened for drawing its pages, read from a file of the vault
// or of the user (outside bytes): the file, each page and each drawing are
// bounded by the limits below, and a document that breaks them or does not
// parse is refused with a logged reason, never drawn.
//
// The PDF library never reads the document in the app's process: the render
// helper program (kRenderHelperName) opens it in a process of its own,
// bounded in time and memory (see BoundedHelperProcess), both to open it
// (its page count and the sizes of its first pages, one run of the helper)
// and to draw pages (one run for all the pages a call draws). A document
// that would keep the PDF library busy or make it swell is stopped at the
// bound and is not opened, or gives no drawing, with the reason logged. The
// app checks all the helper answers (its exit, the counts and sizes, the
// length and size of every bitmap).
// Safe to use from several threads on different instances; an instance is
// used from one thread at a time.
class PDFPageRenderer {
public:
    // The largest file read.
    static constexpr std::uintmax_t kMaxFileSize = std::uintmax_t(64) * 1024 * 1024;
    // The largest side of a page, in points (200 inches, the format's own limit).
    static constexpr double kMaxPageSide = 14400;
    // The most pixels one page drawing may cover.
    static constexpr std::size_t kMaxRenderPixelCount = std::size_t(16) * 1024 * 1024;

    // The bounds of one run of the helper (an opening, or a call that draws):
    // it is killed this long after its start, or when its resident memory
    // grows past this.
    static constexpr std::chrono::milliseconds kRenderTimeLimit{5000};
    static constexpr std::size_t kRenderMemoryLimit = std::size_t(256) * 1024 * 1024;
    // The helper program, looked for beside the running program.
    static constexpr const char* kRenderHelperName = "kestrin-pdf-render";
    // An absolute path naming the helper instead (a relative one is refused).
    static constexpr const char* kRenderHelperVariable = "KESTRIN_PDF_RENDER";

    struct RenderBounds {
        BoundedHelperProcess::Limits limits{kRenderTimeLimit, kRenderMemoryLimit};
        // Absolute; empty when no helper was found (nothing is then drawn).
        std::filesystem::path helper = defaultRenderHelper();
    };
    // The helper: the one named by kRenderHelperVariable, else the one
    // beside the running program, else the one of the build; looked up once.
    static const std::filesystem::path& defaultRenderHelper();

    ~PDFPageRenderer();
    PDFPageRenderer(const PDFPageRenderer&) = delete;
    PDFPageRenderer& operator=(const PDFPageRenderer&) = delete;

    // The document in the file, opened by the helper within `bounds` (which
    // its drawings keep); nullptr with the reason (logged and in `error`)
    // for a missing, oversized, encrypted or unparsable file, or one whose
    // opening broke the bounds (RenderStopped).
    static std::unique_ptr<PDFPageRenderer> open(const std::filesystem::path& path, platform::Error* error = nullptr);
    static std::unique_ptr<PDFPageRenderer> open(const std::filesystem::path& path, const RenderBounds& bounds,
                                                 platform::Error* error = nullptr);
    // The same for bytes held in memory.
    static std::unique_ptr<PDFPageRenderer> openData(platform::Bytes data, platform::Error* error = nullptr);
    static std::unique_ptr<PDFPageRenderer> openData(platform::Bytes data, const RenderBounds& bounds,
                                                     platform::Error* error = nullptr);

    int pageCount() const;
    // The page's size in points, its rotation applied; {0, 0} for no such
    // page, or when the helper could not measure it. The sizes of the first
    // kMeasuredAtOpening pages come with the opening; a later page's size
    // costs a run of the helper, once.
    platform::CGSize pageSize(int index) const;
    static constexpr int kMeasuredAtOpening = 16;

    // The bounds of this document's drawings (those it was opened with unless set).
    const RenderBounds& renderBounds() const { return bounds_; }
    void setRenderBounds(RenderBounds bounds) { bounds_ = std::move(bounds); }

    // Draws the page (index from 0) over a white ground filling `rect` of the
    // context (y downward): scaled down to fit, never up, aspect kept, centred.
    // The page is drawn in pixels of the context's device (a vector context,
    // as for printing, gets them at up to four times its resolution, within
    // the pixel limit). Answers false with the reason for no such page, a
    // page over kMaxPageSide, a drawing over kMaxRenderPixelCount, or one
    // stopped at the render bounds (RenderStopped); nothing is then drawn.
    bool drawPage(int index, platform::CGContext& context, const platform::CGRect& rect,
                  platform::Error* error = nullptr);
    // The page drawn as by drawPage into a new image of `size` points at
    // `scale` (0: the screen's); nullptr with the reason on failure.
    std::shared_ptr<platform::UIImage> imageOfPage(int index, platform::CGSize size, double scale,
                                                   platform::Error* error = nullptr);
    // The pages drawn as by imageOfPage, by one run of the helper (and one
    // more that measures those whose size is not known yet); empty with the
    // reason when any of them fails.
    std::vector<std::shared_ptr<platform::UIImage>> imagesOfPages(const std::vector<int>& indices,
                                                                  platform::CGSize size, double scale,
                                                                  platform::Error* error = nullptr);

private:
    struct Page;
    struct Outline;
    PDFPageRenderer(platform::Bytes data, RenderBounds bounds, int pageCount);

    // The page count and the sizes of the pages at `indices`, measured by the
    // helper; nullopt with the reason when it could not.
    static std::optional<Outline> measure(const platform::Bytes& data, const std::vector<std::int32_t>& indices,
                                          const RenderBounds& bounds, platform::Error* error);
    // Measures the pages of `indices` whose size is not known yet, by one
    // run of the helper for all of them.
    void measurePages(const std::vector<int>& indices) const;
    bool checkPage(int index, platform::Error* error) const;
    bool drawPages(const std::vector<Page>& pages, platform::Error* error);

    platform::Bytes data_;
    RenderBounds bounds_;
    int pageCount_ = 0;
    // Sizes measured so far, by page index.
    mutable std::map<int, platform::CGSize> sizes_;
};
