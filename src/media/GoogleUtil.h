#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/foundation/Bytes.h"
#include "platform/foundation/Error.h"

namespace kestrin {

class GooglePage;

inline constexpr const char* kGoogleErrorDomain = "googleErrorDomain";
inline constexpr const char* kGoogleErrorMessageKey = "errorMessage";

// The search helpers: the first search text of an item or a category, and
// the paged search, which asks the image-search service's JSON interface for
// 8 hits a page. The service's address and key are the device's settings
// (kSearchURLKey, kServiceKeyKey), with built-in defaults; only https (or
// http to this machine) is asked. Replies are bounded by kMaxReplyBytes
// before they are parsed, and a search walks at most kMaxPages pages.
class GoogleUtil {
public:
    static constexpr const char* kSearchURLKey = "GoogleSearchURL";
    static constexpr const char* kDefaultSearchURL = "https://images.kestrin.invalid/ajax/services/search/images";
    static constexpr const char* kServiceKeyKey = "GoogleSearchServiceKey";
    static constexpr const char* kDefaultServiceKey =
        "ABQIAAAAkestrin_image_search_service_key_00000000000000000000000000000000000000000000";
    static constexpr const char* googleSize = "large";
    static constexpr int kHitsPerPage = 8;
    static constexpr std::size_t kMaxPages = 8;
    static constexpr std::size_t kMaxReplyBytes = 1024 * 1024;
    static constexpr double kTimeoutSeconds = 20.0;

    // "" for an empty title or the unnamed category's title, else "<title> icon".
    static std::string googleCriteriaWithTitle(const std::string& title);

    // ---- One page ----
    // The address of one page (the service's address with the query).
    static std::string requestURL(long index, const std::string& search, const std::string& size, bool squared,
                                  bool jpg);
    // Fetches a page, blocking (a worker only): the parsed reply, or nothing
    // with error 1 (no reply, or no JSON) or 2 (no "responseData").
    static std::optional<nlohmann::json> getGoogleResultAtIndex(long index, const std::string& search,
                                                                const std::string& size, bool squared, bool jpg,
                                                                platform::Error* error);
    static std::optional<nlohmann::json> getGoogleResultAtIndex(long index, const std::string& search,
                                                                platform::Error* error);
    // The reply of a page's bytes, as above (the parser of what the service sends).
    static std::optional<nlohmann::json> parseGoogleReply(const platform::Bytes& body, platform::Error* error);

    // Parts of a reply; null when absent.
    static const nlohmann::json* responseDataFromGoogleResult(const nlohmann::json& result);
    static const nlohmann::json* cursorDataFromGoogleResult(const nlohmann::json& result);
    static const nlohmann::json* resultDataFromGoogleResult(const nlohmann::json& result);
    static std::optional<std::string> moreResultURLFromGoogleResult(const nlohmann::json& result);
    // True when "responseData" is present and not null; else error 2.
    static bool manageGoogleErrorInResult(const nlohmann::json& result, platform::Error* error);
    static platform::Error errorNoInternet();
    static platform::Error errorNoValidAnswer();

    // ---- The walk ----
    static std::shared_ptr<GooglePage> googlePageWithIndex(long index, const std::string& searchCriteria);
    using PageBlock = std::function<void(const std::shared_ptr<GooglePage>& page, bool& stop)>;
    using Completion = std::function<void(std::optional<std::string> moreResultsURL, std::optional<platform::Error>)>;
    // Walks the pages on a worker queue: each page, once its hits are read,
    // goes to the block on the main queue, and the worker waits for the block
    // before it fetches the next one. The completion runs once on the main
    // queue, with the first reply's "moreResultsUrl" (or the error that
    // stopped the walk). Returns at once.
    static void enumeratePagesForSearch(const std::string& search, bool singlePageLoad, bool imageSquared,
                                        PageBlock block, Completion completion);
    static void enumeratePagesForSearch(const std::string& search, PageBlock block, Completion completion);
};

}  // namespace kestrin
