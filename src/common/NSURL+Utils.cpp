/*
 * Reads query parameters out of a URL text by plain searching, without parsing the rest of the
 * URL. Splitting comes before decoding, and both halves of a pair must decode for it to be stored.
 */
#include "common/NSURL+Utils.h"

#include "platform/foundation/PercentCodec.h"
#include "platform/foundation/UnicodeText.h"

namespace Utils {

std::optional<std::string> percentDecoded(const std::string& text) {
    std::optional<std::string> out = platform::PercentCodec::decodeStrict(text);
    // Bytes that are not UTF-8 change in the round trip: "%FF" decodes to the byte FF, which comes
    // back as a replacement character and compares unequal.
    if (out && platform::unicode::encodeUTF8(platform::unicode::decodeUTF8(*out)) != *out) return std::nullopt;
    return out;
}

std::optional<std::map<std::string, std::string>> queryDictionary(const std::string& url) {
    // A "?" inside the fragment does not start a query.
    const size_t hash = url.find('#');
    const size_t question = url.find('?');
    // Without a "#", hash is npos, the largest value, so any "?" passes.
    if (question == std::string::npos || question > hash) return std::nullopt;
    const std::string query =
        url.substr(question + 1, hash == std::string::npos ? std::string::npos : hash - question - 1);

    std::map<std::string, std::string> parameters;
    size_t start = 0;
    // The bound includes size() so that an empty last piece ends the loop normally; having no "=",
    // it adds nothing.
    while (start <= query.size()) {
        size_t end = query.find('&', start);
        if (end == std::string::npos) end = query.size();
        const std::string pair = query.substr(start, end - start);
        const size_t equals = pair.find('=');
        if (equals != std::string::npos) {
            const std::optional<std::string> name = percentDecoded(pair.substr(0, equals));
            const std::optional<std::string> value = percentDecoded(pair.substr(equals + 1));
            if (name && value) parameters[*name] = *value;
        }
        start = end + 1;
    }
    return parameters;
}

}  // namespace Utils
