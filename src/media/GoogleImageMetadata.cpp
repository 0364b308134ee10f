#include "media/GoogleImageMetadata.h"

#include <functional>

#include "common/URLParts.h"
#include "media/WebAddress.h"

namespace kestrin {

namespace {

const nlohmann::json* entry(const nlohmann::json& object, const char* key) {
    if (!object.is_object()) return nullptr;
    const auto found = object.find(key);
    return found == object.end() ? nullptr : &*found;
}

std::optional<std::string> text(const nlohmann::json& object, const char* key) {
    const auto* value = entry(object, key);
    if (!value || !value->is_string()) return std::nullopt;
    return value->get<std::string>();
}

// An address entry: text that parses as an absolute URL.
std::optional<std::string> address(const nlohmann::json& object, const char* key) {
    auto value = text(object, key);
    if (!value || value->empty()) return std::nullopt;
    const auto parts = URLParts::parse(*value);
    if (!parts || parts->scheme.empty()) return std::nullopt;
    return value;
}

int64_t pixels(const nlohmann::json& object, const char* key) {
    const auto* value = entry(object, key);
    if (value && value->is_number_integer()) return value->get<int64_t>();
    if (value && value->is_number_unsigned()) {
        const auto number = value->get<uint64_t>();
        return number > uint64_t(INT64_MAX) ? INT64_MAX : int64_t(number);
    }
    return 0;
}

}  // namespace

GoogleImageMetadata::GoogleImageMetadata(const nlohmann::json& object) {
    // Only the presence of "link" counts; its text gives a stable number.
    if (const auto* link = entry(object, "link"))
        id = link->is_string() ? int64_t(std::hash<std::string>{}(link->get<std::string>()) >> 1) : 0;
    if (const auto* image = entry(object, "image"); image && image->is_object()) {
        detailURL = address(*image, "contextLink");
        thumbURL = address(*image, "thumbnailLink");
        thumbnailURL = text(*image, "thumbnailLink").value_or("");
        width = pixels(*image, "width");
        height = pixels(*image, "height");
    }
    sourceURL = address(object, "link");
    contentType = text(object, "mime");
}

bool GoogleImageMetadata::isValid() const {
    if (!id || !detailURL || !thumbURL || !sourceURL || !contentType) return false;
    if (width < 1 || height < 1) return false;
    return WebAddress::isWeb(*detailURL) && WebAddress::isWeb(*thumbURL) && WebAddress::isWeb(*sourceURL);
}

std::vector<std::shared_ptr<GoogleImageMetadata>> GoogleImageMetadata::validRecords(const nlohmann::json& result,
                                                                                  long count) {
    std::vector<std::shared_ptr<GoogleImageMetadata>> kept;
    if (!result.is_array()) return kept;
    for (const auto& element : result) {
        if (count >= 0 && kept.size() >= std::size_t(count)) break;
        if (!element.is_object()) continue;
        auto record = std::make_shared<GoogleImageMetadata>(element);
        if (record->isValid()) kept.push_back(std::move(record));
    }
    return kept;
}

}  // namespace kestrin
