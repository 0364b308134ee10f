/*
 * Turns a window's view tree into lines of text plus a list of elements that can be found by name
 * and acted on. The renderer picks which of the window's layers to draw and which may be acted on,
 * then passes them bottom to top to one Builder. The Builder walks each layer, gives bars, tables,
 * collections and alerts their own layouts, and reduces leaf views to short tokens. Each drawn
 * line is emitted together with the elements found on it, so both lists follow the same order. Row
 * numbering and the shake marker are shared by the whole render, so a Builder serves one render
 * only.
 */
#include "platform/terminal/ScreenRenderer.h"

#include <algorithm>
#include <cstdio>
#include <sstream>

#include "platform/graphics/NSRange.h"
#include "platform/uikit/UIActivityIndicatorView.h"
#include "platform/uikit/UIAlertAction.h"
#include "platform/uikit/UIAlertController.h"
#include "platform/uikit/UIBarButtonItem.h"
#include "platform/uikit/UIBarItemView.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UICollectionView.h"
#include "platform/uikit/UICollectionViewCell.h"
#include "platform/uikit/UIDatePicker.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationBar.h"
#include "platform/uikit/UINavigationItem.h"
#include "platform/uikit/UIPageControl.h"
#include "platform/uikit/UIPickerView.h"
#include "platform/uikit/UIPopoverDimmingView.h"
#include "platform/uikit/UIPresentationController.h"
#include "platform/uikit/UIProgressView.h"
#include "platform/uikit/UISearchBar.h"
#include "platform/uikit/UISegmentedControl.h"
#include "platform/uikit/UISlider.h"
#include "platform/uikit/UISwitch.h"
#include "platform/uikit/UITabBar.h"
#include "platform/uikit/UITabBarItem.h"
#include "platform/uikit/UITableView.h"
#include "platform/uikit/UITableViewDataSource.h"
#include "platform/uikit/UITableViewDelegate.h"
#include "platform/uikit/UITableViewHeaderFooterView.h"
#include "platform/uikit/UITextField.h"
#include "platform/uikit/UITextView.h"
#include "platform/uikit/UIToolbar.h"
#include "platform/uikit/UIViewController.h"
#include "platform/uikit/UIWebView.h"
#include "platform/uikit/UIWindow.h"

namespace platform {

// Each line ends with a line break, the last one included; a screen without lines gives an empty
// string.
std::string Screen::text() const {
    std::string out;
    for (const auto& l : lines) out += l + "\n";
    return out;
}

namespace {

// A web view draws its own line unless a page is loaded into it.
bool isUnloadedWebView(UIView& v) {
    auto* web = dynamic_cast<UIWebView*>(&v);
    return web && !web->pageDocument();
}

// Callers test this before descending, so a hidden or nearly transparent view hides its whole
// subtree. An alpha of exactly 0.01 counts as hidden.
bool isVisible(const UIView& v) { return !v.isHidden() && v.alpha() > 0.01; }

constexpr const char* kShakingLine = "~ shaking ~";

// Empty parts are skipped together with their separator: "a", "" and "b" joined with "|" give
// "a|b".
std::string joined(const std::vector<std::string>& parts, const std::string& separator) {
    std::string out;
    for (const auto& p : parts) {
        if (p.empty()) continue;
        if (!out.empty()) out += separator;
        out += p;
    }
    return out;
}

// Line breaks of a label or text become " / " inside one token.
std::string oneLine(const std::string& text) {
    // Carriage returns are dropped, so "a\r\nb" becomes "a / b" just as "a\nb" does.
    std::string out;
    for (char c : text) {
        if (c == '\n') {
            out += " / ";
        } else if (c != '\r') {
            out += c;
        }
    }
    return out;
}

// Counts code points, not bytes, so an accented letter stored as one two-byte code point shows as
// one star.
std::string masked(const std::string& text) { return std::string(splitCodePoints(text).size(), '*'); }

std::string number(double v) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.2f", v);
    return buffer;
}

// Draws the layers of one screen. The text is written whatever the layer's state, while elements
// are recorded only if the layer can be acted on or its taps are redirected. The functions that
// draw a line collect its elements in a local list first and hand both over through emitLine().
class Builder {
public:
    Builder(Screen& screen, const ScreenRenderer::RevealedActions* revealed) : screen_(screen), revealed_(revealed) {}

    void setActionable(bool on) { actionable_ = on; }
    // Elements found while set are shown as they are, but a tap on any of them
    // lands on this view instead (the clear view around a popover).
    void setTapRedirect(std::shared_ptr<UIView> view) { redirect_ = std::move(view); }

