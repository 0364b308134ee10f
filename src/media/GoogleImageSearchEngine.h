#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace platform {
class UIImage;
}

namespace kestrin {

class GoogleImageMetadata;

// The web image search: the text goes to the backend's cloud function
// "searchImages", whose answer is a list of result items; complete records
// are kept in the order of the answer and cut to the count asked for.
// Searches keep no state in the engine: each is independent and its
// completion runs exactly once, on the main queue.
class GoogleImageSearchEngine {
public:
    static constexpr const char* kFunctionName = "searchImages";
    // The service's own identifiers, when the device's settings hold them;
    // there are no built-in values, and no search sends them.
    static constexpr const char* kConsumerKeyKey = "ImageSearchConsumerKey";
    static constexpr const char* kSearchEngineIdKey = "ImageSearchEngineId";

    using Records = std::vector<std::shared_ptr<GoogleImageMetadata>>;
    // The records (none on error) and a flag: false only when the service
    // could not be reached (code 100).
    using Completion = std::function<void(std::optional<Records> records, bool flag)>;

    static std::shared_ptr<GoogleImageSearchEngine> sharedInstance();
    // Reads the two identifiers into the shared engine; the app's first step at launch.
    static void initDefaultEngine();

    // Searches the text; a negative count keeps every valid record.
    static void findImagesWithImagesCount(const std::string& text, long imagesCount, Completion completion);
    // The picture of the first result, fetched on a worker queue (never the
    // main thread) within WebPictureLoader's bounds; nullptr on any failure.
    // The completion runs on the main queue.
    static void getFirstImage(const std::string& text, std::function<void(std::shared_ptr<platform::UIImage>)> completion);

    // The three parameters of a search: the text unchanged, "iOS", and the
    // first preferred language ("" when there is none).
    static nlohmann::json searchParameters(const std::string& text, const std::vector<std::string>& preferredLanguages);
    // The user's preferred languages, as language tags ("pt-BR").
    static std::vector<std::string> preferredLanguages();

    std::optional<std::string> consumerKey;
    std::optional<std::string> searchEngineId;
};

}  // namespace kestrin
