#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace platform {

// The texts that repeat across the rows of one read, each kept once: rows
// read together hold an index here instead of their own copy of a category
// name, a device identifier or an icon name. A text is shared from its
// second occurrence in a column on; the first stays in its row. A column
// whose texts turn out mostly different (identifiers) is no longer followed
// after its first kTrialTexts texts, so unique texts do not pile up here.
// Texts once added stay until the last row holding the collection goes.
// Not thread-safe: used on the thread of the read that fills it.
class SharedTexts {
public:
    // Texts longer than this stay in their rows.
    static constexpr size_t kLongestShared = 128;
    // Texts of a column looked at before deciding whether it repeats.
    static constexpr uint32_t kTrialTexts = 32;

    // The index of `text` of column `column` when the text is shared, else
    // none (the row keeps its own copy). Records a first occurrence.
    std::optional<uint32_t> share(size_t column, std::string_view text);
    // The text at `index` (an index share() answered).
    std::string_view at(uint32_t index) const { return *texts_[index]; }
    size_t size() const { return texts_.size(); }

private:
    struct Column {
        uint32_t seen = 0;      // texts looked at
        uint32_t distinct = 0;  // of which new here
        bool followed = true;
        // The text this column shared or added last (rows of one read mostly
        // repeat their neighbour's), looked at before the index.
        uint32_t last = kNone;
    };
    static constexpr uint32_t kNone = std::numeric_limits<uint32_t>::max();
    // Owned one by one: the views in `index_` stay valid as the list grows.
    std::vector<std::unique_ptr<const std::string>> texts_;
    // Text -> (index, whether a row already holds it through the index).
    std::unordered_map<std::string_view, uint32_t> index_;
    std::vector<Column> columns_;
};

}  // namespace platform