    // An alert is drawn from its controller's title, message, fields and actions rather than from
    // its views, so it is recognized here before the ordinary walk begins.
    void renderLayer(UIView& root) {
        if (!isVisible(root)) return;
        if (auto alert = std::dynamic_pointer_cast<UIAlertController>(root.viewControllerOfView())) {
            renderAlert(*alert);
            return;
        }
        renderView(root);
    }

private:
    void line(const std::string& text) {
        if (!text.empty()) screen_.lines.push_back(text);
    }
    // With a redirect set, an element keeps its text and aliases but becomes a button on the
    // redirect view. The table and collection links are cleared, so that it no longer refers to
    // the row or item it came from. With neither a redirect nor an actionable layer the element is
    // dropped, though its text is still drawn.
    void add(ScreenElement e) {
        if (redirect_) {
            e.kind = ScreenElement::Kind::Button;
            e.view = redirect_;
            e.table.reset();
            e.collection.reset();
        }
        if (actionable_ || redirect_) screen_.elements.push_back(std::move(e));
    }

    // The controls that take their name from a label directly before them. Buttons are not among
    // them, as they carry a title of their own.
    static bool isNamedControl(const UIView& v) {
        return dynamic_cast<const UITextField*>(&v) || dynamic_cast<const UISwitch*>(&v) ||
               dynamic_cast<const UIPickerView*>(&v) || dynamic_cast<const UIDatePicker*>(&v) ||
               dynamic_cast<const UISlider*>(&v) || dynamic_cast<const UISegmentedControl*>(&v) ||
               dynamic_cast<const UITextView*>(&v);
    }

