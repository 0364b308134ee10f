#include "media/GoogleImageSearchEngine.h"

#include <algorithm>

#include "media/GoogleImageMetadata.h"
#include "media/WebPictureLoader.h"
#include "platform/backend/BackendCloudFunction.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/foundation/DeviceProfile.h"
#include "platform/foundation/NSLocale.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/log/DDLog.h"

namespace kestrin {

std::shared_ptr<GoogleImageSearchEngine> GoogleImageSearchEngine::sharedInstance() {
    static const auto shared = std::make_shared<GoogleImageSearchEngine>();
    return shared;
}

void GoogleImageSearchEngine::initDefaultEngine() {
    auto defaults = platform::NSUserDefaults::standardUserDefaults();
    auto engine = sharedInstance();
    engine->consumerKey = defaults->stringForKey(kConsumerKeyKey);
    engine->searchEngineId = defaults->stringForKey(kSearchEngineIdKey);
}

std::vector<std::string> GoogleImageSearchEngine::preferredLanguages() {
    std::string tag = platform::NSLocale::currentLocaleIdentifier();
    std::replace(tag.begin(), tag.end(), '_', '-');
    if (tag.empty()) return {};
    return {tag};
}

nlohmann::json GoogleImageSearchEngine::searchParameters(const std::string& text,
                                                         const std::vector<std::string>& languages) {
    return nlohmann::json{{"searchString", text},
                          {"deviceType", "iOS"},
                          {"countryCode", languages.empty() ? std::string() : languages.front()}};
}

void GoogleImageSearchEngine::findImagesWithImagesCount(const std::string& text, long imagesCount,
                                                        Completion completion) {
    platform::BackendCloudFunction::callFunctionInBackground(
        kFunctionName, searchParameters(text, preferredLanguages()),
        [imagesCount, completion = std::move(completion)](const nlohmann::json& result,
                                                          const std::optional<platform::Error>& error) {
            if (!completion) return;
            if (error) {
                DDLogInfo("Image search failed: {}", error->localizedDescription());
                completion(std::nullopt, error->code != platform::kBackendErrorConnectionFailed);
                return;
            }
            completion(GoogleImageMetadata::validRecords(result, imagesCount), true);
        });
}

void GoogleImageSearchEngine::getFirstImage(const std::string& text,
                                            std::function<void(std::shared_ptr<platform::UIImage>)> completion) {
    const double scale = platform::DeviceProfile::current().scale;
    findImagesWithImagesCount(text, 1, [scale, completion = std::move(completion)](std::optional<Records> records, bool) {
        if (!records || records->empty() || !records->front()->sourceURL) {
            if (completion) completion(nullptr);
            return;
        }
        const std::string url = *records->front()->sourceURL;
        platform::DispatchQueue::global()->async([url, scale, completion] {
            platform::Error error;
            auto image = WebPictureLoader::load(url, scale, &error);
            if (!image) DDLogInfo("First search picture not loaded: {}", error.localizedDescription());
            platform::DispatchQueue::main()->async([image, completion] {
                if (completion) completion(image);
            });
        });
    });
}

}  // namespace kestrin
