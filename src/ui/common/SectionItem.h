#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ui/common/CellItem.h"

// One section of a simple static menu: its title and its rows.
struct SectionItem {
    std::optional<std::string> title;
    std::vector<std::shared_ptr<CellItem>> content;

    static std::shared_ptr<SectionItem> sectionItem(const std::optional<std::string>& title,
                                                    std::vector<std::shared_ptr<CellItem>> content);
};
