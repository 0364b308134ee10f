#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/foundation/CGGeometry.h"

namespace platform {
class UIView;
}

namespace kestrin {

// What the document page shows of a decrypted local file once its load
// finished: a PDF's first page drawn through the bounded PDF renderer; a
// plain text, or an HTML page as its text alone (no script or style runs or
// shows); any other kind its name under a document sign. Reads at most
// kMaxTextBytes of a text; a file that cannot be read shows its name.
class LocalDocumentView {
public:
    static constexpr std::size_t kMaxTextBytes = 256 * 1024;

    // A view of `size` for the file. Never null.
    static std::shared_ptr<platform::UIView> viewForFile(const std::filesystem::path& file, platform::CGSize size);
};

}  // namespace kestrin
