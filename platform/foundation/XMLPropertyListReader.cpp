#include "platform/foundation/XMLPropertyListReader.h"

#include <time.h>

#include <charconv>
#include <cstdint>
#include <cstring>
#include <string>

#include "platform/foundation/ByteCodec.h"
#include "platform/foundation/PropertyListTree.h"
#include "platform/foundation/XMLPropertyListWriter.h"

namespace platform {

namespace {

// Deeper documents are left to the library, whose reader has no such bound.
constexpr int kDeepestRead = 64;

// Dates whose seconds since 2001 fit the library's 32 bits with room to spare.
constexpr int kFirstYear = 1934;
constexpr int kLastYear = 2067;

bool isDecimalDigit(char c) { return c >= '0' && c <= '9'; }

// One pass over the document. Every reader answers false where the text
// leaves the writer's form: the caller then hands the whole document to the
// library.
class OwnFormReader {
public:
    OwnFormReader(std::string_view text, int maxDepth) : text_(text), maxDepth_(maxDepth) {}

    std::optional<Value> document() {
        if (!skip(XMLPropertyListWriter::kHeader)) return std::nullopt;
        Value root;
        if (!value(root, 0)) return std::nullopt;
        skipLayout();
        if (!skip("</plist>")) return std::nullopt;
        skipLayout();
        if (at_ != text_.size()) return std::nullopt;
        return root;
    }

private:
    bool skip(std::string_view expected) {
        if (text_.compare(at_, expected.size(), expected) != 0) return false;
        at_ += expected.size();
        return true;
    }

    void skipLayout() {
        while (at_ < text_.size() && (text_[at_] == '\n' || text_[at_] == '\t')) ++at_;
    }

    bool value(Value& out, int depth) {
        if (depth > maxDepth_ || depth > kDeepestRead) return false;
        skipLayout();
        if (skip("<dict>")) return container(out, depth, true);
        if (skip("<array>")) return container(out, depth, false);
        if (skip("<string>")) {
            std::string text;
            if (!content(text) || !skip("</string>")) return false;
            out = Value(std::move(text));
            return true;
        }
        if (skip("<data>")) return data(out);
        if (skip("<integer>")) return integer(out);
        if (skip("<real>")) return real(out);
        if (skip("<date>")) return date(out);
        if (skip("<true/>")) return (out = Value(true), true);
        if (skip("<false/>")) return (out = Value(false), true);
        if (skip("<dict/>")) return (out = Value(Value::Dictionary{}), true);
        if (skip("<array/>")) return (out = Value(Value::Array{}), true);
        return false;
    }

    // The entries of a dictionary (each value after its key) or the items of
    // an array, up to the container's end tag.
    bool container(Value& out, int depth, bool keyed) {
        Value::Dictionary entries;
        Value::Array items;
        const std::string_view end = keyed ? "</dict>" : "</array>";
        for (;;) {
            skipLayout();
            if (skip(end)) break;
            std::string key;
            if (keyed && (!skip("<key>") || !content(key) || !skip("</key>"))) return false;
            Value item;
            if (!value(item, depth + 1)) return false;
            if (!keyed) {
                items.push_back(std::move(item));
                continue;
            }
            const size_t before = entries.size();
            entries.emplace_hint(entries.end(), std::move(key), std::move(item));
            // A key given twice is the library's to settle.
            if (entries.size() == before) return false;
        }
        out = keyed ? Value(std::move(entries)) : Value(std::move(items));
        return true;
    }

