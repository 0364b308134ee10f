/*
 * Shows a pop-up menu of icon cells over a screen and checks where its panel, arrows and cells
 * land. The fixture sets up a high and a low anchor, and its show method attaches the menu's view,
 * points it at an anchor or a touch, adds the cells and then asks for the layout. The half of the
 * screen the anchor is in decides the panel's side, the visible arrow and the row of the wide
 * cells. Dismissing goes through the delegate, which takes the view away.
 */
#include <gtest/gtest.h>

#include "platform/graphics/NSString+UIStringDrawing.h"
#include "platform/graphics/UIGraphics.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UITextView.h"
#include "tests/ui/common/ComponentScreens.h"
#include "ui/common/MenuController.h"
#include "ui/common/iconFont.h"

namespace kestrin::test {
namespace {

using namespace platform;

// A pictogram of the icon font drawn white, as a menu cell's image.
std::shared_ptr<UIImage> pictogram(const std::string& iconName) {
    // Not opaque, so just the white glyph is drawn on a clear ground. The image must be taken
    // before the context ends, and the end must match this begin or the context stays current.
    UIGraphicsBeginImageContextWithOptions({28, 28}, false, UIScreen::mainScreen()->scale());
    // A font that cannot be loaded falls back to a default one, and an unknown icon name to a
    // question mark. The picture would then look odd, but no test would fail for it.
    NSAttributes attributes{{NSFontAttributeName, iconFont::iconFontAtSize(24).value_or(UIFont())},
                            {NSForegroundColorAttributeName, UIColor::whiteColor()}};
    UIStringDrawing::drawAtPoint(iconFont::stringForIconName(iconName).value_or("?"), {3, 1}, attributes);
    auto image = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    return image;
}

// Plays the menu's owner: the menu reports that it wants to go, and removing its view is left to
// this delegate.
class Dismissals : public MenuControllerDelegate {
public:
    void dismissMenuController(MenuController& controller) override {
        ++count;
        controller.view()->removeFromSuperview();
    }
    int count = 0;
};

class MenuControllerTest : public ComponentScreenTest {
protected:
    void SetUp() override {
        ComponentScreenTest::SetUp();
        screen = std::make_shared<UIViewController>();
        auto root = screen->view();
        root->setBackgroundColor(UIColor::colorWithWhite(0.94, 1));
        auto text = std::make_shared<UILabel>(CGRect{{16, 40}, {343, 24}});
        text->setText("Web login");
        root->addSubview(text);
        // The upper anchor ends at y 152 and the lower one starts at 560. Those two edges are
        // where the panel has to touch.
        topAnchor = makeAnchor("Copy", {{140, 120}, {96, 32}});
        bottomAnchor = makeAnchor("Share", {{140, 560}, {96, 32}});
        showInWindow(screen);
        menu = std::make_shared<MenuController>();
        menu->setDelegate(dismissals);
    }

    std::shared_ptr<UIButton> makeAnchor(const std::string& title, CGRect frame) {
        auto button = UIButton::buttonWithType(UIButtonType::System);
        button->setTitle(title, UIControlStateNormal);
        button->setFrame(frame);
        screen->view()->addSubview(button);
        return button;
    }

    // Shows the menu over the screen with the buttons, pointing at the anchor.
    void show(const std::shared_ptr<UIView>& anchor, const std::vector<std::string>& titles) {
        // Asking for the view loads the layout, and cells created before that are ignored, so this
        // has to come first. The call to updateLayout comes last because the panel's size depends
        // on the cells.
        auto view = menu->view();
        view->setFrame(screen->view()->bounds());
        screen->view()->addSubview(view);
        menu->setActionButton(anchor);
        // A menu with an associated view already has the touch point its test chose, and this must
        // not overwrite it.
        if (!menu->associatedView()) {
            // Where the finger touched the anchor: its middle.
            menu->setTouchPoint({anchor->bounds().size.width / 2, anchor->bounds().size.height / 2});
        }
        for (const auto& title : titles) {
            // The target is empty, so a tap is noticed through the callback alone. The callback
            // keeps its own copy of the title but a plain pointer to the fixture.
            menu->createButtonWithIcon(pictogram(icons.at(title)), title, std::weak_ptr<void>(), title,
                                       [this, title](UIControl&) { tapped.push_back(title); });
        }
        menu->updateLayout();
    }

