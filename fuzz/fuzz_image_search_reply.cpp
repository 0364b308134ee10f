// Replies of the web image search: the backend's answer to "searchImages"
// turned into picture records, and a page of the paged search turned into hits.
#include <cstddef>
#include <cstdint>
#include <string>

#include "media/GoogleImageMetadata.h"
#include "media/GooglePage.h"
#include "media/GoogleThumbnail.h"
#include "media/GoogleUtil.h"
#include "media/WebAddress.h"
#include "platform/backend/BackendCloudFunction.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string body(reinterpret_cast<const char*>(data), size);
    nlohmann::json result;
    platform::Error error;
    if (platform::BackendCloudFunction::parseAnswer(body, 200, &result, &error)) {
        // Every record kept is complete and names web addresses only.
        for (const auto& record : kestrin::GoogleImageMetadata::validRecords(result, -1)) {
            if (!record->isValid() || !kestrin::WebAddress::isWeb(*record->sourceURL) ||
                !kestrin::WebAddress::isWeb(*record->thumbURL) || record->width < 1 || record->height < 1)
                __builtin_trap();
        }
        if (kestrin::GoogleImageMetadata::validRecords(result, 2).size() > 2) __builtin_trap();
    } else if (error.domain != platform::BackendErrorDomain) {
        __builtin_trap();
    }

    const auto reply = kestrin::GoogleUtil::parseGoogleReply(platform::Bytes(data, data + size), &error);
    if (!reply) {
        if (error.domain != kestrin::kGoogleErrorDomain || (error.code != 1 && error.code != 2)) __builtin_trap();
        return 0;
    }
    const auto hits = kestrin::GooglePage::googlesImagesFromResult(*reply);
    if (hits.size() > kestrin::GooglePage::kMaxHitsPerPage) __builtin_trap();
    for (const auto& hit : hits) (void)hit->description();
    (void)kestrin::GoogleUtil::moreResultURLFromGoogleResult(*reply);
    return 0;
}
