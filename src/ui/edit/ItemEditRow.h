#pragma once

#include <optional>
#include <string>

#include "platform/graphics/UIColor.h"

namespace kestrin {

// One row of the item editor's table, a plain value: what kind of row it is
// and, for a field, the value as edited. The editor keeps its own list of
// these and hands them to the item model only when the user saves.
struct ItemEditRow {
    enum class Kind { Title, Category, Field, AddField, Action, DatePicker };

    Kind kind = Kind::Field;
    // Title row: the title; field row: the value as edited ("" when none).
    std::string text;
    // Field row: the field's order in its template (1000 for "Add field").
    long tag = 0;
    // Field row: the field type name ("String", "Date", ...); "addField" for "Add field".
    std::string type;
    // Field row: the name shown; "Add field" row: its localised caption.
    std::string localizedFieldName;
    // Field row: the stored field name; none for every other kind.
    std::optional<std::string> fieldName;
    // Field row: the template's input mask, when the field has one.
    std::optional<std::string> mask;
    // Action row: "addEditIcon", "changeBackground" or "delete", its text and colour.
    std::string actionId;
    std::string actionTitle;
    std::optional<platform::UIColor> fontColor;

    bool isField() const { return kind == Kind::Field; }
    bool isDateType() const { return type == "Date" || type == "MonthYear" || type == "Time"; }
};

}  // namespace kestrin
