/*
 * Answers questions about a document type number from one constant table: its file name, its
 * constant name and whether it is cached. The three lookups share find(), so a number without a
 * row gives nullopt or false rather than a failure. The returned views point at string literals
 * and stay valid for the whole run.
 */
#include "store/ZMFileType.h"

#include <array>

namespace kestrin::ZMFileTypes {

namespace {

struct Entry {
    int type;
    std::string_view constant;
    std::string_view file;  // empty: no file
    bool cache;
};

// The file names keep their historical spelling ("thumnail"): stores on disk use them.
constexpr std::array<Entry, 17> kTable{{
    {FileTypeItemUnknown, "FileTypeItemUnknown", "", false},
    {FileTypeItemInfo, "FileTypeItemInfo", "item-info.plist", false},
    {FileTypeItemIcon, "FileTypeItemIcon", "icon", false},
    {FileTypeFileDocument, "FileTypeFileDocument", "file", false},
    {FileTypeFileDocument2, "FileTypeFileDocument2", "file2", false},
    {FileTypeDataKeys, "FileTypeDataKeys", "", false},
    {FileTypeThumbnailCardSpringBoard, "FileTypeThumbnailCardSpringBoard", "thumnailSpringBoardMode", true},
    {FileTypeThumbnailCardListMode, "FileTypeThumbnailCardListMode", "thumnailListMode", true},
    {FileTypeThumbnailCardTitleSpringBoard, "FileTypeThumbnailCardTitleSpringBoard", "thumnailTitleSpringBoardMode",
     true},
    {FileTypeItemIconCache, "FileTypeItemIconCache", "iconThumbnail", true},
    {FileTypePreviewFileDocument, "FileTypePreviewFileDocument", "documentPreview", true},
    {FileTypePreviewFileDocument2, "FileTypePreviewFileDocument2", "documentPreview2", true},
    {FileTypeImageThumbnail, "FileTypeImageThumbnail", "imageThumbnailSize", true},
    {FileTypeImageFullScreen, "FileTypeImageFullScreen", "imageFullScreenSize", true},
    {FileTypeImageMaxSize, "FileTypeImageMaxSize", "imageMaxSize", true},
    {FileTypeVideoPreview, "FileTypeVideoPreview", "videoPreview", true},
    {FileTypeItemControllerCache, "FileTypeItemControllerCache", "itemControllerPreview", true},
}};

// Searches by value because the numbers have gaps and cannot index the table: FileTypeDataKeys is
// 10 but sits at position 5. Null means no row.
const Entry* find(int type) {
    for (const Entry& e : kTable)
        if (e.type == type) return &e;
    return nullptr;
}

}  // namespace

std::optional<std::string_view> fileName(int type) {
    const Entry* e = find(type);
    // Type 99 has no row and type 10 has a row with an empty file; both give nullopt, so a caller
    // never gets an empty name to append to a folder path.
    if (!e || e->file.empty()) return std::nullopt;
    return e->file;
}

std::optional<std::string_view> constantName(int type) {
    const Entry* e = find(type);
    if (!e) return std::nullopt;
    return e->constant;
}

bool isCache(int type) {
    const Entry* e = find(type);
    // False also covers numbers outside the table, so it does not prove that a type is known: 20
    // gives true, 3 and 99 give false.
    return e && e->cache;
}

}  // namespace kestrin::ZMFileTypes
