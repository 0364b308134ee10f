/*
 * Turns a visual format string into layout constraints in two passes. Parser::run reads the text
 * once from left to right and fills two lists, the elements (views and superview bars) and the
 * connections, where connection i joins elements i and i + 1. parse then looks the names up in the
 * views map, builds the spacing constraints pair by pair and the size constraints after them. The
 * parser knows nothing of the views, so an unknown view name gets through the first pass and is
 * reported by the second. A failure in either pass discards whatever was built and returns an
 * empty list.
 */
#include "platform/uikit/VisualFormatParser.h"

#include <cctype>
#include <cstdlib>
#include <optional>

#include "platform/log/DDLog.h"
#include "platform/uikit/NSLayoutConstraint.h"
#include "platform/uikit/UIView.h"

namespace platform {

namespace {

constexpr double kStandardSpacing = 8;
constexpr double kSuperviewSpacing = 20;

// After a successful parse either constant is set, from a number or a known metric, or viewName
// holds a name that is no metric. Code that reads a predicate tests constant first.
struct Predicate {
    NSLayoutRelation relation = NSLayoutRelation::Equal;
    std::optional<double> constant;
    std::string viewName;  // when the object is a view (sizes only)
    UILayoutPriority priority = UILayoutPriorityRequired;
};

// For a superview bar name and sizePredicates stay empty, so the size loop in parse passes over it
// without a special case.
struct Element {
    bool superview = false;
    std::string name;
    std::vector<Predicate> sizePredicates;
};

struct Connection {
    bool standard = false;
    std::vector<Predicate> predicates;  // empty and not standard: the two touch
};

// A recursive-descent reader. p_ is the first unread byte, and each method moves it past what it
// accepted. The text and the metrics are held by reference and must outlive the parser. run does
// not reset p_, so an instance serves one format.
class Parser {
public:
    Parser(const std::string& text, const std::map<std::string, double>& metrics) : s_(text), metrics_(metrics) {}

    // On success there is at least one view and exactly one connection fewer than elements; parse
    // relies on both. "|-[a]-8-[b]" gives three elements (bar, a, b) and two connections, the
    // first standard, the second with the constant 8.
    bool run(bool& vertical, std::vector<Element>& elements, std::vector<Connection>& connections) {
        skipSpaces();
        if (s_.compare(p_, 2, "H:") == 0) {
            p_ += 2;
        } else if (s_.compare(p_, 2, "V:") == 0) {
            vertical = true;
            p_ += 2;
        }
        skipSpaces();
        if (peek('|')) {
            ++p_;
            elements.push_back({true, {}, {}});
            Connection c;
            if (!connection(c)) return false;
            connections.push_back(c);
        }
        for (;;) {
            Element view;
            if (!viewElement(view)) return false;
            elements.push_back(view);
            skipSpaces();
            if (p_ >= s_.size()) return true;
            Connection c;
            if (!connection(c)) return false;
            connections.push_back(c);
            skipSpaces();
            // A bar here closes the format, so only spaces may follow it. Without a bar the loop
            // goes round and requires another view.
            if (peek('|')) {
                ++p_;
                elements.push_back({true, {}, {}});
                skipSpaces();
                return p_ >= s_.size() || fail("text after the closing superview bar");
            }
        }
    }

    const std::string& message() const { return message_; }

private:
    // Returns false so that a caller can record the message and give up in one statement. The
    // position is the zero-based offset of the first unread byte.
    bool fail(const std::string& what) {
        message_ = "Unable to parse constraint format: " + what + " at position " + std::to_string(p_);
        return false;
    }
    void skipSpaces() {
        while (p_ < s_.size() && std::isspace(static_cast<unsigned char>(s_[p_]))) ++p_;
    }
    bool peek(char c) const { return p_ < s_.size() && s_[p_] == c; }

    bool identifier(std::string& out) {
        const size_t start = p_;
        if (p_ < s_.size() && (std::isalpha(static_cast<unsigned char>(s_[p_])) || s_[p_] == '_')) {
            ++p_;
            while (p_ < s_.size() && (std::isalnum(static_cast<unsigned char>(s_[p_])) || s_[p_] == '_')) ++p_;
        }
        out = s_.substr(start, p_ - start);
        return !out.empty();
    }

