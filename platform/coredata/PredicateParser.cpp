/*
 * Turns a predicate format and its arguments into a tree of nodes. The whole format is split into
 * tokens before the grammar runs; recursive descent then reads them with OR binding loosest, then
 * AND, then NOT, then a parenthesis, a constant predicate or a comparison. Arguments are taken one
 * by one as the grammar meets their specifiers, and enter the tree as values or key paths without
 * being tokenized. A failure travels up as false, with the first message and its byte offset kept,
 * and run makes the caller's error from them.
 */
#include "platform/coredata/PredicateParser.h"

#include <cctype>
#include <charconv>
#include <cstdlib>
#include <string>

#include "platform/coredata/CoreDataErrors.h"

namespace platform {

namespace {

// Keywords have no kinds of their own. They come out as Identifier and the grammar tells them
// apart by where they stand, so a word such as IN can still be a later component of a key path.
enum class Tok {
    End,
    Identifier,  // a word: key path component or keyword
    Text,        // quoted text
    Integer,
    Real,
    ValueArg,  // %@
    KeyArg,    // %K
    LParen,
    RParen,
    LBrace,
    RBrace,
    Comma,
    Dot,
    Options,  // [cd]
    Equal,
    NotEqual,
    Less,
    LessOrEqual,
    Greater,
    GreaterOrEqual,
    AndOp,
    OrOp,
    Bang,
};

// The kind decides which of text, integer and real means anything. The position is a byte offset
// in the format, kept for error messages.
struct Token {
    Tok kind = Tok::End;
    std::string text;
    int64_t integer = 0;
    double real = 0;
    size_t position = 0;
};

std::string upper(std::string_view s) {
    std::string out(s);
    // The cast matters where char is signed: a negative value other than EOF is undefined for the
    // cctype functions.
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

// Digits are left out here and allowed by isIdentChar, so 2nd is not a word but a malformed
// number.
bool isIdentStart(char c) {
    auto u = static_cast<unsigned char>(c);
    return std::isalpha(u) || c == '_';
}
bool isIdentChar(char c) {
    auto u = static_cast<unsigned char>(c);
    return std::isalnum(u) || c == '_';
}

// Good for a single run, as the tokens, the position and the argument count are never reset. It
// holds only a view of the format and a reference to the arguments, so both must outlive it.
class Parser {
public:
    Parser(std::string_view format, const std::vector<NSPredicateArgument>& args) : src_(format), args_(args) {}

    std::optional<PredicateNode> run(Error* error) {
        if (!tokenize()) return fail(error);
        PredicateNode root;
        if (!parseOr(root, 0)) return fail(error);
        // The grammar stops at the first token it cannot use, so leftovers have to be caught here:
        // a == 1 b fails at offset 7.
        if (peek().kind != Tok::End) {
            setError("unexpected text", peek().position);
            return fail(error);
        }
        // This also catches a specifier written inside quotes, which is plain text: name == '%@'
        // with one argument leaves that argument unused.
        if (nextArg_ != args_.size()) {
            setError("more arguments than format specifiers", src_.size());
            return fail(error);
        }
        return root;
    }

private:
    std::optional<PredicateNode> fail(Error* error) {
        // The caller may pass null and learn of the failure from the empty result alone.
        if (error)
            *error = coreDataError(NSFormattingError, "Unable to parse the format string \"" + std::string(src_) +
                                                          "\": " + message_ + " at offset " + std::to_string(errorAt_));
        return std::nullopt;
    }

    // Keeps the first error and ignores later ones. The result is false in either case, so a
    // caller can report and fail in one return statement.
    bool setError(std::string message, size_t position) {
        if (message_.empty()) {
            message_ = std::move(message);
            errorAt_ = position;
        }
        return false;
    }

    // ---- tokens ----

    bool tokenize() {
        size_t i = 0;
        // For tokens fully described by their kind. It also moves i past the token, so a branch
        // that uses it must not advance i again.
        auto push = [&](Tok k, size_t at, size_t len) {
            Token t;
            t.kind = k;
            t.position = at;
            i = at + len;
            tokens_.push_back(std::move(t));
        };
        while (i < src_.size()) {
            char c = src_[i];
            if (std::isspace(static_cast<unsigned char>(c))) {
                ++i;
                continue;
            }
            size_t at = i;
            // One byte of lookahead tells <= from < and %@ from %K. Two-byte operators are tested
            // before their one-byte beginnings, or <= would split into < and =. At the end of the
            // format this is a null byte, which completes no operator.
            char n = i + 1 < src_.size() ? src_[i + 1] : '\0';
            if (isIdentStart(c)) {
                size_t j = i;
                while (j < src_.size() && isIdentChar(src_[j])) ++j;
                Token t;
                t.kind = Tok::Identifier;
                // The spelling is kept as written because it may become a key; keywords are
                // upper-cased only when compared.
                t.text = std::string(src_.substr(i, j - i));
                t.position = at;
                tokens_.push_back(std::move(t));
                i = j;
            } else if (c == '\'' || c == '"') {
                Token t;
                t.kind = Tok::Text;
                t.position = at;
                size_t j = i + 1;
                bool closed = false;
                while (j < src_.size()) {
                    char d = src_[j];
                    if (d == c) {
                        closed = true;
                        ++j;
                        break;
                    }
                    // A backslash and n, t or r give a control character; before any other byte
                    // the backslash is dropped, so \' puts a quote in the text without closing it.
                    // A backslash as the very last byte is taken literally, and the text then
                    // fails as unterminated.
                    if (d == '\\' && j + 1 < src_.size()) {
                        char e = src_[j + 1];
                        t.text.push_back(e == 'n' ? '\n' : e == 't' ? '\t' : e == 'r' ? '\r' : e);
                        j += 2;
                        continue;
                    }
                    t.text.push_back(d);
                    ++j;
                }
                if (!closed) return setError("unterminated quoted text", at);
                tokens_.push_back(std::move(t));
                i = j;
            } else if (std::isdigit(static_cast<unsigned char>(c)) ||
                       ((c == '-' || c == '+') && (std::isdigit(static_cast<unsigned char>(n)) || n == '.')) ||
                       (c == '.' && std::isdigit(static_cast<unsigned char>(n)))) {
                // Tested before the lone dot, so .5 is a real while the dot in owner.name is a
                // separator. A sign belongs to the number only when a digit or a dot follows it
                // directly.
                if (!number(i)) return false;
            } else if (c == '%') {
                if (n == '@')
                    push(Tok::ValueArg, at, 2);
                else if (n == 'K')
                    push(Tok::KeyArg, at, 2);
                else
                    return setError("unsupported format specifier", at);
            } else if (c == '[') {
                size_t j = i + 1;
                std::string opts;
                while (j < src_.size() && src_[j] != ']') opts.push_back(src_[j++]);
                if (j >= src_.size()) return setError("unterminated options", at);
                // Letters may come in either case and in any number, none included. N is accepted
                // here, but parseComparison reads only C and D.
                for (char o : upper(opts))
                    if (o != 'C' && o != 'D' && o != 'N') return setError("unknown option", at);
                Token t;
                t.kind = Tok::Options;
                t.text = upper(opts);
                t.position = at;
                tokens_.push_back(std::move(t));
                i = j + 1;
            } else if (c == '(')
                push(Tok::LParen, at, 1);
            else if (c == ')')
                push(Tok::RParen, at, 1);
            else if (c == '{')
                push(Tok::LBrace, at, 1);
            else if (c == '}')
                push(Tok::RBrace, at, 1);
            else if (c == ',')
                push(Tok::Comma, at, 1);
            else if (c == '.')
                push(Tok::Dot, at, 1);
            else if (c == '=' && n == '=')
                push(Tok::Equal, at, 2);
            else if (c == '=' && n == '<')
                push(Tok::LessOrEqual, at, 2);
            else if (c == '=' && n == '>')
                push(Tok::GreaterOrEqual, at, 2);
            else if (c == '=')
                push(Tok::Equal, at, 1);
            else if (c == '!' && n == '=')
                push(Tok::NotEqual, at, 2);
            else if (c == '!')
                push(Tok::Bang, at, 1);
            else if (c == '<' && n == '>')
                push(Tok::NotEqual, at, 2);
            else if (c == '<' && n == '=')
                push(Tok::LessOrEqual, at, 2);
            else if (c == '<')
                push(Tok::Less, at, 1);
            else if (c == '>' && n == '=')
                push(Tok::GreaterOrEqual, at, 2);
            else if (c == '>')
                push(Tok::Greater, at, 1);
            else if (c == '&' && n == '&')
                push(Tok::AndOp, at, 2);
            else if (c == '|' && n == '|')
                push(Tok::OrOp, at, 2);
            else
                return setError("unexpected character", at);
        }
        // The closing End token keeps the list from ever being empty, which peek and take rely on,
        // and gives errors at the end of the format an offset.
        Token end;
        end.position = src_.size();
        tokens_.push_back(end);
        return true;
    }

    // Reads an optional sign, digits, a fraction and an exponent from i, and moves i past them
    // only on success. A dot or an exponent makes the number a real, so 1. and 1e3 are reals and
    // 13 is an integer.
    bool number(size_t& i) {
        size_t at = i, j = i;
        if (src_[j] == '-' || src_[j] == '+') ++j;
        bool real = false;
        while (j < src_.size() && std::isdigit(static_cast<unsigned char>(src_[j]))) ++j;
        if (j < src_.size() && src_[j] == '.') {
            real = true;
            ++j;
            while (j < src_.size() && std::isdigit(static_cast<unsigned char>(src_[j]))) ++j;
        }
        if (j < src_.size() && (src_[j] == 'e' || src_[j] == 'E')) {
            // The exponent is accepted only if a digit follows the e and its optional sign.
            // Otherwise j stays on the e, and the next test rejects 1e as malformed.
            size_t k = j + 1;
            if (k < src_.size() && (src_[k] == '-' || src_[k] == '+')) ++k;
            if (k < src_.size() && std::isdigit(static_cast<unsigned char>(src_[k]))) {
                real = true;
                j = k;
                while (j < src_.size() && std::isdigit(static_cast<unsigned char>(src_[j]))) ++j;
            }
        }
        // Without this, 12abc would be read as the number 12 followed by a word.
        if (j < src_.size() && isIdentChar(src_[j])) return setError("malformed number", at);
        std::string text(src_.substr(at, j - at));
        // from_chars does not accept a leading plus sign.
        if (!text.empty() && text[0] == '+') text.erase(0, 1);
        Token t;
        t.position = at;
        if (!real) {
            auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), t.integer);
            // 9223372036854775807 still fits; one more is out of range and goes through strtod as
            // a real, losing exactness.
            if (ec != std::errc() || p != text.data() + text.size())
                real = true;  // too large: a real
            else
                t.kind = Tok::Integer;
        }
        if (real) {
            char* endp = nullptr;
            t.real = std::strtod(text.c_str(), &endp);
            // Catches a sign and a dot without digits, such as -. on its own, which gets this far
            // as a real.
            if (endp != text.c_str() + text.size()) return setError("malformed number", at);
            t.kind = Tok::Real;
        }
        tokens_.push_back(std::move(t));
        i = j;
        return true;
    }