    // Titles passed to show must be listed here, because the lookup throws for an unknown one.
    const std::map<std::string, std::string> icons = {
        {"Copy", "icon-copy"}, {"Paste", "icon-paste"}, {"Cut", "icon-cut"},
        {"Lock", "icon-lock"}, {"Share", "icon-share"}, {"Print", "icon-print"},
    };
    std::shared_ptr<UIViewController> screen;
    std::shared_ptr<UIButton> topAnchor;
    std::shared_ptr<UIButton> bottomAnchor;
    std::shared_ptr<MenuController> menu;
    std::shared_ptr<Dismissals> dismissals = std::make_shared<Dismissals>();
    std::vector<std::string> tapped;
};

TEST_F(MenuControllerTest, AnAnchorInTheUpperHalfGetsThePanelBelowWithTheTopArrow) {
    show(topAnchor, {"Copy", "Paste", "Cut"});
    ASSERT_TRUE(menu->isXibLoaded());
    EXPECT_FALSE(menu->isAbove());
    const CGRect panel = menu->panelView()->frame();
    EXPECT_EQ(panel.origin.y, 152) << "right under the anchor";
    // Three cells of 80 and a margin of 5 on both sides make 250.
    EXPECT_EQ(panel.size.width, 3 * 80 + 10);
    // One row of 62 with 30 around it makes 92; a second row would make 154.
    EXPECT_EQ(panel.size.height, 15 + 62 + 10 + 5);
    EXPECT_FALSE(menu->arrowTop()->isHidden());
    EXPECT_TRUE(menu->arrowBottom()->isHidden());
    screenshot("menu-panel-below");
    command("tap Paste");
    EXPECT_EQ(tapped, (std::vector<std::string>{"Paste"}));
}

// Four cells are more than one row of three. The odd one is stretched over the full 240 and put
// next to the arrow, which is at the bottom here, while the other three share the upper row.
TEST_F(MenuControllerTest, AnAnchorInTheLowerHalfGetsThePanelAboveWithTheWideCellNextToTheArrow) {
    show(bottomAnchor, {"Lock", "Copy", "Share", "Print"});
    EXPECT_TRUE(menu->isAbove());
    const CGRect panel = menu->panelView()->frame();
    EXPECT_EQ(panel.origin.y + panel.size.height, 560) << "right over the anchor";
    EXPECT_TRUE(menu->arrowTop()->isHidden());
    EXPECT_FALSE(menu->arrowBottom()->isHidden());
    const auto& cells = menu->buttonList();
    // Stops the test if cells are missing, since the next lines index the list.
    ASSERT_EQ(cells.size(), 4u);
    EXPECT_EQ(cells[0]->frame(), (CGRect{{5, 15 + 62}, {240, 62}})) << "the wide cell on the lower row";
    EXPECT_EQ(cells[1]->frame().origin.y, 15);
    // Cells 1 to 3 stand side by side at x 5, 85 and 165.
    EXPECT_EQ(cells[3]->frame().origin.x, 5 + 2 * 80);
    screenshot("menu-panel-above");

    // Dismissing calls the delegate once and also makes the panel itself transparent.
    menu->dismiss();
    EXPECT_EQ(dismissals->count, 1);
    EXPECT_EQ(menu->panelView()->alpha(), 0);
    EXPECT_FALSE(menu->view()->superview()) << "the delegate removed it";
}

TEST_F(MenuControllerTest, CellsFormOneOrTwoRows) {
    struct Case {
        size_t cells;
        bool above;
        double width;
        double height;
    };
    // Up to three cells share a row, so two give 2 x 80 + 10 = 170. Four to six take two rows at
    // the full 250. Seven are too many: the panel shrinks to 10 x 30, its margins with no cells.
    const Case cases[] = {
        {1, false, 90, 92}, {2, false, 170, 92}, {4, false, 250, 154}, {5, true, 250, 154}, {6, false, 250, 154},
        {7, false, 10, 30},
    };
    // The seventh title repeats the first because only six icons are listed.
    const std::vector<std::string> all = {"Copy", "Paste", "Cut", "Lock", "Share", "Print", "Copy"};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cells);
        // Cells gather in a menu's list, so each case needs a new menu to start from none.
        menu = std::make_shared<MenuController>();
        show(c.above ? bottomAnchor : topAnchor, std::vector<std::string>(all.begin(), all.begin() + long(c.cells)));
        EXPECT_EQ(menu->panelView()->frame().size, (CGSize{c.width, c.height}));
        // Five cells leave two for the row by the arrow. They share its 240, 120 each, so the
        // second starts at 5 + 120 = 125, and at 15 + 62 = 77 on the lower row.
        if (c.cells == 5) {
            EXPECT_EQ(menu->buttonList()[1]->frame(), (CGRect{{125, 77}, {120, 62}})) << "two wide cells near the arrow";
        }
        menu->view()->removeFromSuperview();
    }
}

TEST_F(MenuControllerTest, ATouchPointPlacesThePanelWithinTheScreen) {
    auto notes = std::make_shared<UITextView>(CGRect{{0, 80}, {375, 200}});
    screen->view()->addSubview(notes);
    struct Case {
        CGPoint touch;
        double x;
        double y;
    };
    // The panel is 250 wide and centred on the touch. At x 10 it would start at -115 and is held
    // at 0; at 370 it would start at 245 and is held at 125; at 187 it fits at 62. The height adds
    // the text view's top, 80, to the touch and leaves 18 below it.
    const Case cases[] = {
        {{10, 20}, 0, 80 + 20 + 18},
        {{370, 20}, 375 - 250, 80 + 20 + 18},
        {{187, 100}, 187 - 125, 80 + 100 + 18},
    };
    for (const auto& c : cases) {
        menu = std::make_shared<MenuController>();
        // Set before show, which then leaves the touch point alone.
        menu->setAssociatedView(notes);
        menu->setTouchPoint(c.touch);
        show(notes, {"Copy", "Paste", "Cut"});
        EXPECT_EQ(menu->panelView()->frame().origin, (CGPoint{c.x, c.y}));
        menu->view()->removeFromSuperview();
    }
}

TEST_F(MenuControllerTest, ButtonsAddedBeforeTheLayoutLoadsAreIgnored) {
    // Nothing has asked for the view yet, so the cell is dropped instead of being kept for later.
    menu->createButtonWithIcon(nullptr, "Early", std::weak_ptr<void>(), "early", {});
    EXPECT_TRUE(menu->buttonList().empty());
    menu->viewDidUnload();
    show(topAnchor, {"Copy"});
    EXPECT_EQ(menu->buttonList().size(), 1u) << "loading the layout allows buttons again";
    // Unloading stops new cells but does not empty the list: the cell made before is still counted
    // and the late one is not.
    menu->viewDidUnload();
    menu->createButtonWithIcon(nullptr, "Late", std::weak_ptr<void>(), "late", {});
    EXPECT_EQ(menu->buttonList().size(), 1u);
}

}  // namespace
}  // namespace kestrin::test
