/*
 * Gives the callbacks of a search bar ready defaults, so a delegate overrides just those it cares
 * about: the questions about editing and text changes answer true, and the notifications do
 * nothing.
 */
#pragma once

#include <string>

#include "platform/graphics/NSRange.h"

namespace platform {

// A forward declaration is enough because the callbacks take the bar by reference.
class UISearchBar;

// What a search bar asks and tells its delegate.
class UISearchBarDelegate {
public:
    virtual ~UISearchBarDelegate() = default;
    virtual bool searchBarShouldBeginEditing(UISearchBar&) { return true; }
    virtual void searchBarTextDidBeginEditing(UISearchBar&) {}
    virtual bool searchBarShouldEndEditing(UISearchBar&) { return true; }
    virtual void searchBarTextDidEndEditing(UISearchBar&) {}
    virtual void searchBarTextDidChange(UISearchBar&, const std::string&) {}
    virtual bool searchBarShouldChangeTextInRangeReplacementText(UISearchBar&, NSRange, const std::string&) {
        return true;
    }
    virtual void searchBarSearchButtonClicked(UISearchBar&) {}
    virtual void searchBarCancelButtonClicked(UISearchBar&) {}
    virtual void searchBarSelectedScopeButtonIndexDidChange(UISearchBar&, long) {}
};

}  // namespace platform