    // Looking past the end gives the End token again, so callers need no bounds test.
    const Token& peek(size_t ahead = 0) const {
        size_t k = pos_ + ahead;
        return k < tokens_.size() ? tokens_[k] : tokens_.back();
    }
    // Never steps beyond End, so taking at the end repeats it. The reference stays valid through
    // the parse because no token is added once the grammar runs.
    const Token& take() {
        const Token& t = peek();
        if (pos_ < tokens_.size() - 1) ++pos_;
        return t;
    }
    // The word must be given in upper case, as only the token is converted. Quoted text never
    // matches, since its kind differs.
    bool isWord(const Token& t, const char* word) const { return t.kind == Tok::Identifier && upper(t.text) == word; }

    // ---- grammar ----

    bool tooDeep(int depth) {
        // Called on entry to each predicate level, so a long row of ( or ! ends in an error and
        // not in an exhausted stack. A pair of parentheses costs four levels, parseOr down to
        // parsePrimary, and a NOT costs one.
        if (depth <= PredicateParser::kMaxDepth) return false;
        setError("nesting too deep", peek().position);
        return true;
    }

    bool parseOr(PredicateNode& out, int depth) {
        if (tooDeep(depth)) return false;
        PredicateNode first;
        if (!parseAnd(first, depth + 1)) return false;
        // A lone operand is passed up as it is, so a plain comparison is not wrapped in an OR of
        // one child.
        if (!(isWord(peek(), "OR") || peek().kind == Tok::OrOp)) {
            out = std::move(first);
            return true;
        }
        out = PredicateNode{};
        out.kind = PredicateNode::Kind::Or;
        out.children.push_back(std::move(first));
        // Repeated operators add to one node: a OR b OR c becomes a single OR with three children,
        // in written order.
        while (isWord(peek(), "OR") || peek().kind == Tok::OrOp) {
            take();
            PredicateNode next;
            if (!parseAnd(next, depth + 1)) return false;
            out.children.push_back(std::move(next));
        }
        return true;
    }