    bool number(double& out) {
        const char* begin = s_.c_str() + p_;
        char* end = nullptr;
        // strtod stops at the first character that cannot belong to the number: in "20-[a]" it
        // reads 20 and p_ moves by 2, leaving the '-' for connection. When nothing was read, end
        // equals begin and p_ stays put.
        out = std::strtod(begin, &end);
        if (end == begin) return false;
        p_ += static_cast<size_t>(end - begin);
        return true;
    }

    // A number or a metric name; a name that is no metric is left for the caller.
    bool constantOrName(std::optional<double>& constant, std::string& name) {
        // emplace gives number a place to write to, but it also leaves constant set when no number
        // follows. The reset below undoes that, as otherwise a view name would pass for the
        // constant 0.
        if (number(constant.emplace())) return true;
        constant.reset();
        if (!identifier(name)) return fail("a constant or name was expected");
        // Metrics are looked up first, so a metric hides a view of the same name in a size
        // predicate.
        auto it = metrics_.find(name);
        if (it != metrics_.end()) {
            constant = it->second;
            name.clear();
        }
        return true;
    }

    bool predicate(Predicate& out) {
        skipSpaces();
        // p_ may equal the length of the text here; compare accepts that position and simply finds
        // no match. With no operator the relation stays Equal, so "(50)" and "(==50)" mean the
        // same.
        if (s_.compare(p_, 2, "==") == 0) {
            p_ += 2;
        } else if (s_.compare(p_, 2, ">=") == 0) {
            out.relation = NSLayoutRelation::GreaterThanOrEqual;
            p_ += 2;
        } else if (s_.compare(p_, 2, "<=") == 0) {
            out.relation = NSLayoutRelation::LessThanOrEqual;
            p_ += 2;
        }
        skipSpaces();
        if (!constantOrName(out.constant, out.viewName)) return false;
        skipSpaces();
        if (peek('@')) {
            ++p_;
            std::optional<double> priority;
            std::string name;
            if (!constantOrName(priority, name)) return false;
            // A name is acceptable as the object of a size, but a priority has to be a number, so
            // a name left over here is an error.
            if (!priority) return fail("unknown priority metric '" + name + "'");
            out.priority = static_cast<UILayoutPriority>(*priority);
        }
        return true;
    }

    bool predicateList(std::vector<Predicate>& out) {
        // Without a parenthesis just one constant is read, with no relation, priority or list.
        // viewElement calls this only after seeing '(', so this branch serves spacings alone.
        if (!peek('(')) {
            Predicate simple;
            if (!constantOrName(simple.constant, simple.viewName)) return false;
            if (!simple.constant) return fail("unknown metric '" + simple.viewName + "'");
            out.push_back(simple);
            return true;
        }
        ++p_;
        for (;;) {
            Predicate one;
            if (!predicate(one)) return false;
            out.push_back(one);
            skipSpaces();
            if (peek(',')) {
                ++p_;
                continue;
            }
            if (peek(')')) {
                ++p_;
                return true;
            }
            return fail("')' or ',' was expected");
        }
    }

    bool connection(Connection& out) {
        skipSpaces();
        // Nothing is consumed here. If neither a view nor a bar follows, as in "[a]x", the error
        // comes from the next viewElement call.
        if (!peek('-')) return true;  // the views touch
        ++p_;
        skipSpaces();
        // A single '-' is the whole connection, and the bracket or bar is left for run. Anything
        // else is a spacing, which needs a second '-' behind it.
        if (peek('[') || peek('|')) {
            out.standard = true;
            return true;
        }
        if (!predicateList(out.predicates)) return false;
        skipSpaces();
        if (!peek('-')) return fail("'-' was expected after a spacing");
        ++p_;
        return true;
    }

    bool viewElement(Element& out) {
        skipSpaces();
        if (!peek('[')) return fail("'[' was expected");
        ++p_;
        skipSpaces();
        if (!identifier(out.name)) return fail("a view name was expected");
        skipSpaces();
        if (peek('(')) {
            if (!predicateList(out.sizePredicates)) return false;
        }
        skipSpaces();
        if (!peek(']')) return fail("']' was expected");
        ++p_;
        return true;
    }

