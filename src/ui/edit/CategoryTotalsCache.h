#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace kestrin {

class CategoryInteractionController;

// The item count and total byte size of categories, worked out once per
// category while its owner (the category picker) lives. The items and their
// document paths are listed on the main queue (store work stays there); the
// files are measured on a global queue; the totals come back to the main
// queue, are kept, and are announced through the ready handler. Totals are
// 64-bit. Main thread only, except the file sizer, which runs on a worker.
class CategoryTotalsCache : public std::enable_shared_from_this<CategoryTotalsCache> {
public:
    struct Totals {
        int64_t itemCount = 0;
        int64_t fileSize = 0;
        bool operator==(const Totals&) const = default;
    };
    // Measures one file or folder; called off the main queue; 0 for nothing there.
    using FileSizer = std::function<int64_t(const std::filesystem::path& path)>;
    using ReadyHandler = std::function<void(const std::string& catID, const Totals& totals)>;

    // The sizer of the file system (file_information::sizeInBytes).
    static FileSizer fileSystemSizer();

    explicit CategoryTotalsCache(FileSizer sizer = fileSystemSizer());

    // Called on the main queue as each category's totals arrive; the handler
    // is held until replaced.
    void setReadyHandler(ReadyHandler handler) { ready_ = std::move(handler); }
    // Starts the work for every category whose totals are neither known nor
    // under way. Categories without identifier are skipped.
    void request(const std::vector<std::shared_ptr<CategoryInteractionController>>& categories);
    // The totals of a category once they arrived.
    std::optional<Totals> totalsForCategory(const std::string& catID) const;
    // Nothing under way.
    bool isComplete() const { return pending_.empty(); }

private:
    void arrived(const std::string& catID, const Totals& totals);

    FileSizer sizer_;
    ReadyHandler ready_;
    std::map<std::string, Totals> known_;
    std::set<std::string> pending_;
};

}  // namespace kestrin
