#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/foundation/Bytes.h"
#include "platform/foundation/Error.h"

namespace platform {
class UIImage;
}

namespace kestrin {

// Lays a card out as a PDF document: the title, the card picture fitted to
// the page width, then one "label: value" paragraph per line, on A4 pages
// (a further page only when the texts do not fit on the first). Any thread.
class CardPDFWriter {
public:
    using Line = std::pair<std::string, std::string>;

    // The PDF bytes; the picture may be null (a card without picture).
    // nullopt with an error when the PDF library fails.
    static std::optional<platform::Bytes> pdfData(const std::shared_ptr<platform::UIImage>& picture,
                                                  const std::string& title, const std::vector<Line>& lines,
                                                  platform::Error* error = nullptr);
    // pdfData written atomically at the path (readable by the owner only).
    static bool writeCardPDF(const std::filesystem::path& path, const std::shared_ptr<platform::UIImage>& picture,
                             const std::string& title, const std::vector<Line>& lines,
                             platform::Error* error = nullptr);

    // A4 in points.
    static constexpr double kPageWidth = 595.0;
    static constexpr double kPageHeight = 842.0;
    static constexpr double kMargin = 48.0;
    // The picture never takes more than this height.
    static constexpr double kMaxPictureHeight = 360.0;
};

}  // namespace kestrin
