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

// Lays a card out as a PDF document with the item layout of the vault's PDF
// (PDFItemLayout): the title, the card picture, then one "label: value"
// paragraph per line, on US Letter pages (a further page only when the texts
// do not fit on the first; a paragraph taller than a page goes on over the
// next pages). Any thread.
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

    // US Letter in points.
    static constexpr double kPageWidth = 612.0;
    static constexpr double kPageHeight = 792.0;
};

}  // namespace kestrin
