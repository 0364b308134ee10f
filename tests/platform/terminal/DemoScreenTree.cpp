/*
 * Builds a small demo app of two screens: a list of named items in sections and a detail screen
 * for one item. The app delegate puts the list into a navigation controller in the window, and
 * selecting a row pushes a detail screen. That screen does not know the list; it reports through
 * two callbacks, and the list then changes its own data and tells its table. The data lives only
 * in memory, and button and alert handlers hold their controllers weakly.
 */
#include "tests/platform/terminal/DemoScreenTree.h"

#include <functional>
#include <string>
#include <vector>

#include "platform/uikit/UIAlertAction.h"
#include "platform/uikit/UIAlertController.h"
#include "platform/uikit/UIBarButtonItem.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UINavigationItem.h"
#include "platform/uikit/UISwitch.h"
#include "platform/uikit/UITableViewController.h"
#include "platform/uikit/UITextField.h"
#include "platform/uikit/UITextFieldDelegate.h"
#include "platform/uikit/UIWindow.h"

namespace platform {

namespace {

// The detail of one item: its name (editable), a password, a favourite switch,
// and buttons that save (with a confirmation alert) or delete (with an action sheet).
class DemoDetailViewController : public UIViewController, public UITextFieldDelegate {
public:
    DemoDetailViewController(std::string name, std::function<void(const std::string&)> onSave,
                             std::function<void()> onDelete)
        : name_(std::move(name)), onSave_(std::move(onSave)), onDelete_(std::move(onDelete)) {
        // Reads the member, because the name parameter has already been moved from.
        setTitle(name_);
    }

    void viewDidLoad() override {
        auto root = view();
        // shared_from_this() needs an owning shared_ptr, which does not exist yet during
        // construction, so the delegate is connected here. The cast is dynamic because it crosses
        // from the view controller to the separate delegate base class.
        auto self = std::dynamic_pointer_cast<UITextFieldDelegate>(shared_from_this());
        // The top of the next row. Each row adds 44, so the three fields sit at 80, 124 and 168,
        // Save at 212 and Delete at 256.
        double y = 80;
        auto addRow = [&](const std::string& caption, const std::shared_ptr<UIView>& control) {
            auto label = std::make_shared<UILabel>(CGRect{{20, y}, {100, 31}});
            label->setText(caption);
            root->addSubview(label);
            // A control that already has a width keeps it; one without gets 235, which ends at
            // 355, level with the right edge of the buttons.
            control->setFrame({{120, y}, {control->frame().size.width > 0 ? control->frame().size.width : 235, 31}});
            root->addSubview(control);
            y += 44;
        };
        nameField_ = std::make_shared<UITextField>();
        nameField_->setText(name_);
        nameField_->setPlaceholder("Name");
        nameField_->setReturnKeyType(UIReturnKeyType::Next);
        nameField_->setDelegate(self);
        addRow("Name", nameField_);
        passwordField_ = std::make_shared<UITextField>();
        passwordField_->setPlaceholder("Password");
        passwordField_->setSecureTextEntry(true);
        passwordField_->setReturnKeyType(UIReturnKeyType::Done);
        passwordField_->setDelegate(self);
        addRow("Password", passwordField_);
        favorite_ = std::make_shared<UISwitch>();
        addRow("Favorite", favorite_);

        // The buttons belong to this controller's view, so a strong pointer in their handlers
        // would form a cycle and keep the controller alive for good.
        std::weak_ptr<DemoDetailViewController> weak =
            std::static_pointer_cast<DemoDetailViewController>(shared_from_this());
        auto save = std::make_shared<UIButton>(UIButtonType::System);
        save->setTitle("Save", UIControlStateNormal);
        save->setFrame({{20, y}, {335, 44}});
        save->addTarget(weak, "savePressed:", [weak](UIControl&) {
            if (auto self = weak.lock()) self->savePressed();
        }, UIControlEventTouchUpInside);
        root->addSubview(save);
        y += 44;
        auto remove = std::make_shared<UIButton>(UIButtonType::System);
        remove->setTitle("Delete", UIControlStateNormal);
        remove->setFrame({{20, y}, {335, 44}});
        remove->addTarget(weak, "deletePressed:", [weak](UIControl&) {
            if (auto self = weak.lock()) self->deletePressed();
        }, UIControlEventTouchUpInside);
        root->addSubview(remove);
    }

