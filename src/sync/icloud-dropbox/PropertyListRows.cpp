/*
 * Reads a property list under size, depth and type limits and turns it into display rows or XML
 * text. The file entry points first fetch bounded bytes, then parse them through dictionaryOf,
 * which insists on a dictionary root. Rows are then built by describe, which walks each top-level
 * value recursively and stops as soon as the text is full. The XML path skips describe and writes
 * the parsed value out again.
 */
#include "sync/icloud-dropbox/PropertyListRows.h"

#include <cmath>
#include <ctime>
#include <iterator>
#include <sstream>

#include "platform/foundation/ByteCodec.h"
#include "platform/foundation/PropertyList.h"
#include "store/OutsideFileBound.h"

namespace kestrin {

namespace {

// Whole numbers below 1e15 in size print as integers, so 3.0 gives "3". Others use 17 significant
// digits, enough to identify a double exactly, so 0.1 gives "0.10000000000000001". The finite
// check and the size limit also keep the cast within the range of long long.
std::string realText(double value) {
    if (std::isfinite(value) && value == std::floor(value) && std::fabs(value) < 1e15) {
        std::ostringstream out;
        out << static_cast<long long>(value);
        return out.str();
    }
    std::ostringstream out;
    out.precision(17);
    out << value;
    return out.str();
}

std::string dateText(const platform::Date& date) {
    // Floor, not truncation, keeps times before 1970 in the right second: -0.5 becomes -1, which
    // is 23:59:59 on 31 December 1969.
    const auto seconds = static_cast<std::time_t>(std::floor(date.timeIntervalSince1970()));
    std::tm parts{};
    // Fails when the year does not fit the calendar structure; "?" stands in for the date.
    if (!gmtime_r(&seconds, &parts)) return "?";
    char text[40];
    if (std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S +0000", &parts) == 0) return "?";
    return text;
}

}  // namespace

namespace {

// The file's bytes when it is a regular file within the bound.
std::optional<platform::Bytes> boundedBytes(const std::filesystem::path& file) {
    return OutsideFileBound::readData(file, nullptr, PropertyListRows::kMaxFileBytes);
}

std::optional<platform::Value> dictionaryOf(const platform::Bytes& bytes) {
    platform::PropertyList::ReadLimits limits;
    // describe recurses once per nesting level, so this limit also bounds its stack use for values
    // parsed here.
    limits.maxDepth = PropertyListRows::kMaxDepth;
    limits.plainTypesOnly = true;
    auto value = platform::PropertyList::read(bytes, limits);
    if (!value || !value->dictionary()) return std::nullopt;
    return value;
}

}  // namespace

namespace {

// Appends the value's text to `out` while it stays within the bound; NO once it is full.
bool describe(const platform::Value& value, int indent, std::string& out) {
    // Appends what still fits and returns false on overflow, which the callers pass straight up to
    // end the walk. With 65,530 bytes written and 10 more to add, 6 are appended and the limit of
    // 65,536 is reached exactly.
    const auto add = [&out](const std::string& text) {
        if (out.size() + text.size() > PropertyListRows::kMaxDescriptionBytes) {
            out.append(text, 0, PropertyListRows::kMaxDescriptionBytes - out.size());
            return false;
        }
        out += text;
        return true;
    };
    // Four spaces per level. The opening bracket gets no padding because the caller has already
    // written the padding or "key = " before it; `pad` aligns the closing bracket with that line.
    const std::string pad(static_cast<size_t>(indent) * 4, ' ');
    const std::string innerPad(static_cast<size_t>(indent + 1) * 4, ' ');
    switch (value.type()) {
        case platform::Value::Type::Null:
            return true;
        case platform::Value::Type::String:
            return add(*value.string());
        case platform::Value::Type::Integer:
            return add(std::to_string(value.integerOr()));
        case platform::Value::Type::Real:
            return add(realText(value.realOr()));
        case platform::Value::Type::Boolean:
            return add(value.boolOr() ? "1" : "0");
        case platform::Value::Type::Date:
            return add(dateText(*value.date()));
        case platform::Value::Type::Data:
            return add("<" + platform::ByteCodec::hexEncode(*value.data()) + ">");
        case platform::Value::Type::Array: {
            if (!add("(\n")) return false;
            const auto& array = *value.array();
            for (size_t at = 0; at < array.size(); ++at) {
                if (!add(innerPad) || !describe(array[at], indent + 1, out)) return false;
                // A comma follows every element but the last: [1, 2] becomes "(", "1,", "2" and
                // ")" on four lines.
                if (!add(at + 1 < array.size() ? ",\n" : "\n")) return false;
            }
            return add(pad + ")");
        }
        case platform::Value::Type::Dictionary: {
            if (!add("{\n")) return false;
            for (const auto& [key, inner] : *value.dictionary()) {
                if (!add(innerPad + key + " = ") || !describe(inner, indent + 1, out) || !add(";\n")) return false;
            }
            return add(pad + "}");
        }
    }
    return true;
}

}  // namespace

std::string PropertyListRows::descriptionOf(const platform::Value& value) {
    std::string out;
    // The dots come on top of the limit, so a cut text is three bytes longer than
    // kMaxDescriptionBytes.
    if (!describe(value, 0, out)) out += "...";
    return out;
}

std::optional<std::vector<PropertyListRows::Row>> PropertyListRows::rowsOfBytes(const platform::Bytes& bytes) {
    const auto value = dictionaryOf(bytes);
    if (!value) return std::nullopt;
    std::vector<Row> rows;
    // The size limit applies to each row separately, so one huge value does not shorten the
    // others.
    for (const auto& [key, inner] : *value->dictionary()) rows.push_back({key, descriptionOf(inner)});
    return rows;
}

std::optional<std::vector<PropertyListRows::Row>> PropertyListRows::rowsOfFile(const std::filesystem::path& file) {
    const auto bytes = boundedBytes(file);
    return bytes ? rowsOfBytes(*bytes) : std::nullopt;
}

std::optional<std::string> PropertyListRows::xmlTextOfFile(const std::filesystem::path& file) {
    const auto bytes = boundedBytes(file);
    const auto value = bytes ? dictionaryOf(*bytes) : std::nullopt;
    if (!value) return std::nullopt;
    const auto xml = platform::PropertyList::write(*value, platform::PropertyList::Format::XML);
    return std::string(xml.begin(), xml.end());
}

}  // namespace kestrin