    // Being called by parseOr makes AND bind tighter: a == 1 OR b == 2 AND c == 3 becomes an OR of
    // a == 1 and the AND of the other two.
    bool parseAnd(PredicateNode& out, int depth) {
        if (tooDeep(depth)) return false;
        PredicateNode first;
        if (!parseNot(first, depth + 1)) return false;
        if (!(isWord(peek(), "AND") || peek().kind == Tok::AndOp)) {
            out = std::move(first);
            return true;
        }
        out = PredicateNode{};
        out.kind = PredicateNode::Kind::And;
        out.children.push_back(std::move(first));
        while (isWord(peek(), "AND") || peek().kind == Tok::AndOp) {
            take();
            PredicateNode next;
            if (!parseNot(next, depth + 1)) return false;
            out.children.push_back(std::move(next));
        }
        return true;
    }

    // Applies to the next primary only, so NOT a == 1 AND b == 2 negates just the first
    // comparison. It calls itself to allow NOT NOT, and one child is stored per NOT.
    bool parseNot(PredicateNode& out, int depth) {
        if (tooDeep(depth)) return false;
        if (isWord(peek(), "NOT") || peek().kind == Tok::Bang) {
            take();
            PredicateNode inner;
            if (!parseNot(inner, depth + 1)) return false;
            out = PredicateNode{};
            out.kind = PredicateNode::Kind::Not;
            out.children.push_back(std::move(inner));
            return true;
        }
        return parsePrimary(out, depth + 1);
    }