    bool textFieldShouldReturn(UITextField& field) override {
        // One delegate serves both fields, so they are told apart by address. Return moves from
        // the name to the password, and from there it gives up the focus.
        if (&field == nameField_.get()) {
            passwordField_->becomeFirstResponder();
        } else {
            field.resignFirstResponder();
        }
        // False tells the field to skip its own handling of the return key.
        return false;
    }

private:
    void savePressed() {
        // Ends editing first, so that no field keeps the focus while an alert is up.
        view()->endEditing(true);
        const std::string name = nameField_->text();
        // An empty name gets an alert and goes no further, so onSave_ is never given an empty
        // string from here.
        if (name.empty()) {
            auto alert = UIAlertController::alertControllerWithTitle("Missing name", "Please enter a name.",
                                                                     UIAlertControllerStyle::Alert);
            alert->addAction(UIAlertAction::actionWithTitle("OK", UIAlertActionStyle::Cancel));
            presentViewController(alert, true);
            return;
        }
        std::weak_ptr<DemoDetailViewController> weak =
            std::static_pointer_cast<DemoDetailViewController>(shared_from_this());
        auto alert = UIAlertController::alertControllerWithTitle("Saved", name + " was saved.",
                                                                 UIAlertControllerStyle::Alert);
        // The list is changed when OK is pressed, not when the alert appears. The name is captured
        // by value, so it is the one that was checked and shown.
        alert->addAction(UIAlertAction::actionWithTitle("OK", UIAlertActionStyle::Default, [weak, name](UIAlertAction&) {
            // The locked pointer also keeps this controller alive to the end of the handler,
            // although popping takes it off the navigation stack.
            auto self = weak.lock();
            if (!self) return;
            self->onSave_(name);
            if (auto nav = self->navigationController()) nav->popViewControllerAnimated(true);
        }));
        presentViewController(alert, true);
    }

    void deletePressed() {
        std::weak_ptr<DemoDetailViewController> weak =
            std::static_pointer_cast<DemoDetailViewController>(shared_from_this());
        // The title uses the name the screen was opened with, not text typed into the field since.
        auto sheet = UIAlertController::alertControllerWithTitle("Delete " + name_ + "?", std::nullopt,
                                                                 UIAlertControllerStyle::ActionSheet);
        sheet->addAction(UIAlertAction::actionWithTitle("Delete", UIAlertActionStyle::Destructive, [weak](UIAlertAction&) {
            auto self = weak.lock();
            if (!self) return;
            // The list drops the item before the pop, so it is up to date when it comes back into
            // view.
            self->onDelete_();
            if (auto nav = self->navigationController()) nav->popViewControllerAnimated(true);
        }));
        sheet->addAction(UIAlertAction::actionWithTitle("Cancel", UIAlertActionStyle::Cancel));
        presentViewController(sheet, true);
    }

    std::string name_;
    std::function<void(const std::string&)> onSave_;
    std::function<void()> onDelete_;
    std::shared_ptr<UITextField> nameField_;
    std::shared_ptr<UITextField> passwordField_;
    std::shared_ptr<UISwitch> favorite_;
};

// The list: items in sections; "Add" asks for a name in an alert.
class DemoListViewController : public UITableViewController {
public:
    DemoListViewController() { setTitle("Demo"); }

    void viewDidLoad() override {
        // Must come before the first cell is requested; the name has to match the one used when
        // dequeuing.
        tableView()->registerClass<UITableViewCell>("Cell");
        std::weak_ptr<DemoListViewController> weak = std::static_pointer_cast<DemoListViewController>(shared_from_this());
        auto add = std::make_shared<UIBarButtonItem>(UIBarButtonSystemItem::Add);
        add->setTitle("Add");
        add->setTargetAction(weak, "addPressed:", [weak](UIBarButtonItem&) {
            if (auto self = weak.lock()) self->addPressed();
        });
        navigationItem()->setRightBarButtonItem(add);
    }

