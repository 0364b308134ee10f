#pragma once

#include <filesystem>
#include <functional>
#include <string>

namespace kestrin {

// Moves an exported file (a decrypted copy or a card PDF in the temporary
// folder) into the Documents folder under its own name. A file of that name
// already there counts as this export only when its content is the same;
// otherwise the file takes the name "<new UUID>_<name>". Nothing is ever
// overwritten. Main thread or any one thread at a time.
class DocumentsFileExport {
public:
    enum class Result {
        // Moved into the folder.
        Moved,
        // The same content was already there under that name; nothing moved.
        AlreadyThere,
        // Not moved; `error` says why.
        Failed,
    };
    struct Outcome {
        Result result = Result::Failed;
        std::filesystem::path target;
        std::string error;
        bool exported() const { return result != Result::Failed; }
    };
    // A new unique prefix (a UUID by default).
    using PrefixMaker = std::function<std::string()>;

    static constexpr int kMaxNameAttempts = 8;

    explicit DocumentsFileExport(std::filesystem::path folder, PrefixMaker prefix = {});

    Outcome exportFile(const std::filesystem::path& file) const;

    // Whether two files hold the same bytes (read in pieces).
    static bool sameContent(const std::filesystem::path& a, const std::filesystem::path& b);

private:
    Outcome move(const std::filesystem::path& file, const std::filesystem::path& target) const;

    std::filesystem::path folder_;
    PrefixMaker prefix_;
};

}  // namespace kestrin