    bool parsePrimary(PredicateNode& out, int depth) {
        if (tooDeep(depth)) return false;
        const Token& t = peek();
        // Parentheses group whole predicates, never operands: (a) == 1 fails at the closing
        // parenthesis, where a comparison operator is expected.
        if (t.kind == Tok::LParen) {
            take();
            if (!parseOr(out, depth + 1)) return false;
            if (peek().kind != Tok::RParen) return setError("missing )", peek().position);
            take();
            return true;
        }
        if (isWord(t, "TRUEPREDICATE") || isWord(t, "FALSEPREDICATE")) {
            out = PredicateNode{};
            out.kind = isWord(t, "TRUEPREDICATE") ? PredicateNode::Kind::True : PredicateNode::Kind::False;
            take();
            return true;
        }
        return parseComparison(out);
    }

    // Reads left side, operator, options and right side strictly in that order, which also fixes
    // the order of arguments: %K == %@ takes the key first and the value second.
    bool parseComparison(PredicateNode& out) {
        out = PredicateNode{};
        out.kind = PredicateNode::Kind::Comparison;
        if (!parseOperand(out.lhs, 0)) return false;
        const Token& t = take();
        switch (t.kind) {
            case Tok::Equal:
                out.op = PredicateOperator::Equal;
                break;
            case Tok::NotEqual:
                out.op = PredicateOperator::NotEqual;
                break;
            case Tok::Less:
                out.op = PredicateOperator::Less;
                break;
            case Tok::LessOrEqual:
                out.op = PredicateOperator::LessOrEqual;
                break;
            case Tok::Greater:
                out.op = PredicateOperator::Greater;
                break;
            case Tok::GreaterOrEqual:
                out.op = PredicateOperator::GreaterOrEqual;
                break;
            default:
                if (isWord(t, "IN"))
                    out.op = PredicateOperator::In;
                else if (isWord(t, "LIKE"))
                    out.op = PredicateOperator::Like;
                else if (isWord(t, "BEGINSWITH"))
                    out.op = PredicateOperator::BeginsWith;
                else if (isWord(t, "ENDSWITH"))
                    out.op = PredicateOperator::EndsWith;
                else if (isWord(t, "CONTAINS"))
                    out.op = PredicateOperator::Contains;
                else if (isWord(t, "MATCHES") || isWord(t, "BETWEEN"))
                    return setError("unsupported operator", t.position);
                else
                    return setError("expected a comparison operator", t.position);
        }
        if (peek().kind == Tok::Options) {
            // Options stand between the operator and the right side, as in name CONTAINS[cd] 'x',
            // and are stored whatever the operator is.
            const std::string& o = take().text;
            out.caseInsensitive = o.find('C') != std::string::npos;
            out.diacriticInsensitive = o.find('D') != std::string::npos;
        }
        return parseOperand(out.rhs, 0);
    }