    // The inline token of a leaf view, with its element; empty when it shows nothing.
    std::string token(UIView& v, const std::string& name, std::vector<ScreenElement>& elements) {
        // Elements hold a shared pointer to their view, so the view must already be owned by a
        // shared_ptr.
        auto self = std::static_pointer_cast<UIView>(v.shared_from_this());
        // Tests run in order and the first match decides the token. If one of these classes
        // derives from another, the derived one has to be tested first.
        if (auto* field = dynamic_cast<UITextField*>(&v)) {
            std::string shown = field->text().empty()
                                    ? (field->placeholder() ? "(" + *field->placeholder() + ")" : "")
                                    : (field->isSecureTextEntry() ? masked(field->text()) : field->text());
            if (field->isEditing()) shown += "|";
            // The name from a nearby label wins, then the placeholder. The placeholder is also
            // kept as an alias, so the field can still be found by it when a label names it.
            ScreenElement e{ScreenElement::Kind::TextField, name.empty() ? field->placeholder().value_or(field->text()) : name};
            if (field->placeholder()) e.aliases.push_back(*field->placeholder());
            // A plain field can also be found by what is typed in it.
            if (!field->text().empty() && !field->isSecureTextEntry()) e.aliases.push_back(field->text());
            e.view = self;
            e.enabled = field->isEnabled();
            elements.push_back(e);
            return "[" + shown + "]";
        }
        if (auto* textView = dynamic_cast<UITextView*>(&v)) {
            ScreenElement e{ScreenElement::Kind::TextView, name.empty() ? textView->text() : name};
            e.view = self;
            // A text view that is not editable is still listed, but as disabled.
            e.enabled = textView->isEditable();
            elements.push_back(e);
            return "[[" + oneLine(textView->text()) + (textView->isEditing() ? "|" : "") + "]]";
        }
        if (auto* sw = dynamic_cast<UISwitch*>(&v)) {
            ScreenElement e{ScreenElement::Kind::Switch, name};
            e.view = self;
            e.enabled = sw->isEnabled();
            elements.push_back(e);
            return sw->isOn() ? "<on>" : "<off>";
        }
        if (auto* seg = dynamic_cast<UISegmentedControl*>(&v)) {
            // Each segment is an element of its own, found by its title, while the control is
            // drawn as one token: three segments with the second selected show as "{S|*M*|L}".
            std::vector<std::string> parts;
            for (long i = 0; i < seg->numberOfSegments(); ++i) {
                // A segment without a title goes by its position counted from 1, so index 1
                // becomes "#2".
                const std::string title = seg->titleForSegmentAtIndex(i).value_or("#" + std::to_string(i + 1));
                parts.push_back(i == seg->selectedSegmentIndex() ? "*" + title + "*" : title);
                ScreenElement e{ScreenElement::Kind::Segment, title};
                e.view = self;
                e.segment = i;
                // A segment is enabled only if both the whole control and the segment itself are.
                e.enabled = seg->isEnabled() && seg->isEnabledForSegmentAtIndex(i);
                elements.push_back(e);
            }
            return "{" + joined(parts, "|") + "}";
        }
        if (auto* slider = dynamic_cast<UISlider*>(&v)) {
            ScreenElement e{ScreenElement::Kind::Slider, name};
            e.view = self;
            elements.push_back(e);
            return "<slider " + number(slider->value()) + ">";
        }
        if (auto* page = dynamic_cast<UIPageControl*>(&v)) {
            // A page control that shows no dots gives neither text nor an element.
            if (!page->isShowingDots()) return "";
            ScreenElement e{ScreenElement::Kind::PageControl, name};
            e.view = self;
            elements.push_back(e);
            // Pages count from 0 in the control and from 1 on screen: current page 0 of 3 shows as
            // "<page 1 of 3>".
            return "<page " + std::to_string(page->currentPage() + 1) + " of " + std::to_string(page->numberOfPages()) + ">";
        }
        if (auto* picker = dynamic_cast<UIPickerView*>(&v)) {
            std::vector<std::string> parts;
            for (long c = 0; c < picker->numberOfComponents(); ++c) {
                const long row = picker->selectedRowInComponent(c);
                // A negative row means the wheel has no selection; it is shown as "-" and its
                // title is not asked for.
                parts.push_back(row < 0 ? "-" : picker->titleForRow(row, c));
            }
            // A wheel without a caption beside it goes by its accessibility label.
            ScreenElement e{ScreenElement::Kind::Picker,
                            name.empty() ? picker->accessibilityLabel().value_or(name) : name};
            // The picker can be found by the selected title of any of its wheels as well as by its
            // name.
            e.aliases = parts;
            e.view = self;
            elements.push_back(e);
            return "<picker " + joined(parts, " | ") + ">";
        }
        if (auto* datePicker = dynamic_cast<UIDatePicker*>(&v)) {
            ScreenElement e{ScreenElement::Kind::DatePicker,
                            name.empty() ? datePicker->accessibilityLabel().value_or(name) : name};
            e.aliases = {datePicker->displayText()};
            e.view = self;
            e.enabled = datePicker->isEnabled();
            elements.push_back(e);
            return "<date " + datePicker->displayText() + ">";
        }
        if (auto* web = dynamic_cast<UIWebView*>(&v)) {
            // A loaded page is drawn by its own rows of views.
            if (web->pageDocument()) return "";
            return "<web " + (web->request() ? web->request()->URL : std::string("(empty)")) + (web->isLoading() ? " loading" : "") + ">";
        }
        if (auto* progress = dynamic_cast<UIProgressView*>(&v)) {
            // Adding 0.5 before the cast rounds to the nearest percent: 0.426 gives 43.1 and shows
            // as 43%.
            return "<progress " + std::to_string(static_cast<int>(progress->progress() * 100 + 0.5)) + "%>";
        }
        if (auto* spinner = dynamic_cast<UIActivityIndicatorView*>(&v)) {
            return spinner->isAnimating() ? "<busy>" : "";
        }
        if (auto* item = dynamic_cast<UIBarItemView*>(&v)) {
            ScreenElement e{item->kind() == UIBarItemView::Kind::Back ? ScreenElement::Kind::BackButton
                                                                      : ScreenElement::Kind::BarButton,
                            item->title()};
            e.view = self;
            e.enabled = item->isEnabled();
            // The back button's title changes from screen to screen, so these fixed aliases let it
            // be found without knowing the title.
            if (item->kind() == UIBarItemView::Kind::Back) e.aliases = {"<", "Back", "back"};
            if (auto barItem = item->barButtonItem(); barItem && barItem->accessibilityLabel)
                e.aliases.push_back(*barItem->accessibilityLabel);
            elements.push_back(e);
            const std::string shown = item->kind() == UIBarItemView::Kind::Back ? "< " + item->title() : item->title();
            // A trailing "~" marks a disabled item, as in "[Save~]".
            return "[" + shown + (item->isEnabled() ? "" : "~") + "]";
        }
        if (auto* button = dynamic_cast<UIButton*>(&v)) {
            // The caption is the first of these that is not empty: the title, the accessibility
            // label, the image name in angle brackets, then "i" for a detail disclosure button.
            // With none of them the button is left out, as there would be nothing to find it by.
            std::string title = button->currentTitle().value_or("");
            if (title.empty() && button->accessibilityLabel()) title = *button->accessibilityLabel();
            if (title.empty() && button->currentImage()) {
                title = button->currentImage()->name().empty() ? "image" : button->currentImage()->name();
                title = "<" + title + ">";
            }
            if (title.empty() && button->buttonType() == UIButtonType::DetailDisclosure) title = "i";
            if (title.empty()) return "";
            ScreenElement e{ScreenElement::Kind::Button, title};
            e.view = self;
            e.enabled = button->isEnabled();
            elements.push_back(e);
            // Dashes inside the parentheses mark a disabled button: "(-Send-)".
            return button->isEnabled() ? "(" + title + ")" : "(-" + title + "-)";
        }
        if (auto* label = dynamic_cast<UILabel*>(&v)) {
            return label->text() ? oneLine(*label->text()) : "";
        }
        if (auto* image = dynamic_cast<UIImageView*>(&v)) {
            // An image shows only through its accessibility label; one without it draws nothing.
            if (image->accessibilityLabel()) return "<" + *image->accessibilityLabel() + ">";
            return "";
        }
        return "";
    }