    const std::string& s_;
    const std::map<std::string, double>& metrics_;
    size_t p_ = 0;
    std::string message_;
};

}  // namespace

std::vector<std::shared_ptr<NSLayoutConstraint>> VisualFormatParser::parse(
    const std::string& format, const std::map<std::string, double>& metrics,
    const std::map<std::string, std::shared_ptr<UILayoutItem>>& views, Error* error) {
    bool vertical = false;
    std::vector<Element> elements;
    std::vector<Connection> connections;
    Parser parser(format, metrics);
    auto failWith = [&](const std::string& message) {
        DDLogError("{} in '{}'", message, format);
        fail(error, Error::withDescription(NSCocoaErrorDomain, 1, message + " in '" + format + "'"));
        return std::vector<std::shared_ptr<NSLayoutConstraint>>{};
    };
    if (!parser.run(vertical, elements, connections)) return failWith(parser.message());

    auto itemNamed = [&](const std::string& name) -> std::shared_ptr<UILayoutItem> {
        auto it = views.find(name);
        return it == views.end() ? nullptr : it->second;
    };
    std::shared_ptr<UILayoutItem> superview;
    // Every view is looked up before a constraint is made, so the later lookups by element name
    // cannot come back null. The superview is the first non-null container found among the views.
    for (const auto& e : elements) {
        if (e.superview) continue;
        auto item = itemNamed(e.name);
        if (!item) return failWith("'" + e.name + "' is not a key in the views dictionary");
        if (!superview) superview = item->layoutContainerView();
    }
    const bool usesSuperview = elements.front().superview || elements.back().superview;
    if (usesSuperview && !superview) return failWith("a view of the format has no superview");

    const auto lead = vertical ? NSLayoutAttribute::Top : NSLayoutAttribute::Leading;
    const auto trail = vertical ? NSLayoutAttribute::Bottom : NSLayoutAttribute::Trailing;
    const auto size = vertical ? NSLayoutAttribute::Height : NSLayoutAttribute::Width;
    std::vector<std::shared_ptr<NSLayoutConstraint>> out;

    for (size_t i = 0; i + 1 < elements.size(); ++i) {
        const Element& a = elements[i];
        const Element& b = elements[i + 1];
        const Connection& c = connections[i];
        std::vector<Predicate> predicates = c.predicates;
        if (predicates.empty()) {
            Predicate p;
            // "|-[a]-[b]|" gets 20 for the first gap, 8 for the second and 0 for the last, where
            // the two touch.
            p.constant = c.standard ? ((a.superview || b.superview) ? kSuperviewSpacing : kStandardSpacing) : 0.0;
            predicates.push_back(p);
        }
        // Each predicate of a list becomes its own constraint, so "-(>=8,<=20)-" yields two for
        // the same pair.
        for (const auto& p : predicates) {
            if (!p.constant) return failWith("a spacing must be a constant");
            std::shared_ptr<NSLayoutConstraint> constraint;
            // The item further along the axis comes first in all three cases, so a positive
            // constant is a gap and the relation keeps its direction: "[a]-(>=8)-[b]" becomes
            // b.leading >= a.trailing + 8, and "[a]-20-|" becomes superview.trailing == a.trailing
            // + 20.
            if (a.superview) {
                constraint = NSLayoutConstraint::constraintWithItem(itemNamed(b.name), lead, p.relation, superview, lead,
                                                                    1, *p.constant);
            } else if (b.superview) {
                constraint = NSLayoutConstraint::constraintWithItem(superview, trail, p.relation, itemNamed(a.name),
                                                                    trail, 1, *p.constant);
            } else {
                constraint = NSLayoutConstraint::constraintWithItem(itemNamed(b.name), lead, p.relation,
                                                                    itemNamed(a.name), trail, 1, *p.constant);
            }
            constraint->setPriority(p.priority);
            out.push_back(constraint);
        }
    }
    for (const auto& e : elements) {
        for (const auto& p : e.sizePredicates) {
            std::shared_ptr<NSLayoutConstraint> constraint;
            if (p.constant) {
                constraint = NSLayoutConstraint::constraintWithItem(itemNamed(e.name), size, p.relation, nullptr,
                                                                    NSLayoutAttribute::NotAnAttribute, 1, *p.constant);
            } else {
                // Names inside size predicates were not covered by the lookup loop above, so they
                // are checked here.
                auto other = itemNamed(p.viewName);
                if (!other) return failWith("'" + p.viewName + "' is not a key in the views dictionary");
                constraint = NSLayoutConstraint::constraintWithItem(itemNamed(e.name), size, p.relation, other, size, 1, 0);
            }
            constraint->setPriority(p.priority);
            out.push_back(constraint);
        }
    }
    return out;
}

}  // namespace platform