    bool parseOperand(PredicateOperand& out, int depth) {
        // This depth counts nested lists, starting from 0 for each side of a comparison, apart
        // from the depth of the predicate around it.
        if (depth > PredicateParser::kMaxDepth) return setError("nesting too deep", peek().position);
        const Token t = take();
        // The reset leaves a null constant, which is what the branches for NIL and for an empty
        // object return without setting anything.
        out = PredicateOperand{};
        switch (t.kind) {
            case Tok::Text:
                out.constant = Value(t.text);
                return true;
            case Tok::Integer:
                out.constant = Value(static_cast<long long>(t.integer));
                return true;
            case Tok::Real:
                out.constant = Value(t.real);
                return true;
            case Tok::ValueArg:
                return valueArgument(out, t.position);
            case Tok::KeyArg:
                return keyArgument(out, t.position);
            case Tok::LBrace:
                return list(out, depth);
            case Tok::Identifier:
                return identifier(out, t);
            default:
                return setError("expected a value or key", t.position);
        }
    }

    // Literals are matched first and in any case, so a bare key named no or null is read as a
    // value. Such a key has to come in through %K.
    bool identifier(PredicateOperand& out, const Token& t) {
        const std::string word = upper(t.text);
        if (word == "YES" || word == "TRUE") {
            out.constant = Value(true);
            return true;
        }
        if (word == "NO" || word == "FALSE") {
            out.constant = Value(false);
            return true;
        }
        if (word == "NIL" || word == "NULL") return true;  // a null constant
        static const char* const kReserved[] = {
            "AND", "OR",  "NOT",  "IN",   "LIKE", "BEGINSWITH", "ENDSWITH", "CONTAINS",      "MATCHES",       "BETWEEN",
            "ANY", "ALL", "SOME", "NONE", "SELF", "SUBQUERY",   "FUNCTION", "TRUEPREDICATE", "FALSEPREDICATE"};
        // Only the first component is checked against these words, which turns a misplaced keyword
        // into a clear error and not into a key.
        for (const char* r : kReserved)
            if (word == r) return setError("unsupported keyword " + t.text, t.position);
        out.kind = PredicateOperand::Kind::KeyPath;
        out.keyPath.push_back(t.text);
        // Each dot must be followed by a word, so owner. and owner..name fail at the token after
        // the dot.
        while (peek().kind == Tok::Dot) {
            take();
            const Token& part = take();
            if (part.kind != Tok::Identifier) return setError("malformed key path", part.position);
            out.keyPath.push_back(part.text);
        }
        return true;
    }