    // Everything a view shows, as tokens on one line (table rows, bar custom views).
    void inlineTokens(UIView& v, std::vector<std::string>& tokens, std::vector<ScreenElement>& elements,
                      std::vector<std::string>& labels) {
        if (!isVisible(v)) return;
        // The first label met so far names the controls that come after it. In a row with the
        // label "Sound" followed by a switch, the tokens are "Sound" and "<on>", and the switch
        // element is named "Sound". A control that comes before any label gets an empty name.
        const std::string own = token(v, labels.empty() ? "" : labels.front(), elements);
        if (!own.empty()) {
            tokens.push_back(own);
            if (auto* label = dynamic_cast<UILabel*>(&v); label && label->text()) labels.push_back(oneLine(*label->text()));
        }
        // These views are complete as one token. Their subviews are parts of their own drawing and
        // would otherwise show up a second time.
        if (dynamic_cast<UIControl*>(&v) || dynamic_cast<UILabel*>(&v) || dynamic_cast<UIPickerView*>(&v) ||
            isUnloadedWebView(v)) {
            return;
        }
        // Other views are searched even if they gave a token, so an image view with a label of its
        // own still shows what lies inside it.
        for (const auto& sub : v.subviews()) inlineTokens(*sub, tokens, elements, labels);
    }

    // Writes one line and records its elements in order. An empty text writes no line, but the
    // elements are still recorded. The list is left empty, so a caller can go on using it for its
    // next line.
    void emitLine(const std::string& text, std::vector<ScreenElement>& elements) {
        line(text);
        for (auto& e : elements) add(std::move(e));
        elements.clear();
    }

    // A view moved from side to side by an animation (a wrong code's shake) is
    // marked, once for views shaken together.
    static bool isShakingSideways(const UIView& v) {
        const auto& layer = v.layer();
        if (!layer) return false;
        for (const auto& key : layer->animationKeys()) {
            auto animation = std::dynamic_pointer_cast<CAPropertyAnimation>(layer->animationForKey(key));
            // Only an animation of the horizontal translation counts; one that moves the view
            // vertically or changes its opacity is ignored.
            if (animation && animation->keyPath == "transform.translation.x") return true;
        }
        return false;
    }

    // The marker goes on its own line before the view's text, so this has to be called before the
    // view is drawn. After the first marker the flag suppresses others for the rest of the render.
    void markShaking(const UIView& v) {
        if (shakingShown_ || !isShakingSideways(v)) return;
        shakingShown_ = true;
        line(kShakingLine);
    }

    // Draws a view on lines of its own. Containers with a layout of their own come first, then
    // leaf views that fit in one token, and what remains is treated as a plain container whose
    // children are drawn in turn.
    void renderView(UIView& v) {
        if (!isVisible(v)) return;
        markShaking(v);
        if (auto* bar = dynamic_cast<UINavigationBar*>(&v)) return renderNavigationBar(*bar);
        if (auto* tabs = dynamic_cast<UITabBar*>(&v)) return renderTabBar(*tabs);
        if (auto* toolbar = dynamic_cast<UIToolbar*>(&v)) return renderToolbar(*toolbar);
        if (auto* table = dynamic_cast<UITableView*>(&v)) return renderTable(*table);
        if (auto* collection = dynamic_cast<UICollectionView*>(&v)) return renderCollection(*collection);
        if (auto* search = dynamic_cast<UISearchBar*>(&v)) {
            std::vector<ScreenElement> elements;
            // The field is always named "Search", so it can be found the same way whatever its
            // placeholder says.
            const std::string field = token(*search->searchField(), "Search", elements);
            std::string text = "Search: " + field;
            if (search->showsCancelButton) {
                text += "  (Cancel)";
                ScreenElement e{ScreenElement::Kind::Button, "Cancel"};
                e.view = search->cancelButton();
                elements.push_back(e);
            }
            return emitLine(text, elements);
        }
        std::vector<ScreenElement> elements;
        const std::string own = token(v, "", elements);
        // Controls and labels end the walk here even when their token is empty, so an untitled
        // button does not have its inner views drawn instead.
        if (!own.empty() || dynamic_cast<UIControl*>(&v) || dynamic_cast<UILabel*>(&v) ||
            dynamic_cast<UIPickerView*>(&v) || isUnloadedWebView(v)) {
            // A label's lines stay lines of their own.
            if (auto* label = dynamic_cast<UILabel*>(&v); label && label->text()) {
                // Blank lines in the label disappear, because line() drops empty text: "a\n\nb"
                // gives two lines. A label has no elements, so nothing is lost by not calling
                // emitLine().
                std::istringstream in(*label->text());
                std::string l;
                while (std::getline(in, l)) line(l);
                return;
            }
            return emitLine(own, elements);
        }
        renderChildren(v);
    }

