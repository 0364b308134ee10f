/*
 * Asks an image-search service for pages of hits and takes the JSON replies apart. A fetch builds
 * its address from the stored settings, blocks on the transfer, then parses and checks the reply
 * before handing it out. The lookups chain through one null-tolerant helper and return pointers
 * into the caller's reply, so they last only as long as that reply. The page walk runs on a global
 * queue and waits for the main queue after each page, so the main thread must never block on a
 * walk.
 */
#include "media/GoogleUtil.h"

#include <atomic>
#include <future>
#include <set>

#include "media/GooglePage.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/foundation/PercentCodec.h"
#include "platform/foundation/Value.h"
#include "platform/net/CurlTransfer.h"

namespace kestrin {

namespace {

// A stored value that is empty counts as unset, so clearing a setting brings the fallback back.
std::string setting(const char* key, const char* fallback) {
    auto value = platform::NSUserDefaults::standardUserDefaults()->stringForKey(key);
    return value && !value->empty() ? *value : std::string(fallback);
}

// The message goes in twice, as the description and under kGoogleErrorMessageKey, so a reader of
// either finds the same text.
platform::Error googleError(long code, const std::string& message) {
    auto error = platform::Error::withDescription(kGoogleErrorDomain, code, message);
    error.userInfo.set(kGoogleErrorMessageKey, message);
    return error;
}

// Passes a null or non-object input on as null, which lets lookups be nested without a check at
// each level. A key whose value is JSON null still gives a non-null pointer, so callers that care
// must test is_null themselves.
const nlohmann::json* member(const nlohmann::json* object, const char* key) {
    if (!object || !object->is_object()) return nullptr;
    const auto found = object->find(key);
    return found == object->end() ? nullptr : &*found;
}

}  // namespace

std::string GoogleUtil::googleCriteriaWithTitle(const std::string& title) {
    if (title.empty() || title == platform::NSLocalizedString("New Category")) return {};
    return title + " " + platform::NSLocalizedString("icon");
}

platform::Error GoogleUtil::errorNoInternet() {
    return googleError(1, platform::NSLocalizedString("No internet available"));
}

platform::Error GoogleUtil::errorNoValidAnswer() { return googleError(2, platform::NSLocalizedString("No valid request")); }

std::string GoogleUtil::requestURL(long index, const std::string& search, const std::string& size, bool squared,
                                   bool jpg) {
    static const std::set<std::string> sizes = {"icon", "small", "medium", "large", "xlarge", "xxlarge", "huge"};
    // An unknown size word falls back to "small", so "tiny" asks for small images. Only words from
    // the set reach the address, which is why this part is not percent-encoded.
    const std::string sizeWord = sizes.count(size) ? size : "small";
    // The search text and the key are encoded because a raw "&" or "#" in them would end the
    // parameter early. The index is a hit offset and not a page number: with 8 hits a page, the
    // second page starts at 8.
    return setting(kSearchURLKey, kDefaultSearchURL) + "?v=1.0&q=" + platform::PercentCodec::encode(search) +
           "&key=" + platform::PercentCodec::encode(setting(kServiceKeyKey, kDefaultServiceKey)) +
           "&as_filetype=" + (jpg ? "jpg" : "png") + "&imgsz=" + sizeWord + "&rsz=" + std::to_string(kHitsPerPage) +
           "&start=" + std::to_string(index) + (squared ? "&tbs=iar:s" : "");
}

std::optional<nlohmann::json> GoogleUtil::parseGoogleReply(const platform::Bytes& body, platform::Error* error) {
    if (body.empty() || body.size() > kMaxReplyBytes) {
        platform::fail(error, errorNoInternet());
        return std::nullopt;
    }
    // With the last argument false the parser throws nothing; malformed text comes back as a
    // discarded value, tested next.
    nlohmann::json reply = nlohmann::json::parse(body.begin(), body.end(), nullptr, false);
    if (reply.is_discarded()) {
        platform::fail(error, errorNoInternet());
        return std::nullopt;
    }
    if (!manageGoogleErrorInResult(reply, error)) return std::nullopt;
    return reply;
}

std::optional<nlohmann::json> GoogleUtil::getGoogleResultAtIndex(long index, const std::string& search,
                                                                 const std::string& size, bool squared, bool jpg,
                                                                 platform::Error* error) {
    platform::NSURLRequest request(requestURL(index, search, size, squared, jpg),
                                   platform::NSURLRequestCachePolicy::UseProtocolCachePolicy, kTimeoutSeconds);
    // The transfer gets the same bound that parseGoogleReply applies to the finished body.
    request.maxBodyBytes = kMaxReplyBytes;
    // The transfer wants a cancel flag; this one stays false for the whole call, so nothing here
    // cancels the fetch.
    const std::atomic<bool> never{false};
    platform::NSHTTPURLResponse response;
    platform::Bytes body;
    if (!platform::CurlTransfer::perform(request, never, &response, &body, nullptr)) {
        platform::fail(error, errorNoInternet());
        return std::nullopt;
    }
    return parseGoogleReply(body, error);
}

std::optional<nlohmann::json> GoogleUtil::getGoogleResultAtIndex(long index, const std::string& search,
                                                                 platform::Error* error) {
    // Asks for large, squared PNG images.
    return getGoogleResultAtIndex(index, search, googleSize, true, false, error);
}

const nlohmann::json* GoogleUtil::responseDataFromGoogleResult(const nlohmann::json& result) {
    return member(&result, "responseData");
}

const nlohmann::json* GoogleUtil::cursorDataFromGoogleResult(const nlohmann::json& result) {
    return member(responseDataFromGoogleResult(result), "cursor");
}

const nlohmann::json* GoogleUtil::resultDataFromGoogleResult(const nlohmann::json& result) {
    return member(responseDataFromGoogleResult(result), "results");
}

std::optional<std::string> GoogleUtil::moreResultURLFromGoogleResult(const nlohmann::json& result) {
    const auto* more = member(cursorDataFromGoogleResult(result), "moreResultsUrl");
    if (!more || !more->is_string()) return std::nullopt;
    return more->get<std::string>();
}

bool GoogleUtil::manageGoogleErrorInResult(const nlohmann::json& result, platform::Error* error) {
    const auto* data = responseDataFromGoogleResult(result);
    // A "responseData" that is present but null counts as a refusal by the service, the same as a
    // missing one.
    if (data && !data->is_null()) return true;
    return platform::fail(error, errorNoValidAnswer());
}

std::shared_ptr<GooglePage> GoogleUtil::googlePageWithIndex(long index, const std::string& searchCriteria) {
    auto page = std::make_shared<GooglePage>();
    page->index = index;
    page->searchCriteria = searchCriteria;
    return page;
}

void GoogleUtil::enumeratePagesForSearch(const std::string& search, bool singlePageLoad, bool imageSquared,
                                         PageBlock block, Completion completion) {
    // The worker's exits all go through this, which is what brings the completion to the main
    // queue and lets it run once. An empty completion is tolerated.
    auto finish = [completion](std::optional<std::string> more, std::optional<platform::Error> error) {
        platform::DispatchQueue::main()->async([completion, more = std::move(more), error = std::move(error)] {
            if (completion) completion(more, error);
        });
    };
    // Everything is captured by value, since the caller's references may be gone by the time the
    // worker runs.
    platform::DispatchQueue::global()->async([search, singlePageLoad, imageSquared, block, finish] {
        platform::Error error;
        auto first = getGoogleResultAtIndex(0, search, googleSize, imageSquared, false, &error);
        if (!first) return finish(std::nullopt, error);
        const auto more = moreResultURLFromGoogleResult(*first);
        // These pointers lead into the first reply, which stays alive in this block until the walk
        // ends.
        const auto* cursor = cursorDataFromGoogleResult(*first);
        const auto* pages = cursor && cursor->is_object() && cursor->contains("pages") ? &(*cursor)["pages"] : nullptr;
        std::size_t count = pages && pages->is_array() ? pages->size() : 0;
        // The reply is outside input: its page count is bounded.
        count = std::min(count, kMaxPages);
        if (singlePageLoad) count = std::min<std::size_t>(count, 1);
        for (std::size_t i = 0; i < count; ++i) {
            // The page number becomes a hit offset: pages 0, 1 and 2 start at 0, 8 and 16.
            auto page = googlePageWithIndex(long(i) * kHitsPerPage, search);
            // The first reply is already here, so page 0 is given it; later pages start without
            // one.
            if (i == 0) page->googleResult = *first;
            if (!page->downloadGoogleThumbnailWithError(&error)) return finish(std::nullopt, error);
            // A promise can only be moved, so it is shared to keep the block below copyable.
            auto stopped = std::make_shared<std::promise<bool>>();
            auto answer = stopped->get_future();
            platform::DispatchQueue::main()->async([block, page, stopped] {
                bool stop = false;
                if (block) block(page, stop);
                // Must be reached even when there is no page block, or the worker would wait
                // forever on the future.
                stopped->set_value(stop);
            });
            // A stop asked by the block is no error: the completion still gets the first reply's
            // further address. The same happens when the reply lists no pages and the block is
            // never called.
            if (answer.get()) break;
        }
        finish(more, std::nullopt);
    });
}

void GoogleUtil::enumeratePagesForSearch(const std::string& search, PageBlock block, Completion completion) {
    enumeratePagesForSearch(search, false, true, std::move(block), std::move(completion));
}

}  // namespace kestrin
