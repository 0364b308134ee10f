#include "shell/PageBlockLayout.h"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/UnicodeText.h"
#include "platform/graphics/CGContext.h"
#include "platform/graphics/NSRange.h"

namespace kestrin {

namespace {

using platform::NSAttributedString;

// A place in the text: its byte offset and the same place in UTF-16 units.
struct Place {
    std::size_t byte = 0;
    std::size_t unit = 0;
};

// Pieces of a text taken in order, each with the attributes of the runs it
// crosses. Pieces may overlap, but none starts before the one before it, so
// the runs are walked once from start to end (and again only where pieces
// overlap).
class TextPieces {
public:
    explicit TextPieces(const NSAttributedString& text) : all_(text.string()), runs_(text.runs()) {}

    // The place `bytes` further on from `from` (a code point boundary).
    Place advanced(Place from, std::size_t bytes) const {
        return {from.byte + bytes, from.unit + platform::utf16Length(all_.substr(from.byte, bytes))};
    }

    // The text from `from` to `to`; empty when the end does not fall between
    // two characters (a text that is not UTF-8).
    std::optional<NSAttributedString> between(Place from, Place to) {
        if (platform::utf8OffsetAdvancingUtf16(all_, from.byte, to.unit - from.unit) != to.byte) return std::nullopt;
        while (run_ < runs_.size() && runs_[run_].range.end() <= from.unit) ++run_;
        NSAttributedString piece;
        Place at = from;
        // Adds the text up to `stopUnit` with the attributes given.
        const auto take = [&](std::size_t stopUnit, const platform::NSAttributes& attributes) {
            const std::size_t stopByte = platform::utf8OffsetAdvancingUtf16(all_, at.byte, stopUnit - at.unit);
            piece.appendAttributedString(NSAttributedString(all_.substr(at.byte, stopByte - at.byte), attributes));
            at = {stopByte, stopUnit};
        };
        for (std::size_t run = run_; run < runs_.size() && runs_[run].range.location < to.unit; ++run) {
            const auto& range = runs_[run].range;
            // Text no run covers keeps the layout's own font and colour.
            if (range.location > at.unit) take(range.location, {});
            const std::size_t stop = std::min(range.end(), to.unit);
            if (stop > at.unit) take(stop, runs_[run].attributes);
        }
        if (to.unit > at.unit) take(to.unit, {});
        return piece;
    }

private:
    const std::string& all_;
    const std::vector<NSAttributedString::Run>& runs_;
    std::size_t run_ = 0;  // the first run that may reach into the next piece
};

// Whether the bytes are well-formed UTF-8 with no character that is written
// right to left, nor any mark that changes the direction: the lines of such a
// paragraph are laid out from the text of each line alone (the direction of a
// paragraph, and of the characters that take their neighbours', is found
// over the whole paragraph).
bool leftToRightText(std::string_view text) {
    for (std::size_t at = 0; at < text.size();) {
        char32_t c = 0;
        const std::size_t length = platform::unicode::sequenceLength(text, at, &c);
        if (length == 0) return false;
        at += length;
        if (c < 0x0590) continue;
        if ((c >= 0x0590 && c <= 0x08FF) || (c >= 0xFB1D && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFF) ||
            (c >= 0x10800 && c <= 0x10FFF) || (c >= 0x1E800 && c <= 0x1EFFF) || c == 0x200F ||
            (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069))
            return false;
    }
    return true;
}

// How far into a stretch of text without a space a window reaches: the text
// library measures such a stretch again from where each of its lines starts,
// so a window holds a bounded length of it (a few lines' worth).
constexpr std::size_t kUnbrokenBytes = 256;

// Where a window of the text from `from` ends: at `to`, or sooner when a
// stretch without a space comes first, kUnbrokenBytes into it (when
// `shortInStretch`). Always between two characters of a UTF-8 text, after
// `from`; `to` is within the text.
std::size_t windowEnd(std::string_view text, std::size_t from, std::size_t to, bool shortInStretch) {
    std::size_t space = from;
    std::size_t end = to;
    for (std::size_t at = from; shortInStretch && at < to; ++at) {
        if (text[at] == ' ') space = at;
        if (at - space >= kUnbrokenBytes) {
            end = at;
            break;
        }
    }
    while (end > from + 1 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    return end;
}

}  // namespace

// Cuts the text into blocks and lays each out. A block ends at the first
// paragraph break after `blockBytes` bytes when that comes within twice as
// many, the break between two blocks belonging to neither. A paragraph that
// runs on further is cut where its lines end: a window of at most
// `blockBytes` bytes of it is laid out and shows all its lines but the last
// one, which may end only because the window does; the next block starts with
// that line. A line is wrapped from its own text alone, so the lines shown are
// those of the whole paragraph (a paragraph with right-to-left text, or that
// is not UTF-8, is the exception and stays whole). Each search for a break
// stays within the block it ends, and each paragraph is checked once, so the
// cut is linear in the text. Returns false when the text cannot be cut.
bool PageBlockLayout::layOutInBlocks(const NSAttributedString& text, const platform::TextLayout::Options& options,
                                     std::size_t blockBytes) {
    const std::string_view all = text.string();
    const std::size_t size = all.size();
    blockBytes = std::max<std::size_t>(blockBytes, 1);
    TextPieces pieces(text);
    // The paragraph last looked at for line cuts: where it ends, and whether it may be cut.
    std::size_t paragraphEnd = 0;
    bool cuttable = false;
    // Lays out the text from `from` to the byte `to`, to show all its lines
    // but the last; answers where that one starts, or nothing when there is
    // one line only (and nothing was added).
    const auto layOutLines = [&](Place from, std::size_t to) -> std::optional<Place> {
        const auto window = pieces.between(from, pieces.advanced(from, to - from.byte));
        if (!window) return std::nullopt;
        auto layout = std::make_unique<platform::TextLayout>(*window, options);
        const std::vector<std::size_t> lineStarts = layout->lineStartOffsets();
        if (lineStarts.size() < 2) return std::nullopt;
        layout->showFirstLines(static_cast<long>(lineStarts.size() - 1));
        const Place next = pieces.advanced(from, lineStarts.back());
        addBlock(std::move(layout), {{from.unit, next.unit - from.unit}, to - from.byte});
        return next;
    };
    Place start;
    while (start.byte < size) {
        const std::size_t target = start.byte + blockBytes;
        // The block ends at the first paragraph break in [target, target + blockBytes].
        std::size_t end = size;
        if (target < size) {
            const std::size_t found = all.substr(target, blockBytes + 1).find('\n');
            if (found != std::string_view::npos) {
                end = target + found;
            } else if (size - start.byte > 2 * blockBytes) {
                end = std::string_view::npos;
            }
        }
        // A trailing break stays with the last block (it makes an empty last line of its own).
        if (end != std::string_view::npos && end + 1 >= size) end = size;
        if (end == std::string_view::npos) {
            // The text runs on past twice the bound: the block ends at the
            // last paragraph break before the target, or inside the paragraph.
            const std::size_t before = all.substr(start.byte + 1, blockBytes - 1).rfind('\n');
            if (before != std::string_view::npos) {
                end = start.byte + 1 + before;
            } else {
                if (start.byte >= paragraphEnd) {
                    paragraphEnd = all.find('\n', target);
                    if (paragraphEnd == std::string_view::npos || paragraphEnd + 1 >= size) paragraphEnd = size;
                    cuttable = leftToRightText(all.substr(start.byte, paragraphEnd - start.byte));
                }
                end = paragraphEnd;
                if (cuttable) {
                    // A window short in a stretch without a space, or whole
                    // when that one holds a single line.
                    const std::size_t shortEnd = windowEnd(all, start.byte, target, true);
                    const std::size_t fullEnd = windowEnd(all, start.byte, target, false);
                    std::optional<Place> next = layOutLines(start, shortEnd);
                    if (!next && shortEnd != fullEnd) next = layOutLines(start, fullEnd);
                    if (next) {
                        start = *next;
                        continue;
                    }
                    // One line holds the whole window: the paragraph is laid out whole.
                }
            }
        }
        const Place stop = pieces.advanced(start, end - start.byte);
        auto piece = pieces.between(start, stop);
        if (!piece) return false;
        addBlock(std::make_unique<platform::TextLayout>(*piece, options),
                 {{start.unit, stop.unit - start.unit}, end - start.byte});
        start = {stop.byte + 1, stop.unit + 1};
    }
    return true;
}

PageBlockLayout::PageBlockLayout(const NSAttributedString& text, const platform::TextLayout::Options& options,
                                 std::size_t blockBytes) {
    const bool split = options.width > 0 && options.numberOfLines == 0;
    if (split && layOutInBlocks(text, options, blockBytes) && !blocks_.empty()) return;
    blocks_.clear();
    width_ = 0;
    addBlock(std::make_unique<platform::TextLayout>(text, options), {{0, text.length()}, text.string().size()});
}

void PageBlockLayout::addBlock(std::unique_ptr<platform::TextLayout> layout, const Extent& extent) {
    Block block;
    const platform::CGSize size = layout->size();
    block.layout = std::move(layout);
    block.extent = extent;
    block.top = blocks_.empty() ? 0 : blocks_.back().top + blocks_.back().height;
    block.height = size.height;
    width_ = std::max(width_, size.width);
    blocks_.push_back(std::move(block));
}

std::vector<PageBlockLayout::Extent> PageBlockLayout::extents() const {
    std::vector<Extent> extents;
    for (const auto& block : blocks_) extents.push_back(block.extent);
    return extents;
}

platform::CGSize PageBlockLayout::size() const {
    return {width_, blocks_.empty() ? 0 : blocks_.back().top + blocks_.back().height};
}

void PageBlockLayout::drawInRect(platform::CGContext& context, const platform::CGRect& rect) const {
    const platform::CGRect clip = context.getClipBoundingBox();
    const double clipTop = clip.origin.y;
    const double clipBottom = clip.origin.y + clip.size.height;
    for (const auto& block : blocks_) {
        const double top = rect.origin.y + block.top;
        if (top >= clipBottom) break;
        if (top + block.height <= clipTop) continue;
        block.layout->drawInRect(context, {{rect.origin.x, top}, {rect.size.width, block.height}}, false);
    }
}

}  // namespace kestrin