    // Draws the children in reading order instead of stacking order. Within each of the three
    // groups the subviews keep their relative order, and that order decides which label is paired
    // with which control.
    void renderChildren(UIView& v) {
        // Reading order: a navigation bar first, the content, then bottom bars.
        std::vector<std::shared_ptr<UIView>> subs;
        for (const auto& s : v.subviews()) {
            if (std::dynamic_pointer_cast<UINavigationBar>(s)) subs.push_back(s);
        }
        for (const auto& s : v.subviews()) {
            if (!std::dynamic_pointer_cast<UINavigationBar>(s) && !std::dynamic_pointer_cast<UIToolbar>(s) &&
                !std::dynamic_pointer_cast<UITabBar>(s)) {
                subs.push_back(s);
            }
        }
        for (const auto& s : v.subviews()) {
            if (std::dynamic_pointer_cast<UIToolbar>(s) || std::dynamic_pointer_cast<UITabBar>(s)) subs.push_back(s);
        }
        // Goes by index because a label and the control after it are handled in one step. Only the
        // directly following subview is considered, so a view between the two, even a hidden one,
        // prevents the pairing.
        for (size_t i = 0; i < subs.size(); ++i) {
            auto& sub = *subs[i];
            if (!isVisible(sub)) continue;
            auto* label = dynamic_cast<UILabel*>(&sub);
            if (label && label->text() && !label->text()->empty() && i + 1 < subs.size() &&
                isVisible(*subs[i + 1]) && isNamedControl(*subs[i + 1])) {
                // A label followed by a control names it: "Name [Alice]".
                markShaking(sub);
                // The pair is drawn without renderView(), which would otherwise check for shaking,
                // so both views are checked here.
                markShaking(*subs[i + 1]);
                const std::string name = oneLine(*label->text());
                std::vector<ScreenElement> elements;
                const std::string control = token(*subs[i + 1], name, elements);
                for (auto& e : elements) {
                    // Elements with a text of their own, such as segments, get the label as an
                    // alias. With the label "Size", the segment "M" is then found by "M" and by
                    // "Size".
                    if (e.text != name) e.aliases.push_back(name);
                }
                emitLine(name + " " + control, elements);
                // Skips the control, which is already on the label's line.
                ++i;
                continue;
            }
            renderView(sub);
        }
    }

    // Puts the bar on one line as left items, title and right items, as in "[< Back]  == Inbox ==
    // [Edit]". A prompt goes on a line above.
    void renderNavigationBar(UINavigationBar& bar) {
        std::vector<std::string> left, right;
        std::vector<ScreenElement> elements;
        // The prompt is its own small line above the title and the items.
        if (auto prompt = bar.promptLabel(); prompt && isVisible(*prompt) && prompt->text())
            emitLine("   " + oneLine(*prompt->text()), elements);
        // Items are sorted by their left edge: in a bar 320 wide, one starting at 250 belongs to
        // the right group and one starting at 8 to the left. This relies on layout having run.
        const double middle = bar.bounds().size.width / 2;
        for (const auto& view : bar.itemViews()) {
            if (!isVisible(*view) || view == bar.topItem()->titleView()) continue;
            std::vector<std::string> tokens, labels;
            inlineTokens(*view, tokens, elements, labels);
            const std::string t = joined(tokens, " ");
            if (t.empty()) continue;
            // Bar items bring their own brackets; the check keeps "[Edit]" from becoming
            // "[[Edit]]", while a custom view's tokens get a pair around them.
            const std::string shown = t.front() == '[' ? t : "[" + t + "]";
            (view->frame().origin.x < middle ? left : right).push_back(shown);
        }
        std::string title;
        if (auto top = bar.topItem()) {
            // A title view replaces the title text, and its controls join the elements of this
            // line.
            if (auto titleView = top->titleView()) {
                std::vector<std::string> tokens, labels;
                inlineTokens(*titleView, tokens, elements, labels);
                title = joined(tokens, " ");
            } else if (top->title()) {
                title = *top->title();
            }
        }
        std::vector<std::string> parts;
        if (!left.empty()) parts.push_back(joined(left, " "));
        // The title part is drawn even when the title is empty, so the bar can be recognized on
        // every screen.
        parts.push_back("== " + title + " ==");
        if (!right.empty()) parts.push_back(joined(right, " "));
        emitLine(joined(parts, "  "), elements);
    }

