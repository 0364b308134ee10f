/*
 * Turns card text into people in one pass over its logical lines. Folded lines are joined first,
 * then each line is split at its colon into a property name and a raw value, and parse acts on the
 * few names it knows. At most one card is open at a time; it reaches the result only at its END
 * line, so a card that is unclosed or over a bound is counted as skipped and never returned in
 * part.
 */
#include "platform/addressbook/VCardParser.h"

#include <algorithm>
#include <cctype>
#include <optional>

namespace platform {
namespace {

std::string upper(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return out;
}

std::string_view trimmed(std::string_view text) {
    const auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
    return text;
}

// The logical lines: a line that starts with a space or a tab continues the
// one before it (the folding of long values).
std::vector<std::string> unfoldedLines(std::string_view text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        auto end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (!line.empty() && (line.front() == ' ' || line.front() == '\t') && !lines.empty())
            lines.back().append(line.substr(1));
        else
            lines.emplace_back(line);
        start = end + 1;
    }
    return lines;
}

// "\n", "\N", "\,", "\;" and "\\" as the characters they stand for.
std::string unescaped(std::string_view value) {
    std::string out;
    out.reserve(value.size());
    for (std::size_t i = 0; i < value.size(); ++i) {
        // A lone backslash at the very end has no partner and is kept as it is.
        if (value[i] == '\\' && i + 1 < value.size()) {
            const char next = value[++i];
            out.push_back(next == 'n' || next == 'N' ? '\n' : next);
        } else {
            out.push_back(value[i]);
        }
    }
    return out;
}

struct Property {
    std::string name;  // upper case, without group and parameters
    // Points into the line given to propertyOf, so it is valid only while that line lives.
    std::string_view value;
};

std::optional<Property> propertyOf(std::string_view line) {
    const auto colon = line.find(':');
    if (colon == std::string_view::npos) return std::nullopt;
    std::string_view head = line.substr(0, colon);
    head = head.substr(0, head.find(';'));
    if (const auto dot = head.rfind('.'); dot != std::string_view::npos) head.remove_prefix(dot + 1);
    return Property{upper(trimmed(head)), line.substr(colon + 1)};
}

}  // namespace

VCardParser::Result VCardParser::parse(std::string_view text) {
    Result result;
    if (text.size() > kMaxTextBytes) text = text.substr(0, kMaxTextBytes);
    std::optional<ABRecord> open;
    bool overBound = false;
    for (const auto& line : unfoldedLines(text)) {
        const auto property = propertyOf(line);
        if (!property) continue;
        const std::string value = upper(trimmed(property->value));
        if (property->name == "BEGIN" && value == "VCARD") {
            if (open) ++result.skippedBlocks;  // an unclosed block before this one
            open = ABRecord{};
            overBound = false;
            continue;
        }
        if (!open) continue;
        if (property->name == "END" && value == "VCARD") {
            if (overBound || result.people.size() >= kMaxPeople)
                ++result.skippedBlocks;
            else
                result.people.push_back(std::move(*open));
            // Moving the record out leaves the optional engaged; without the reset the next BEGIN
            // would count this card as unclosed.
            open.reset();
            continue;
        }
        // Applies to every property inside a card, also those not read; the card stays open until
        // its END, where it is counted as skipped.
        if (property->value.size() > kMaxValueBytes) {
            overBound = true;
            continue;
        }
        if (property->name == "FN") {
            open->name = std::string(trimmed(unescaped(property->value)));
        } else if (property->name == "EMAIL") {
            auto mail = std::string(trimmed(unescaped(property->value)));
            if (mail.rfind("mailto:", 0) == 0) mail.erase(0, 7);
            if (mail.empty()) continue;
            if (open->emails.size() >= kMaxEmailsPerPerson)
                overBound = true;
            else
                open->emails.push_back(std::move(mail));
        }
    }
    if (open) ++result.skippedBlocks;
    return result;
}

}  // namespace platform
