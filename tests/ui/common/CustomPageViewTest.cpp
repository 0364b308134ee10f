/*
 * Checks how CustomPageView lays out a row of page pictograms with separators between sections,
 * which one it highlights, and how a row wider than the view slides. A ListedPages source supplies
 * the sections and the current index path; the view obtains it through its data model maker and
 * builds the row in refreshData. Pages are numbered straight through all sections, so an index
 * path becomes the count of pages in earlier sections plus its row. The last test also draws the
 * row on a dark and a light background for a screenshot.
 */
#include <gtest/gtest.h>

#include "platform/graphics/UIImage.h"
#include "platform/uikit/UILabel.h"
#include "tests/ui/common/ComponentScreens.h"
#include "ui/common/CustomPageView.h"

namespace kestrin::test {
namespace {

using namespace platform;

// Sections of categories given by their page pictogram names, with a current one.
class ListedPages : public CustomPageViewSource {
public:
    explicit ListedPages(std::vector<std::vector<std::string>> sections) : sections(std::move(sections)) {}
    size_t nbSection() const override { return sections.size(); }
    // Uses at(), so a section number beyond the list throws instead of reading past the end.
    std::vector<std::string> pageImagesInSection(size_t section) const override { return sections.at(section); }
    std::optional<NSIndexPath> currentIndexPath() const override { return current; }
    bool moveToNextPage(bool) override { return false; }

    std::vector<std::vector<std::string>> sections;
    std::optional<NSIndexPath> current;
};

class CustomPageViewTest : public ComponentScreenTest {
protected:
    // The maker holds the source by shared pointer, which keeps it alive as long as the view keeps
    // the maker, and hands out the same source each time. It must be set before refreshData, which
    // reads the pages from it.
    std::shared_ptr<CustomPageView> makePageView(CGRect frame, std::shared_ptr<ListedPages> source) {
        auto view = std::make_shared<CustomPageView>(frame);
        view->setDataModelMaker([source] { return source; });
        view->refreshData();
        return view;
    }
    static std::vector<double> xs(const std::vector<std::shared_ptr<UIImageView>>& views) {
        std::vector<double> out;
        for (const auto& view : views) out.push_back(view->frame().origin.x);
        return out;
    }
};

TEST_F(CustomPageViewTest, AnEmptySectionGetsTheSeparatorBeforeItAndNoneAfter) {
    auto source = std::make_shared<ListedPages>(std::vector<std::vector<std::string>>{
        {"PageControlDot", "PageControlDot"}, {}, {"PageControlFavorites", "PageControlAll", "PageControlSearch"}});
    source->current = NSIndexPath::indexPathForRow(1, 2);
    auto view = makePageView({{0, 0}, {375, 37}}, source);
    EXPECT_EQ(view->totalNumberOfPage(), 5);
    ASSERT_EQ(view->pageViews().size(), 5u);
    ASSERT_EQ(view->separatorViews().size(), 1u);
    // The row is 16 x 5 + 7 x 2 wide, centred.
    const double start = (375 - 94) / 2.0;
    // With start at 140.5 the pages begin at 140.5, 156.5, 179.5, 195.5 and 211.5; the step from
    // the second to the third is 23, a 16-point page plus the 7-point separator.
    EXPECT_EQ(xs(view->pageViews()), (std::vector<double>{start, start + 16, start + 39, start + 55, start + 71}));
    // The separator is centred in the 37-point height: (37 - 16) / 2 = 10.5.
    EXPECT_EQ(view->separatorViews()[0]->frame(), (CGRect{{start + 32, 10.5}, {7, 16}}));
    // Row 1 of section 2 follows two pages in section 0 and none in section 1, so it is page 3.
    EXPECT_EQ(view->currentPage(), 3);
    for (size_t i = 0; i < 5; ++i) EXPECT_EQ(view->pageViews()[i]->isHighlighted(), i == 3) << i;
    EXPECT_EQ(view->pageViews()[3]->highlightedImage(), UIImage::imageNamed("PageControlAllHighlighted_list.png"));
    EXPECT_EQ(view->pageNBForIndexPath(NSIndexPath::indexPathForRow(0, 2)), 2);

    // The same page again leaves the highlights as they are.
    view->pageViews()[0]->setHighlighted(true);
    view->setTheCurrentPage(3);
    EXPECT_TRUE(view->pageViews()[0]->isHighlighted());
    view->setTheCurrentPage(4);
    EXPECT_FALSE(view->pageViews()[0]->isHighlighted());
    EXPECT_TRUE(view->pageViews()[4]->isHighlighted());
}

TEST_F(CustomPageViewTest, ALongRowSlidesToKeepTheCurrentPageInView) {
    struct Case {
        long current;
        double first;
    };
    // Thirty 16-point pages make a 480-point row in a 320-point view. The current page's middle
    // goes to 160 where possible: page 15 has its middle at 248, so the row starts at -88. Page 0
    // would give 152 and page 29 -312; these are limited to 0 and -160 so that no gap opens at
    // either end.
    const Case cases[] = {{0, 0}, {15, 160 - (16 * 15 + 8)}, {29, 320 - 480}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.current);
        auto source = std::make_shared<ListedPages>(
            std::vector<std::vector<std::string>>{std::vector<std::string>(30, "PageControlDot")});
        source->current = NSIndexPath::indexPathForRow(c.current, 0);
        auto view = makePageView({{0, 0}, {320, 37}}, source);
        EXPECT_EQ(view->pageViews().front()->frame().origin.x, c.first);
        const auto last = view->pageViews().back()->frame();
        EXPECT_GE(last.origin.x + last.size.width, 320) << "the row reaches the visible end";
    }
}

TEST_F(CustomPageViewTest, PicturesOnADarkBarAndOnAList) {
    auto screen = std::make_shared<UIViewController>();
    auto root = screen->view();
    root->setBackgroundColor(UIColor::whiteColor());
    auto sections = std::vector<std::vector<std::string>>{
        {"PageControlDot", "PageControlDot"}, {}, {"PageControlFavorites", "PageControlAll", "PageControlSearch"}};
    auto dark = std::make_shared<UIView>(CGRect{{0, 100}, {375, 44}});
    dark->setBackgroundColor(UIColor::colorWithWhite(0.15, 1));
    root->addSubview(dark);
    auto onDark = std::make_shared<ListedPages>(sections);
    onDark->current = NSIndexPath::indexPathForRow(0, 2);
    auto darkPages = std::make_shared<CustomPageView>(CGRect{{0, 0}, {375, 44}});
    // Built by hand because makePageView refreshes at once, and the dark setting has to be in
    // place before refreshData picks the pictures. Dark bars use the plain picture names, lists
    // those ending in "_list".
    darkPages->setIsBackgroundDark(true);
    darkPages->setDataModelMaker([onDark] { return onDark; });
    darkPages->refreshData();
    dark->addSubview(darkPages);
    EXPECT_EQ(darkPages->pageViews()[2]->highlightedImage(),
              UIImage::imageNamed("PageControlFavoritesHighlighted.png"));

    auto onList = std::make_shared<ListedPages>(sections);
    onList->current = NSIndexPath::indexPathForRow(1, 0);
    auto listPages = makePageView({{0, 200}, {375, 44}}, onList);
    root->addSubview(listPages);
    for (const auto& page : listPages->pageViews()) EXPECT_TRUE(page->image()) << "every pictogram is shipped";
    EXPECT_TRUE(listPages->separatorViews()[0]->image());
    // The screenshot shows the key window, so the screen has to be shown first.
    showInWindow(screen);
    screenshot("page-control");
}

}  // namespace
}  // namespace kestrin::test