    void renderTabBar(UITabBar& tabs) {
        std::vector<std::string> parts;
        std::vector<ScreenElement> elements;
        for (const auto& view : tabs.itemViews()) {
            auto* item = dynamic_cast<UIBarItemView*>(view.get());
            if (!item) continue;
            std::string title = item->title();
            // The badge belongs to the drawn text only. A current tab "Chats" with badge 3 shows
            // as "*Chats (3)*", while its element is still found as "Chats".
            if (auto tab = item->tabBarItem(); tab && tab->badgeValue()) title += " (" + *tab->badgeValue() + ")";
            parts.push_back(item->isCurrent() ? "*" + title + "*" : title);
            ScreenElement e{ScreenElement::Kind::Tab, item->title()};
            e.view = view;
            e.enabled = item->isEnabled();
            elements.push_back(e);
        }
        emitLine("| " + joined(parts, " | ") + " |", elements);
    }

    void renderToolbar(UIToolbar& toolbar) {
        std::vector<std::string> parts;
        std::vector<ScreenElement> elements;
        for (const auto& view : toolbar.itemViews()) {
            std::vector<std::string> tokens, labels;
            inlineTokens(*view, tokens, elements, labels);
            const std::string t = joined(tokens, " ");
            // Items that show nothing, such as spacers, leave no empty brackets behind.
            if (!t.empty()) parts.push_back(t.front() == '[' ? t : "[" + t + "]");
        }
        if (!parts.empty()) emitLine("Toolbar: " + joined(parts, " "), elements);
    }

    // Serves tables and collections alike. A view that is missing, hidden or without any text
    // draws no line.
    void renderHeaderFooter(const std::shared_ptr<UIView>& view, bool header) {
        if (!view || !isVisible(*view)) return;
        std::vector<std::string> tokens, labels;
        std::vector<ScreenElement> elements;
        inlineTokens(*view, tokens, elements, labels);
        const std::string t = joined(tokens, "  ");
        if (t.empty()) return;
        emitLine(header ? "-- " + t + " --" : "   " + t, elements);
    }