    // The text up to the next tag, with the writer's entities and the two
    // quote entities replaced. Control characters other than tab and line
    // feed, other entities, a '>' and a text no value may carry are left to
    // the library.
    bool content(std::string& out) {
        const size_t end = text_.find('<', at_);
        if (end == std::string_view::npos) return false;
        const std::string_view raw = text_.substr(at_, end - at_);
        out.reserve(raw.size());
        for (size_t i = 0; i < raw.size(); ++i) {
            const char c = raw[i];
            if (c == '>' || (static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\n')) return false;
            if (c != '&') {
                out += c;
                continue;
            }
            const std::string_view rest = raw.substr(i);
            static constexpr std::pair<std::string_view, char> kEntities[] = {
                {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
            bool known = false;
            for (const auto& [entity, character] : kEntities) {
                if (rest.substr(0, entity.size()) != entity) continue;
                out += character;
                i += entity.size() - 1;
                known = true;
                break;
            }
            if (!known) return false;
        }
        if (PropertyListTree::textRefusal(out)) return false;
        at_ = end;
        return true;
    }

    // The text up to the next tag, as it lies.
    bool scalar(std::string_view& out) {
        const size_t end = text_.find('<', at_);
        if (end == std::string_view::npos) return false;
        out = text_.substr(at_, end - at_);
        at_ = end;
        return true;
    }

    // Base64 in lines, exactly as the writer cuts it: the bytes must encode
    // back to the same characters (padding and all).
    bool data(Value& out) {
        const size_t end = text_.find('<', at_);
        if (end == std::string_view::npos) return false;
        std::string characters;
        characters.reserve(end - at_);
        for (size_t i = at_; i < end; ++i)
            if (text_[i] != '\n' && text_[i] != '\t') characters += text_[i];
        auto bytes = ByteCodec::base64Decode(characters);
        if (!bytes || ByteCodec::base64Encode(*bytes) != characters) return false;
        at_ = end;
        if (!skip("</data>")) return false;
        out = Value(std::move(*bytes));
        return true;
    }

    // A decimal without a leading zero or a plus sign, short enough for 64 bits.
    bool integer(Value& out) {
        std::string_view text;
        if (!scalar(text) || !skip("</integer>")) return false;
        const std::string_view digits = text.substr(text.starts_with('-') ? 1 : 0);
        if (digits.empty() || digits.size() > 18 || (digits[0] == '0' && text.size() > 1)) return false;
        for (char c : digits)
            if (!isDecimalDigit(c)) return false;
        int64_t number = 0;
        if (std::from_chars(text.data(), text.data() + text.size(), number).ptr != text.data() + text.size())
            return false;
        out = Value(static_cast<long long>(number));
        return true;
    }

    // Digits with an optional sign, fraction and exponent: no other spelling.
    bool real(Value& out) {
        std::string_view text;
        if (!scalar(text) || !skip("</real>")) return false;
        size_t i = text.starts_with('-') ? 1 : 0;
        auto digits = [&] {
            const size_t from = i;
            while (i < text.size() && isDecimalDigit(text[i])) ++i;
            return i > from;
        };
        if (!digits()) return false;
        if (i < text.size() && text[i] == '.' && (++i, !digits())) return false;
        if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
            ++i;
            if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
            if (!digits()) return false;
        }
        if (i != text.size()) return false;
        double number = 0;
        const auto result = std::from_chars(text.data(), text.data() + text.size(), number);
        if (result.ec != std::errc() || result.ptr != text.data() + text.size()) return false;
        out = Value(number);
        return true;
    }

    // "YYYY-MM-DDTHH:MM:SSZ", a real day and time of a year near 2001.
    bool date(Value& out) {
        std::string_view text;
        if (!scalar(text) || !skip("</date>")) return false;
        static constexpr std::string_view kShape = "dddd-dd-ddTdd:dd:ddZ";
        if (text.size() != kShape.size()) return false;
        for (size_t i = 0; i < kShape.size(); ++i)
            if (kShape[i] == 'd' ? !isDecimalDigit(text[i]) : text[i] != kShape[i]) return false;
        // Where each field lies in the text, and what the C library counts from.
        static constexpr struct {
            size_t at;
            size_t length;
            int tm::*field;
            int origin;
        } kFields[] = {{0, 4, &tm::tm_year, 1900}, {5, 2, &tm::tm_mon, 1},  {8, 2, &tm::tm_mday, 0},
                       {11, 2, &tm::tm_hour, 0},   {14, 2, &tm::tm_min, 0}, {17, 2, &tm::tm_sec, 0}};
        struct tm wanted {};
        for (const auto& field : kFields) {
            int number = 0;
            std::from_chars(text.data() + field.at, text.data() + field.at + field.length, number);
            wanted.*field.field = number - field.origin;
        }
        if (wanted.tm_year + 1900 < kFirstYear || wanted.tm_year + 1900 > kLastYear) return false;
        struct tm normal = wanted;
        const time_t since1970 = timegm(&normal);
        // A day the month lacks or a leap second comes back as another time.
        if (normal.tm_year != wanted.tm_year || normal.tm_mon != wanted.tm_mon || normal.tm_mday != wanted.tm_mday ||
            normal.tm_hour != wanted.tm_hour || normal.tm_min != wanted.tm_min || normal.tm_sec != wanted.tm_sec)
            return false;
        const auto since2001 =
            static_cast<double>(static_cast<int64_t>(since1970) - static_cast<int64_t>(Date::kReferenceDateOffset));
        out = Value(Date::fromTimeIntervalSinceReferenceDate(since2001));
        return true;
    }

    std::string_view text_;
    size_t at_ = 0;
    int maxDepth_;
};

}  // namespace

std::optional<Value> XMLPropertyListReader::read(std::string_view text, int maxDepth) {
    // U+0000 anywhere is the library's to refuse, with its own message.
    if (text.empty() || std::memchr(text.data(), 0, text.size())) return std::nullopt;
    return OwnFormReader(text, maxDepth).document();
}

}  // namespace platform
