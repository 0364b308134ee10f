#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/uikit/UIView.h"

namespace platform {

class UIPickerViewDataSource;
class UIPickerViewDelegate;

// Wheels of rows, one row selected in each. Selecting by code tells nobody;
// the user's pick tells the delegate.
class UIPickerView : public UIView {
public:
    using UIView::UIView;

    std::shared_ptr<UIPickerViewDataSource> dataSource() const { return dataSource_.lock(); }
    void setDataSource(const std::shared_ptr<UIPickerViewDataSource>& d);
    std::shared_ptr<UIPickerViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<UIPickerViewDelegate>& d) { delegate_ = d; }

    long numberOfComponents();
    long numberOfRowsInComponent(long component);
    void reloadAllComponents();
    void reloadComponent(long component);
    // The selected row of a component (-1 when it has no rows).
    long selectedRowInComponent(long component);
    void selectRow(long row, long component, bool animated);
    // The row's title from the delegate ("" without one).
    std::string titleForRow(long row, long component);
    bool showsSelectionIndicator = true;

    // A user's pick of a row (the terminal front end and tests).
    void simulateUserSelectRow(long row, long component);

    CGSize intrinsicContentSize() const override { return {320, 216}; }

private:
    void ensureLoaded();

    std::weak_ptr<UIPickerViewDataSource> dataSource_;
    std::weak_ptr<UIPickerViewDelegate> delegate_;
    bool loaded_ = false;
    std::vector<long> rows_;
    std::vector<long> selected_;
};

}  // namespace platform