    // Draws the table from top to bottom: its header view, each section with header, visible rows
    // and footer, its footer view, and last the remaining subviews. Only rows that the table
    // reports as visible appear, while section headers and footers are asked for in every section,
    // even one with no visible rows.
    void renderTable(UITableView& table) {
        auto self = std::static_pointer_cast<UITableView>(table.shared_from_this());
        if (table.tableHeaderView()) renderView(*table.tableHeaderView());
        auto visible = table.indexPathsForVisibleRows();
        // Sorting puts the rows of a section in order; the loop below only filters by section.
        std::sort(visible.begin(), visible.end());
        auto delegate = table.delegate();
        const long sections = table.numberOfSections();
        for (long s = 0; s < sections; ++s) {
            renderHeaderFooter(table.headerViewForSection(s), true);
            for (const auto& ip : visible) {
                if (ip.section != s) continue;
                auto cell = table.cellForRowAtIndexPath(ip);
                // Skipped before a number is taken, so the numbers on screen have no gaps.
                if (!cell || !isVisible(*cell)) continue;
                std::vector<std::string> tokens, labels;
                std::vector<ScreenElement> elements;
                if (cell->hasTextLabel() || cell->hasDetailTextLabel() || true) {
                    inlineTokens(*cell->contentView(), tokens, elements, labels);
                }
                // Read after the content, so a switch in the accessory view is named by the row's
                // first label.
                if (cell->accessoryView()) inlineTokens(*cell->accessoryView(), tokens, elements, labels);
                std::string text = joined(tokens, "  ");
                // The count runs on across sections, tables and collections, so a number stands
                // for one row or item on the whole screen.
                const long n = ++rowNumber_;
                std::string shown = std::to_string(n) + ". ";
                std::optional<ScreenElement> editControl;
                if (table.isEditing()) {
                    // Without a delegate the rows offer deletion. A control also needs a data
                    // source that allows editing the row, so a table without one shows none.
                    const auto style = delegate ? delegate->tableViewEditingStyleForRowAtIndexPath(table, ip)
                                                : UITableViewCellEditingStyle::Delete;
                    auto dataSource = table.dataSource();
                    const bool editable = dataSource && dataSource->tableViewCanEditRowAtIndexPath(table, ip);
                    // A table that selects several rows while editing shows
                    // selection marks (the "*" of a selected row), no controls.
                    if (editable && style != UITableViewCellEditingStyle::None &&
                        !table.allowsMultipleSelectionDuringEditing) {
                        const std::string control = style == UITableViewCellEditingStyle::Delete ? "(-)" : "(+)";
                        shown += control + " ";
                        // Found as "(-) 3": the row's number tells the controls apart.
                        editControl = ScreenElement{ScreenElement::Kind::RowEditControl, control + " " + std::to_string(n)};
                        editControl->table = self;
                        editControl->indexPath = ip;
                        editControl->number = n;
                        // For an edit control this field holds the kind of edit instead of a
                        // segment index: 0 deletes, 1 inserts.
                        editControl->segment = style == UITableViewCellEditingStyle::Delete ? 0 : 1;
                    }
                }
                if (cell->isSelected()) shown += "*";
                shown += text;
                switch (cell->accessoryType()) {
                    case UITableViewCellAccessoryType::DisclosureIndicator: shown += "  >"; break;
                    case UITableViewCellAccessoryType::DetailDisclosureButton: shown += "  (i) >"; break;
                    case UITableViewCellAccessoryType::DetailButton: shown += "  (i)"; break;
                    case UITableViewCellAccessoryType::Checkmark: shown += "  [v]"; break;
                    default: break;
                }
                // The symbol drawn above comes from the accessory type; this makes the button
                // behind it an element. It carries the row number, as several rows can have an
                // "(i)".
                if (auto button = cell->accessoryButton()) {
                    ScreenElement e{ScreenElement::Kind::Button, "(i)"};
                    e.view = button;
                    e.number = n;
                    elements.push_back(e);
                }
                // The element's text is the bare content, without the number, the selection star
                // or the accessory marks, so a row is found by the same text whatever its state.
                // Each label in the row also works as an alias.
                ScreenElement row{ScreenElement::Kind::Row, text};
                row.aliases = labels;
                row.number = n;
                row.view = cell;
                row.table = self;
                row.indexPath = ip;
                // The row goes before the controls inside it, so a search in list order meets the
                // row first.
                elements.insert(elements.begin(), row);
                if (editControl) elements.push_back(*editControl);
                // The revealed actions name one row of one table. The table is held weakly; if it
                // is gone, lock() gives null, which equals no table being drawn.
                if (revealed_ && revealed_->table.lock().get() == &table && revealed_->indexPath == ip) {
                    for (const auto& title : revealed_->titles) {
                        shown += "  [" + title + "]";
                        ScreenElement a{ScreenElement::Kind::RowAction, title};
                        a.table = self;
                        a.indexPath = ip;
                        a.number = n;
                        elements.push_back(a);
                    }
                }
                emitLine(shown, elements);
            }
            renderHeaderFooter(table.footerViewForSection(s), false);
        }
        if (table.tableFooterView()) renderView(*table.tableFooterView());
        // Other subviews the screen put on the table (a refresh control, an overlay).
        for (const auto& sub : table.subviews()) {
            // Cells, the table's own header and footer, and the background are left out here: the
            // first three were dealt with above, and the background is not drawn.
            if (std::dynamic_pointer_cast<UITableViewCell>(sub) || std::dynamic_pointer_cast<UITableViewHeaderFooterView>(sub) ||
                sub == table.tableHeaderView() || sub == table.tableFooterView() || sub == table.backgroundView()) {
                continue;
            }
            bool isSectionView = false;
            for (long s = 0; s < sections; ++s) {
                // Section headers and footers may be views of any class, so they are recognized by
                // comparing them with those of each section.
                isSectionView = isSectionView || sub == table.headerViewForSection(s) || sub == table.footerViewForSection(s);
            }
            if (!isSectionView) renderView(*sub);
        }
    }

    void renderCollection(UICollectionView& collection) {
        auto self = std::static_pointer_cast<UICollectionView>(collection.shared_from_this());
        auto visible = collection.indexPathsForVisibleItems();
        // Sorting keeps the items of a section together, so each section header is drawn once.
        std::sort(visible.begin(), visible.end());
        // No section has the number -1, so the first item always opens its section. Headers are
        // drawn only for sections that have a visible item.
        long section = -1;
        for (const auto& ip : visible) {
            if (ip.section != section) {
                section = ip.section;
                if (auto header = collection.supplementaryViewForElementKind(UICollectionElementKindSectionHeader, {section, 0})) {
                    renderHeaderFooter(header, true);
                }
            }
            auto cell = collection.cellForItemAtIndexPath(ip);
            if (!cell || !isVisible(*cell)) continue;
            std::vector<std::string> tokens, labels;
            std::vector<ScreenElement> elements;
            inlineTokens(*cell->contentView(), tokens, elements, labels);
            const std::string text = joined(tokens, "  ");
            const long n = ++rowNumber_;
            ScreenElement item{ScreenElement::Kind::Item, text};
            item.aliases = labels;
            item.number = n;
            item.view = cell;
            item.collection = self;
            item.indexPath = ip;
            elements.insert(elements.begin(), item);
            // An item without text still gets a line, as in "4. <item>", so it can be picked by
            // number. Its element text stays empty.
            emitLine(std::to_string(n) + ". " + (cell->isSelected() ? "*" : "") + (text.empty() ? "<item>" : text),
                     elements);
        }
    }

