// EncFileManagement: automatic media names, MIME types and the export names of items.
#include <algorithm>
#include <array>
#include <cctype>
#include <string_view>

#include "platform/foundation/NSUserDefaults.h"
#include "store/EncFileManagement.h"
#include "store/ITEM.h"

namespace kestrin {

namespace fs = std::filesystem;

namespace {

// Produces numbered names for new pictures and videos, finds MIME types by file extension, and
// builds export names from an item's decrypted fields. The numbers live in the user defaults under
// one key for pictures and one for videos, so the two series count separately. The new number is
// stored before the name is returned, and is therefore used up even if the caller drops the name.
// A stored 4 gives IMG_5.jpg, and with no stored number the series starts at 1.
std::string nextCountedName(const char* key, const char* prefix, const char* extension) {
    auto defaults = platform::NSUserDefaults::standardUserDefaults();
    int64_t n = defaults->objectForKey(key).integerOr(0) + 1;
    defaults->setObject(platform::Value(static_cast<long long>(n)), key);
    return std::string(prefix) + std::to_string(n) + extension;
}

// The extension is held without its dot and compared exactly. The array size must match the number
// of rows: a spare empty row would match files without an extension and give them an empty type.
struct MimeEntry {
    std::string_view extension;
    std::string_view type;
};

// The MIME types of the documents items hold, by lower-case extension.
constexpr std::array<MimeEntry, 52> kMimeTable{{
    {"3gp", "video/3gpp"},
    {"aac", "audio/aac"},
    {"aif", "audio/x-aiff"},
    {"aiff", "audio/x-aiff"},
    {"avi", "video/x-msvideo"},
    {"bmp", "image/bmp"},
    {"caf", "audio/x-caf"},
    {"css", "text/css"},
    {"csv", "text/csv"},
    {"doc", "application/msword"},
    {"docx", "application/vnd.openxmlformats-officedocument.wordprocessingml.document"},
    {"epub", "application/epub+zip"},
    {"gif", "image/gif"},
    {"gz", "application/gzip"},
    {"heic", "image/heic"},
    {"htm", "text/html"},
    {"html", "text/html"},
    {"ico", "image/vnd.microsoft.icon"},
    {"ics", "text/calendar"},
    {"jpeg", "image/jpeg"},
    {"jpg", "image/jpeg"},
    {"js", "text/javascript"},
    {"json", "application/json"},
    {"key", "application/x-iwork-keynote-sffkey"},
    {"m4a", "audio/mp4"},
    {"m4v", "video/x-m4v"},
    {"md", "text/markdown"},
    {"mov", "video/quicktime"},
    {"mp3", "audio/mpeg"},
    {"mp4", "video/mp4"},
    {"mpeg", "video/mpeg"},
    {"mpg", "video/mpeg"},
    {"numbers", "application/x-iwork-numbers-sffnumbers"},
    {"odt", "application/vnd.oasis.opendocument.text"},
    {"pages", "application/x-iwork-pages-sffpages"},
    {"pdf", "application/pdf"},
    {"plist", "application/x-plist"},
    {"png", "image/png"},
    {"ppt", "application/vnd.ms-powerpoint"},
    {"pptx", "application/vnd.openxmlformats-officedocument.presentationml.presentation"},
    {"rtf", "text/rtf"},
    {"svg", "image/svg+xml"},
    {"tar", "application/x-tar"},
    {"tif", "image/tiff"},
    {"tiff", "image/tiff"},
    {"txt", "text/plain"},
    {"vcf", "text/vcard"},
    {"wav", "audio/wav"},
    {"webp", "image/webp"},
    {"xls", "application/vnd.ms-excel"},
    {"xlsx", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"},
    {"zip", "application/zip"},
}};

}  // namespace

std::string EncFileManagement::automaticFileNameForImage() { return nextCountedName(kImageCountKey, "IMG_", ".jpg"); }

std::string EncFileManagement::automaticFileNameForVideo() { return nextCountedName(kVideoCountKey, "VID_", ".mov"); }

// Judges by the name alone and does not open the file. Scan.PDF is reduced to pdf and gives
// application/pdf; for a name with several dots only the last extension counts.
std::string EncFileManagement::mimeTypeForFileAtPath(const fs::path& path) {
    std::string extension = path.extension().string();
    if (!extension.empty()) extension.erase(0, 1);
    // Taking the character as unsigned matters because std::tolower is undefined for negative
    // values, which bytes outside ASCII can be.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (const MimeEntry& entry : kMimeTable)
        if (entry.extension == extension) return std::string(entry.type);
    // Reached by unlisted extensions and by names that have none.
    return "application/octet-stream";
}

// A field that cannot be decrypted counts as empty. An item titled Lease with no file name becomes
// Lease.png, with scan.jpg or image.jpg it becomes Lease.jpg, and any other stored file name is
// used unchanged. The chosen name then passes through availableNameWithText.
std::string EncFileManagement::fileNameForItem(const ITEM& item) {
    const auto device = item.ENCRYPT_DEVICE();
    const std::string fileName = decryptDataWithDeviceRef(item.ENC_FILE_NAME(), device).value_or(std::string());
    std::string title = decryptDataWithDeviceRef(item.ENC_ITEM_NAME(), device).value_or(std::string());
    // Keeps the names built from the title from starting with a bare extension.
    if (title.empty()) title = "document";
    std::string name;
    if (fileName.empty()) {
        name = title + ".png";
    } else if (fileName == "scan.jpg" || fileName == "image.jpg") {
        std::string extension = fs::path(fileName).extension().string();
        name = title + (extension.empty() ? "." : extension);
    } else {
        name = fileName;
    }
    return availableNameWithText(name, 0);
}

}  // namespace kestrin
