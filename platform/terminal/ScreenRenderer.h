#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/NSIndexPath.h"

namespace platform {

class UIView;
class UIWindow;
class UITableView;
class UICollectionView;
class UIAlertController;
class UIAlertAction;

// One thing on the drawn screen that a command can act on.
struct ScreenElement {
    enum class Kind { Button, BarButton, BackButton, Tab, TextField, TextView, Switch, Segment, Slider, PageControl,
                      Row, Item, AlertAction, RowAction, Picker, DatePicker, RowEditControl };
    ScreenElement() = default;
    ScreenElement(Kind kind, std::string text) : kind(kind), text(std::move(text)) {}

    Kind kind = Kind::Button;
    // The text it is found by: its title, its label's text, a row's texts.
    std::string text;
    // Further texts that also find it (each label of a row, a field's placeholder).
    std::vector<std::string> aliases;
    // The number of a row or item on screen (from 1), 0 for other kinds.
    long number = 0;
    std::weak_ptr<UIView> view;
    std::weak_ptr<UITableView> table;
    std::weak_ptr<UICollectionView> collection;
    NSIndexPath indexPath;
    long segment = -1;
    std::weak_ptr<UIAlertController> alert;
    std::weak_ptr<UIAlertAction> action;
    bool enabled = true;
};

// The key window's visible screen as text, with the elements that commands
// can reach. Only the topmost screens are drawn: what lies under a screen
// that covers the window is left out, and while something is presented, only
// it (and what lies above it) can be acted on.
struct Screen {
    std::vector<std::string> lines;
    std::vector<ScreenElement> elements;

    std::string text() const;
};

class ScreenRenderer {
public:
    // A row whose swipe actions are showing (the terminal keeps this between commands).
    struct RevealedActions {
        std::weak_ptr<UITableView> table;
        NSIndexPath indexPath;
        std::vector<std::string> titles;
    };

    static Screen render(const std::shared_ptr<UIWindow>& window, const RevealedActions* revealed = nullptr);
};

}  // namespace platform