    // Draws an alert or action sheet between two star lines: title, message, fields, then the
    // actions together on one line. An alert with no title is headed "Alert" and a sheet
    // "Actions".
    void renderAlert(UIAlertController& alert) {
        const bool sheet = alert.preferredStyle() == UIAlertControllerStyle::ActionSheet;
        line("*** " + alert.title().value_or(sheet ? "Actions" : "Alert") + " ***");
        if (alert.message()) {
            std::istringstream in(*alert.message());
            std::string l;
            while (std::getline(in, l)) line(l);
        }
        for (const auto& field : alert.textFields()) {
            std::vector<ScreenElement> elements;
            // No label names an alert's field, so its element goes by the placeholder.
            const std::string t = token(*field, "", elements);
            emitLine(t, elements);
        }
        std::vector<std::string> parts;
        std::vector<ScreenElement> elements;
        auto self = std::static_pointer_cast<UIAlertController>(alert.shared_from_this());
        // Follows the order in which the alert displays its actions, which need not be the order
        // they were added in.
        for (const auto& action : alert.displayedActions()) {
            const std::string title = action->title().value_or("");
            parts.push_back(action->isEnabled() ? "(" + title + ")" : "(-" + title + "-)");
            ScreenElement e{ScreenElement::Kind::AlertAction, title};
            // The element carries the button as well as the alert and the action, so the action
            // can be reached without searching the view tree again.
            e.view = alert.buttonForAction(action);
            e.alert = self;
            e.action = action;
            e.enabled = action->isEnabled();
            elements.push_back(e);
        }
        emitLine(joined(parts, "  "), elements);
        line("***");
    }

    // Held by reference: the screen must outlive the Builder.
    Screen& screen_;
    // May be null when no row has its actions revealed.
    const ScreenRenderer::RevealedActions* revealed_;
    bool actionable_ = true;
    // Null when taps go to the elements themselves.
    std::shared_ptr<UIView> redirect_;
    bool shakingShown_ = false;
    // The last number given out; it is raised before use, so the first row is 1.
    long rowNumber_ = 0;
};

// Tells whether a layer blocks those below it. A view without a controller, or whose controller
// was not presented by another, does not.
bool isModal(UIView& view) {
    auto controller = view.viewControllerOfView();
    if (!controller || !controller->presentingViewController()) return false;
    // A screen presented over the current context covers only its context:
    // the bars around it (a search field, the tabs) can still be tapped.
    const auto style = controller->modalPresentationStyle();
    return style != UIModalPresentationStyle::CurrentContext && style != UIModalPresentationStyle::OverCurrentContext;
}

}  // namespace

Screen ScreenRenderer::render(const std::shared_ptr<UIWindow>& window, const RevealedActions* revealed) {
    Screen screen;
    if (!window) return screen;
    // Runs first because the drawing depends on current frames and on which rows are visible.
    window->layoutIfNeeded();
    const auto layers = window->subviews();
    // Layers below this index are not drawn at all.
    const size_t start = window->firstUncoveredSubviewIndex();
    size_t actionableFrom = start;
    for (size_t i = start; i < layers.size(); ++i) {
        // The last match wins, so the topmost visible modal layer decides. Layers below it are
        // still drawn but give no elements of their own.
        if (isVisible(*layers[i]) && isModal(*layers[i])) actionableFrom = i;
    }
    // Under a popover, what lies outside it can be tapped: the tap closes the popover.
    std::shared_ptr<UIView> outside;
    // Only a dimming view directly below the modal layer counts. The comparison also keeps the
    // index from going below the first drawn layer.
    if (actionableFrom > start) outside = std::dynamic_pointer_cast<UIPopoverDimmingView>(layers[actionableFrom - 1]);
    Builder builder(screen, revealed);
    for (size_t i = start; i < layers.size(); ++i) {
        builder.setActionable(i >= actionableFrom);
        // With the layers main, dimming view and popover, actionableFrom is 2 and outside is layer
        // 1. Main (0 + 1 < 2) gets the redirect, the dimming view (1 + 1 < 2 fails) gets none, and
        // the popover is acted on directly. Both settings are renewed for every layer because the
        // Builder keeps them.
        builder.setTapRedirect(outside && i + 1 < actionableFrom ? outside : nullptr);
        builder.renderLayer(*layers[i]);
    }
    return screen;
}

}  // namespace platform
