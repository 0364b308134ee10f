#pragma once

#include <optional>
#include <string_view>

namespace kestrin {

// The kinds of document an item can have, by the numbers every path operation
// takes. The numbers, the constant names and the file names are a format: the
// store tree, backups and the synchronised copies all use them.
enum ZMFileType : int {
    FileTypeItemUnknown = 0,
    FileTypeItemInfo = 1,
    FileTypeItemIcon = 2,
    FileTypeFileDocument = 3,
    FileTypeFileDocument2 = 4,
    FileTypeDataKeys = 10,
    FileTypeThumbnailCardSpringBoard = 20,
    FileTypeThumbnailCardListMode = 21,
    FileTypeThumbnailCardTitleSpringBoard = 22,
    FileTypeItemIconCache = 25,
    FileTypePreviewFileDocument = 26,
    FileTypePreviewFileDocument2 = 27,
    FileTypeImageThumbnail = 40,
    FileTypeImageFullScreen = 41,
    FileTypeImageMaxSize = 42,
    FileTypeVideoPreview = 50,
    FileTypeItemControllerCache = 51,
};

namespace ZMFileTypes {

// The file name of the type in an item directory ("item-info.plist", "file",
// "thumnailListMode" ...); nullopt for a type that names no file
// (FileTypeItemUnknown, FileTypeDataKeys and
// every number outside the table).
std::optional<std::string_view> fileName(int type);

// The constant name of a type ("FileTypeItemInfo"); nullopt outside the table.
std::optional<std::string_view> constantName(int type);

// Whether the type's file lives in the cache tree (regenerable documents).
bool isCache(int type);

}  // namespace ZMFileTypes

}  // namespace kestrin