    long numberOfSectionsInTableView(UITableView&) override { return static_cast<long>(sections_.size()); }
    long tableViewNumberOfRowsInSection(UITableView&, long section) override {
        return static_cast<long>(sections_[static_cast<size_t>(section)].items.size());
    }
    std::optional<std::string> tableViewTitleForHeaderInSection(UITableView&, long section) override {
        return sections_[static_cast<size_t>(section)].title;
    }
    std::shared_ptr<UITableViewCell> tableViewCellForRowAtIndexPath(UITableView& table, const NSIndexPath& ip) override {
        // A dequeued cell may have shown another row before, so both the text and the accessory
        // are set every time.
        auto cell = table.dequeueReusableCellWithIdentifierForIndexPath("Cell", ip);
        cell->textLabel()->setText(itemAt(ip));
        cell->setAccessoryType(UITableViewCellAccessoryType::DisclosureIndicator);
        return cell;
    }
    void tableViewCommitEditingStyleForRowAtIndexPath(UITableView& table, UITableViewCellEditingStyle style,
                                                      const NSIndexPath& ip) override {
        if (style != UITableViewCellEditingStyle::Delete) return;
        auto& items = sections_[static_cast<size_t>(ip.section)].items;
        // The data changes before the table is told, because the table's row count after a
        // deletion has to agree with what the data source reports.
        items.erase(items.begin() + ip.row);
        table.deleteRowsAtIndexPaths({ip}, UITableViewRowAnimation::Automatic);
    }
    void tableViewDidSelectRowAtIndexPath(UITableView&, const NSIndexPath& ip) override {
        std::weak_ptr<DemoListViewController> weak = std::static_pointer_cast<DemoListViewController>(shared_from_this());
        // Both callbacks keep the index path from the moment of selection. They rely on no row
        // being added or removed while the detail screen is open; otherwise the path would point
        // at another item or past the end.
        auto detail = std::make_shared<DemoDetailViewController>(
            itemAt(ip),
            [weak, ip](const std::string& name) {
                auto self = weak.lock();
                if (!self) return;
                self->sections_[static_cast<size_t>(ip.section)].items[static_cast<size_t>(ip.row)] = name;
                // A rename leaves the number of rows as it was, so reloading this one row is
                // enough.
                self->tableView()->reloadRowsAtIndexPaths({ip}, UITableViewRowAnimation::None);
            },
            [weak, ip] {
                auto self = weak.lock();
                if (!self) return;
                auto& items = self->sections_[static_cast<size_t>(ip.section)].items;
                items.erase(items.begin() + ip.row);
                self->tableView()->deleteRowsAtIndexPaths({ip}, UITableViewRowAnimation::Automatic);
            });
        navigationController()->pushViewController(detail, true);
    }

private:
    struct Section {
        std::string title;
        std::vector<std::string> items;
    };

    // Does no range check, so the path must fit the current data. The result refers into sections_
    // and may dangle after an insert or erase; both callers use it or copy it at once.
    const std::string& itemAt(const NSIndexPath& ip) const {
        return sections_[static_cast<size_t>(ip.section)].items[static_cast<size_t>(ip.row)];
    }

    void addPressed() {
        std::weak_ptr<DemoListViewController> weak = std::static_pointer_cast<DemoListViewController>(shared_from_this());
        auto alert = UIAlertController::alertControllerWithTitle("New item", "Give the item a name.",
                                                                 UIAlertControllerStyle::Alert);
        alert->addTextFieldWithConfigurationHandler([](UITextField& field) { field.setPlaceholder("Name"); });
        // The alert owns its actions, so a handler holding the alert strongly would keep both
        // alive in a cycle.
        std::weak_ptr<UIAlertController> weakAlert = alert;
        alert->addAction(UIAlertAction::actionWithTitle("Cancel", UIAlertActionStyle::Cancel));
        alert->addAction(UIAlertAction::actionWithTitle("Add", UIAlertActionStyle::Default, [weak, weakAlert](UIAlertAction&) {
            auto self = weak.lock();
            auto a = weakAlert.lock();
            if (!self || !a) return;
            // The alert has a single text field, the one added above, so front() is the name.
            const std::string name = a->textFields().front()->text();
            if (name.empty()) return;
            // New items go to the end of the last section. With the starting data, Notes grows
            // from one item to two and the inserted row is section 1, row 1. As above, the data is
            // changed before the table is told.
            auto& notes = self->sections_.back().items;
            notes.push_back(name);
            self->tableView()->insertRowsAtIndexPaths(
                {{static_cast<long>(self->sections_.size()) - 1, static_cast<long>(notes.size()) - 1}},
                UITableViewRowAnimation::Automatic);
        }));
        presentViewController(alert, true);
    }

    // Only the items change while the app runs; sections are neither added nor removed, so back()
    // in addPressed() has one to return.
    std::vector<Section> sections_{{"Logins", {"GitHub", "Mail"}}, {"Notes", {"Shopping list"}}};
};

}  // namespace

bool DemoAppDelegate::applicationDidFinishLaunchingWithOptions(UIApplication&, const Value&) {
    // Held in a member so that the window outlives this call. The root controller is set before
    // the window is shown.
    window_ = std::make_shared<UIWindow>();
    window_->setRootViewController(std::make_shared<UINavigationController>(std::make_shared<DemoListViewController>()));
    window_->makeKeyAndVisible();
    return true;
}

}  // namespace platform
