/*
 * Caches the row count and selected row of each component, read from the data source when first
 * needed and again on reload. The two lists share the component as index, and the count and
 * selection queries call ensureLoaded() so that both are filled before use. Code selects through
 * selectRow, which tells no one, while a user's choice goes through simulateUserSelectRow, which
 * also calls the delegate.
 */
#include "platform/uikit/UIPickerView.h"

#include <algorithm>

#include "platform/uikit/UIPickerViewDataSource.h"
#include "platform/uikit/UIPickerViewDelegate.h"

namespace platform {

void UIPickerView::setDataSource(const std::shared_ptr<UIPickerViewDataSource>& d) {
    dataSource_ = d;
    // Only marks the cache as stale; the new source is asked at the next query.
    loaded_ = false;
}

void UIPickerView::ensureLoaded() {
    if (!loaded_) reloadAllComponents();
}

void UIPickerView::reloadAllComponents() {
    // Set before the data source is asked, because it receives this picker: a query it makes back
    // would otherwise start the reload again without end.
    loaded_ = true;
    rows_.clear();
    auto ds = dataSource();
    const long components = ds ? std::max(0L, ds->numberOfComponentsInPickerView(*this)) : 0;
    for (long c = 0; c < components; ++c) rows_.push_back(std::max(0L, ds->pickerViewNumberOfRowsInComponent(*this, c)));
    // Components that remain keep their selection for the step below, and added ones start at row
    // 0.
    selected_.resize(rows_.size(), 0);
    for (size_t c = 0; c < rows_.size(); ++c) {
        // An empty component has -1, meaning no row. Otherwise the old row is fitted in: row 7
        // becomes 4 when 5 rows are left, and -1 becomes 0 once there are rows.
        selected_[c] = rows_[c] == 0 ? -1 : std::clamp(selected_[c] < 0 ? 0 : selected_[c], 0L, rows_[c] - 1);
    }
}

void UIPickerView::reloadComponent(long component) {
    ensureLoaded();
    auto ds = dataSource();
    if (!ds || component < 0 || component >= static_cast<long>(rows_.size())) return;
    const auto c = static_cast<size_t>(component);
    // Asks for this component's rows only; the number of components stays as cached until a full
    // reload.
    rows_[c] = std::max(0L, ds->pickerViewNumberOfRowsInComponent(*this, component));
    selected_[c] = rows_[c] == 0 ? -1 : std::clamp(selected_[c] < 0 ? 0 : selected_[c], 0L, rows_[c] - 1);
}

long UIPickerView::numberOfComponents() {
    ensureLoaded();
    return static_cast<long>(rows_.size());
}

long UIPickerView::numberOfRowsInComponent(long component) {
    ensureLoaded();
    if (component < 0 || component >= static_cast<long>(rows_.size())) return 0;
    return rows_[static_cast<size_t>(component)];
}

long UIPickerView::selectedRowInComponent(long component) {
    ensureLoaded();
    if (component < 0 || component >= static_cast<long>(selected_.size())) return -1;
    return selected_[static_cast<size_t>(component)];
}

void UIPickerView::selectRow(long row, long component, bool) {
    ensureLoaded();
    if (component < 0 || component >= static_cast<long>(rows_.size())) return;
    const auto c = static_cast<size_t>(component);
    // A row out of range is ignored, not clamped, so an empty component keeps its -1.
    if (row < 0 || row >= rows_[c]) return;
    selected_[c] = row;
}

std::string UIPickerView::titleForRow(long row, long component) {
    auto d = delegate();
    return d ? d->pickerViewTitleForRowForComponent(*this, row, component).value_or("") : "";
}

void UIPickerView::simulateUserSelectRow(long row, long component) {
    ensureLoaded();
    if (component < 0 || component >= static_cast<long>(rows_.size()) || row < 0 ||
        row >= rows_[static_cast<size_t>(component)]) {
        return;
    }
    // Stored before the delegate is called, so that it reads the new row from the picker. Choosing
    // the row already selected calls it too.
    selected_[static_cast<size_t>(component)] = row;
    if (auto d = delegate()) d->pickerViewDidSelectRowInComponent(*this, row, component);
}

}  // namespace platform
