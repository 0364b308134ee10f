/*
 * Renders an item to a PDF in a temporary folder of its own and returns the path. The name is
 * built from the title and last change date, made safe, then varied until no file has it, and only
 * then does CardPDFWriter draw the card picture and field texts there. The file holds readable
 * item data and is left for the caller to delete.
 */
#include "ui/cards/ItemInterationController+ExportAsPDF.h"

#include "common/NSDate+Formatter.h"
#include "items/ItemInterationController.h"
#include "items/TextFormat.h"
#include "platform/dispatch/MainQueueCheck.h"
#include "platform/foundation/DeviceFolder.h"
#include "store/EncFileManagement.h"
#include "ui/cards/CardPDFWriter.h"
#include "ui/cards/ItemInterationController+CardImage.h"
#include "ui/cards/ItemInterationController+ShareText.h"

namespace kestrin::ExportAsPDF {

namespace {

// Copies past this many of the same name are refused rather than searched for.
constexpr int kMaximumCopies = 1000;

// The text cut to at most `bytes` bytes without splitting a character.
std::string cutToBytes(const std::string& text, size_t bytes) {
    if (text.size() <= bytes) return text;
    // text[end] is the first byte dropped. While it is a UTF-8 continuation byte the cut would
    // split a character, so it moves back: "aé" cut to 2 bytes gives "a".
    size_t end = bytes;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    return text.substr(0, end);
}

}  // namespace

std::string pdfFileName(const std::string& title, const std::string& universalDate) {
    const std::string tail = "-" + universalDate + ".pdf";
    // The comparison keeps the unsigned subtraction from wrapping. A 19-byte date makes a 24-byte
    // tail, leaving 176 bytes for the title. The replacements below swap one byte for one, so the
    // limit still holds.
    const size_t room = kMaximumNameBytes > tail.size() ? kMaximumNameBytes - tail.size() : 0;
    std::string name = cutToBytes(title, room) + tail;
    name = TextFormat::replaceAll(name, "/", "-");
    return TextFormat::replaceAll(name, ":", "-");
}

std::optional<std::filesystem::path> exportAsPDF(ItemInterationController& item, platform::Error* error) {
    platform::assertMainQueue();
    const auto folder = platform::DeviceFolder::tmp() / kCardExportFolder /
                        EncFileManagement::safePathComponent(item.itemID().value_or(""));
    // Without a change date the current time is used, so later exports of the same item get
    // different names.
    const auto changed = item.lastModifDate().value_or(platform::Date::now());
    std::string name = EncFileManagement::safePathComponent(
        pdfFileName(item.title().value_or(""), Formatter::universalDateString(changed)));
    auto path = folder / name;
    for (int copies = 0; std::filesystem::exists(path); ++copies) {
        if (copies >= kMaximumCopies) {
            platform::fail(error, platform::Error::withDescription("ExportAsPDF", 1, "too many copies of this PDF"));
            return std::nullopt;
        }
        // Drops the four bytes of ".pdf", so the name must still end in it. Suffixes pile up:
        // "a.pdf", "a(1).pdf", "a(1)(1).pdf".
        name = name.substr(0, name.size() - 4) + "(1).pdf";
        path = folder / name;
    }
    // The field texts arrive with masked values already replaced by bullets, so the writer does
    // not receive them in clear.
    if (!CardPDFWriter::writeCardPDF(path, CardImage::cardPictureForSharing(item), item.title().value_or(""),
                                     ShareText::filledFieldTexts(item), error))
        return std::nullopt;
    return path;
}

}  // namespace kestrin::ExportAsPDF
