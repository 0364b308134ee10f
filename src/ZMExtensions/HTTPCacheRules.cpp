#include "ZMExtensions/HTTPCacheRules.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "platform/net/CurlLibrary.h"

namespace zm {

namespace {

std::string lower(std::string text) {
    // The unsigned char parameter matters: tolower is undefined for negative char values other
    // than EOF.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

std::string trim(const std::string& text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

std::optional<long long> seconds(const std::string& text) {
    const std::string t = trim(text);
    long long value = 0;
    const auto [ptr, ec] = std::from_chars(t.data(), t.data() + t.size(), value);
    // The number must use up the whole text, so "60s", an empty text, a negative or an overflowing
    // value all give nullopt.
    if (ec != std::errc() || ptr != t.data() + t.size() || value < 0) return std::nullopt;
    return value;
}

const std::string* header(const std::map<std::string, std::string>& headers, const char* name) {
    const auto it = headers.find(name);
    return it == headers.end() ? nullptr : &it->second;
}

}  // namespace

std::optional<double> parseHTTPDate(const std::string& text) {
    // Without the network library no date is read: the answer counts as undated.
    const platform::CurlLibrary* curl = platform::CurlLibrary::shared();
    if (!curl) return std::nullopt;
    const time_t t = curl->curl_getdate(text.c_str(), nullptr);
    // curl_getdate answers -1 on failure; dates before 1970 are refused along with it.
    if (t < 0) return std::nullopt;
    return static_cast<double>(t);
}

HTTPCacheRules HTTPCacheRules::fromHeaders(const std::map<std::string, std::string>& headers, double responseTime) {
    HTTPCacheRules rules;
    std::optional<long long> maxAge;
    if (const auto* cc = header(headers, "cache-control")) {
        size_t start = 0;
        const std::string value = lower(*cc);
        // The last directive sets start to size + 1, which ends the loop; an empty value gets one
        // pass that matches nothing.
        while (start <= value.size()) {
            size_t end = value.find(',', start);
            if (end == std::string::npos) end = value.size();
            const std::string directive = trim(value.substr(start, end - start));
            if (directive == "no-store") rules.noStore = true;
            else if (directive == "no-cache") rules.noCache = true;
            else if (directive.rfind("max-age=", 0) == 0) {
                std::string number = directive.substr(8);
                if (!number.empty() && number.front() == '"' && number.back() == '"' && number.size() >= 2)
                    number = number.substr(1, number.size() - 2);
                maxAge = seconds(number);
            }
            start = end + 1;
        }
    }
    if (const auto* pragma = header(headers, "pragma"); pragma && lower(trim(*pragma)) == "no-cache") {
        rules.noCache = true;
    }
    if (const auto* etag = header(headers, "etag")) rules.etag = trim(*etag);
    if (const auto* modified = header(headers, "last-modified")) rules.lastModified = trim(*modified);

    if (maxAge) {
        long long age = 0;
        if (const auto* a = header(headers, "age")) age = seconds(*a).value_or(0);
        // Received at 1000 with max-age=60 and Age 10, the response is fresh until 1050.
        rules.freshUntil = responseTime + static_cast<double>(*maxAge) - static_cast<double>(age);
    } else if (const auto* expires = header(headers, "expires")) {
        const auto expiry = parseHTTPDate(*expires);
        if (!expiry) {
            // An Expires that does not parse means "already expired".
            rules.freshUntil = responseTime;
        } else if (const auto* date = header(headers, "date"); date && parseHTTPDate(*date)) {
            // Only the server's own two times are subtracted, so its clock need not match ours:
            // Date 5000 and Expires 5300 give 300 s from responseTime.
            rules.freshUntil = responseTime + (*expiry - *parseHTTPDate(*date));
        } else {
            rules.freshUntil = *expiry;
        }
    }
    return rules;
}

bool HTTPCacheRules::isFresh(double now) const {
    if (noStore || noCache || !freshUntil) return false;
    // The deadline itself already counts as stale.
    return now < *freshUntil;
}

}  // namespace zm