    bool list(PredicateOperand& out, int depth) {
        Value::Array items;
        // An empty list is a valid array without elements. It is handled apart because the loop
        // below demands a value first, which also makes {1, } an error.
        if (peek().kind == Tok::RBrace) {
            take();
            out.constant = Value(std::move(items));
            return true;
        }
        for (;;) {
            PredicateOperand item;
            if (!parseOperand(item, depth + 1)) return false;
            // Keys and stored objects are refused, as the array can hold only values. NIL, nested
            // lists and %@ values are constants and pass.
            if (item.kind != PredicateOperand::Kind::Constant)
                return setError("a list holds values only", peek().position);
            items.push_back(std::move(item.constant));
            const Token& sep = take();
            if (sep.kind == Tok::RBrace) break;
            if (sep.kind != Tok::Comma) return setError("expected , or }", sep.position);
        }
        out.constant = Value(std::move(items));
        return true;
    }

    // Hands out the arguments in sequence; nextArg_ is also what run compares with their count.
    // The position serves only the error message.
    const NSPredicateArgument* nextArgument(size_t position) {
        if (nextArg_ >= args_.size()) {
            setError("not enough arguments", position);
            return nullptr;
        }
        return &args_[nextArg_++];
    }

    bool valueArgument(PredicateOperand& out, size_t position) {
        const NSPredicateArgument* arg = nextArgument(position);
        if (!arg) return false;
        if (arg->isObject) {
            if (arg->objectKey == 0) return true;  // an empty object is nil
            out.kind = PredicateOperand::Kind::Object;
            out.objectEntity = arg->objectEntity;
            out.objectKey = arg->objectKey;
            return true;
        }
        // Arrays pass, which is how IN receives its list from an argument.
        if (arg->value.dictionary()) return setError("a dictionary is not a predicate value", position);
        out.constant = arg->value;
        return true;
    }

    // Splits the argument at its dots, so owner.name gives owner and name. A dot written after %K
    // in the format does not extend the path; it fails where an operator is expected.
    bool keyArgument(PredicateOperand& out, size_t position) {
        const NSPredicateArgument* arg = nextArgument(position);
        if (!arg) return false;
        const std::string* text = arg->value.string();
        // This check is what lets the split below assume at least one component and no empty ones.
        // Reserved words are not refused, so keys named like keywords can be passed this way.
        if (arg->isObject || !text || !PredicateParser::isKeyPath(*text))
            return setError("%K needs a key path", position);
        out.kind = PredicateOperand::Kind::KeyPath;
        size_t start = 0;
        for (;;) {
            size_t dot = text->find('.', start);
            out.keyPath.push_back(text->substr(start, dot == std::string::npos ? std::string::npos : dot - start));
            if (dot == std::string::npos) break;
            start = dot + 1;
        }
        return true;
    }

    std::string_view src_;
    const std::vector<NSPredicateArgument>& args_;
    std::vector<Token> tokens_;
    size_t pos_ = 0;
    size_t nextArg_ = 0;
    std::string message_;
    size_t errorAt_ = 0;
};

}  // namespace

// Accepts up to 512 bytes of words joined by single dots. atStart is true where a component must
// begin, so a dot met there means an empty component, as in .a or a..b.
bool PredicateParser::isKeyPath(std::string_view text) {
    if (text.empty() || text.size() > 512) return false;
    bool atStart = true;
    for (char c : text) {
        if (c == '.') {
            if (atStart) return false;
            atStart = true;
        } else if (atStart) {
            if (!isIdentStart(c)) return false;
            atStart = false;
        } else if (!isIdentChar(c)) {
            return false;
        }
    }
    // Still at a start means the text ended in a dot.
    return !atStart;
}

// An empty format is an error at offset 0, since a comparison's first operand is missing; a
// predicate that holds for everything is written TRUEPREDICATE.
std::optional<PredicateNode> PredicateParser::parse(std::string_view format,
                                                    const std::vector<NSPredicateArgument>& arguments, Error* error) {
    Parser parser(format, arguments);
    return parser.run(error);
}

}  // namespace platform
