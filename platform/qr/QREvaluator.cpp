/*
 * Turns a report expression into a tree and calculates it against an environment that supplies
 * fields, clock, page number and formats. Prepare() runs the text through lexer and parser once;
 * Value() then walks the tree as often as needed without changing it. Aggregates keep their
 * running totals in the tree nodes, so Update() has to run once for each record before Value() can
 * show a result, and Reset() starts the totals again. Syntax and calculation errors are thrown as
 * EQRExpressionError. QRFormatFloat() writes a number by a format picture and also serves
 * FORMATNUMERIC.
 */
#include "platform/qr/QREvaluator.h"

#include <QDateTime>
#include <cmath>
#include <vector>

// --- values -------------------------------------------------------------------

TQRValue TQRValue::FromVariant(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return TQRValue();
    // The numeric types listed here all end up as a double, which is exact for whole numbers up to
    // 2^53. A type not listed is taken by its text.
    switch (v.typeId()) {
    case QMetaType::Bool: return OfBool(v.toBool());
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
    case QMetaType::UShort: return OfNumber(v.toDouble());
    case QMetaType::QDate: return OfDate(QDateToDateTime(v.toDate()));
    case QMetaType::QDateTime: return OfDate(QDateTimeToDateTime(v.toDateTime()));
    default: return OfText(v.toString());
    }
}

double TQRValue::AsNumber() const
{
    switch (kind) {
    case Null: return 0;
    case String: {
        double d = 0;
        if (TryStrToFloat(text.trimmed(), d))
            return d;
        bool ok = false;
        d = text.trimmed().toDouble(&ok);
        return ok ? d : 0;
    }
    default: return number;
    }
}

bool TQRValue::AsBool() const
{
    // Only the word "true", in any case, is true as text. The text "1" is false, because text does
    // not reach the numeric test below.
    if (kind == String)
        return text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
    return AsNumber() != 0;
}

QString TQRValue::AsText(const TFormatSettings &fs) const
{
    switch (kind) {
    case Null: return QString();
    case Bool: return number != 0 ? QStringLiteral("True") : QStringLiteral("False");
    case Number: return FloatToStr(number, fs);
    case Date: {
        // The whole part of a date value counts days and the fraction is the time of day. So
        // 45000.5 prints with its time, noon, while 45000 prints as a date alone.
        if (number == std::floor(number))
            return DateToStr(number, fs);
        return DateTimeToStr(number, fs);
    }
    case String: return text;
    }
    return QString();
}

// --- syntax tree --------------------------------------------------------------

struct TQREvaluator::Node
{
    // The type decides which of the fields below carry meaning. Literal is the default, so a fresh
    // node is already a valid constant.
    enum Type { Literal, FieldRef, Unary, Binary, Call, Aggregate };
    Type type = Literal;
    TQRValue literal;
    QString qualifier, name; // FieldRef; Call/Aggregate: name
    QString op;              // Unary, Binary
    // Operands or call arguments in the order they were written; the evaluator picks them by
    // position.
    std::vector<std::unique_ptr<Node>> args;
    // aggregate state
    double sum = 0;
    double count = 0;
    // False until a first value has been stored in minV and maxV; until then MIN and MAX give
    // null.
    bool has = false;
    TQRValue minV, maxV;
};

namespace {

using Node = TQREvaluator::Node;

struct Token
{
    enum Kind { End, Number, String, Ident, Op, LParen, RParen, Comma, Dot };
    Kind kind = End;
    QString text;
    double number = 0;
    // Counted from 1, for use in error messages.
    int pos = 0;
};

class Lexer
{
public:
    explicit Lexer(const QString &s) : m_s(s) {}

    Token next()
    {
        while (m_i < m_s.size() && m_s.at(m_i).isSpace())
            ++m_i;
        Token t;
        t.pos = int(m_i) + 1;
        // At the end of the text m_i no longer moves, so each further call returns an End token
        // again and the parser may look at it repeatedly.
        if (m_i >= m_s.size())
            return t;
        const QChar c = m_s.at(m_i);
        if (c.isDigit()) {
            const qsizetype start = m_i;
            while (m_i < m_s.size() && (m_s.at(m_i).isDigit() || m_s.at(m_i) == QLatin1Char('.')))
                ++m_i;
            t.kind = Token::Number;
            t.text = m_s.mid(start, m_i - start);
            bool ok = false;
            t.number = t.text.toDouble(&ok);
            if (!ok)
                fail(t.pos, QStringLiteral("Invalid number '%1'").arg(t.text));
            return t;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            const QChar quote = c;
            ++m_i;
            QString out;
            for (;;) {
                if (m_i >= m_s.size())
                    fail(t.pos, QStringLiteral("Unterminated string"));
                const QChar d = m_s.at(m_i++);
                if (d == quote) {
                    // A doubled quote stands for one quote character inside the string: 'It''s'
                    // gives It's. The other kind of quote needs no doubling.
                    if (m_i < m_s.size() && m_s.at(m_i) == quote) {
                        out += quote;
                        ++m_i;
                        continue;
                    }
                    break;
                }
                out += d;
            }
            t.kind = Token::String;
            t.text = out;
            return t;
        }
        if (c.isLetter() || c == QLatin1Char('_')) {
            const qsizetype start = m_i;
            while (m_i < m_s.size() && (m_s.at(m_i).isLetterOrNumber() || m_s.at(m_i) == QLatin1Char('_')))
                ++m_i;
            t.kind = Token::Ident;
            t.text = m_s.mid(start, m_i - start);
            return t;
        }
        if (c == QLatin1Char('[')) { // a field name with blanks or other characters
            const qsizetype start = ++m_i;
            while (m_i < m_s.size() && m_s.at(m_i) != QLatin1Char(']'))
                ++m_i;
            if (m_i >= m_s.size())
                fail(t.pos, QStringLiteral("Missing ']'"));
            // The brackets are dropped and the token is an ordinary identifier, so a bracketed
            // name can stand alone or on either side of a dot.
            t.kind = Token::Ident;
            t.text = m_s.mid(start, m_i - start);
            ++m_i;
            return t;
        }
        ++m_i;
        switch (c.unicode()) {
        case '(': t.kind = Token::LParen; return t;
        case ')': t.kind = Token::RParen; return t;
        case ',': t.kind = Token::Comma; return t;
        case '.': t.kind = Token::Dot; return t;
        case '+':
        case '-':
        case '*':
        case '/':
        case '=':
            t.kind = Token::Op;
            t.text = c;
            return t;
        case '<':
            t.kind = Token::Op;
            t.text = QStringLiteral("<");
            // The second character is taken here if it fits, so "<=" and "<>" reach the parser as
            // one operator and not as two.
            if (m_i < m_s.size() && (m_s.at(m_i) == QLatin1Char('>') || m_s.at(m_i) == QLatin1Char('=')))
                t.text += m_s.at(m_i++);
            return t;
        case '>':
            t.kind = Token::Op;
            t.text = QStringLiteral(">");
            if (m_i < m_s.size() && m_s.at(m_i) == QLatin1Char('='))
                t.text += m_s.at(m_i++);
            return t;
        default: fail(t.pos, QStringLiteral("Unexpected character '%1'").arg(c));
        }
    }

    // Static, so that the parser can report its own errors in the same form. It does not return,
    // and callers rely on that to end their branch.
    [[noreturn]] static void fail(int pos, const QString &what)
    {
        throw EQRExpressionError(QStringLiteral("%1 at position %2").arg(what).arg(pos));
    }

private:
    // A reference, not a copy: the expression string must outlive the lexer and the parser that
    // holds it. Prepare() meets this, as its argument lives through the whole parse.
    const QString &m_s;
    qsizetype m_i = 0;
};

// AND, OR and NOT have no token kind of their own; they arrive as identifiers and are recognised
// only where the grammar looks for them.
bool isKeyword(const Token &t, const char *word)
{
    return t.kind == Token::Ident && t.text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

bool isAggregateName(const QString &n)
{
    static const char *names[] = {"SUM", "COUNT", "MAX", "MIN", "AVERAGE"};
    for (const char *a : names)
        if (n.compare(QLatin1String(a), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Recursive descent with one method for each level of precedence, from OR as the loosest through
// AND, NOT, comparison, sums and products down to signs and operands. Each method first calls the
// next tighter one, so 1 + 2 * 3 becomes a sum whose right operand is the product.
class Parser
{
public:
    explicit Parser(const QString &s) : m_lex(s) { advance(); }

    std::unique_ptr<Node> parse()
    {
        auto n = parseOr();
        // A complete expression must use up the text. In "1 2" the parser stops after the 1 and
        // reports the 2 at position 3.
        if (m_t.kind != Token::End)
            Lexer::fail(
                m_t.pos,
                QStringLiteral("Unexpected '%1'").arg(m_t.text.isEmpty() ? QStringLiteral("symbol") : m_t.text));
        return n;
    }

private:
    void advance() { m_t = m_lex.next(); }

    static std::unique_ptr<Node> binary(QString op, std::unique_ptr<Node> l, std::unique_ptr<Node> r)
    {
        auto n = std::make_unique<Node>();
        n->type = Node::Binary;
        n->op = std::move(op);
        // Left operand first, right operand second; evaluate() depends on this order for
        // subtraction, division and comparison.
        n->args.push_back(std::move(l));
        n->args.push_back(std::move(r));
        return n;
    }

    std::unique_ptr<Node> parseOr()
    {
        auto l = parseAnd();
        while (isKeyword(m_t, "OR")) {
            advance();
            l = binary(QStringLiteral("OR"), std::move(l), parseAnd());
        }
        return l;
    }

    std::unique_ptr<Node> parseAnd()
    {
        auto l = parseNot();
        while (isKeyword(m_t, "AND")) {
            advance();
            l = binary(QStringLiteral("AND"), std::move(l), parseNot());
        }
        return l;
    }

    std::unique_ptr<Node> parseNot()
    {
        // NOT stands above comparison, so NOT a = b negates the result of a = b. The method calls
        // itself, which allows NOT NOT a.
        if (isKeyword(m_t, "NOT")) {
            advance();
            auto n = std::make_unique<Node>();
            n->type = Node::Unary;
            n->op = QStringLiteral("NOT");
            n->args.push_back(parseNot());
            return n;
        }
        return parseCompare();
    }

    std::unique_ptr<Node> parseCompare()
    {
        auto l = parseAdd();
        // An "if" and not a loop, so comparisons do not chain: in a < b < c the second operator is
        // left over and the caller reports it as an error. Testing the first character covers <,
        // <=, <>, > and >=.
        if (m_t.kind == Token::Op
            && (m_t.text == QLatin1String("=") || m_t.text.startsWith(QLatin1Char('<'))
                || m_t.text.startsWith(QLatin1Char('>')))) {
            const QString op = m_t.text;
            advance();
            l = binary(op, std::move(l), parseAdd());
        }
        return l;
    }

    std::unique_ptr<Node> parseAdd()
    {
        auto l = parseMul();
        while (m_t.kind == Token::Op && (m_t.text == QLatin1String("+") || m_t.text == QLatin1String("-"))) {
            const QString op = m_t.text;
            advance();
            // The tree built so far becomes the left operand, which groups from the left: 10 - 4 -
            // 3 is (10 - 4) - 3 = 3.
            l = binary(op, std::move(l), parseMul());
        }
        return l;
    }

    std::unique_ptr<Node> parseMul()
    {
        auto l = parseUnary();
        while (m_t.kind == Token::Op && (m_t.text == QLatin1String("*") || m_t.text == QLatin1String("/"))) {
            const QString op = m_t.text;
            advance();
            l = binary(op, std::move(l), parseUnary());
        }
        return l;
    }

    std::unique_ptr<Node> parseUnary()
    {
        // A sign binds tighter than * and /, and may follow them, so 2 * -3 is accepted. Repeated
        // signs nest through the recursive call.
        if (m_t.kind == Token::Op && (m_t.text == QLatin1String("-") || m_t.text == QLatin1String("+"))) {
            const QString op = m_t.text;
            advance();
            auto n = std::make_unique<Node>();
            n->type = Node::Unary;
            n->op = op;
            n->args.push_back(parseUnary());
            return n;
        }
        return parsePrimary();
    }

    std::unique_ptr<Node> parsePrimary()
    {
        // The new node is a Literal by default, so the constant branches below fill in the value
        // and leave the type alone.
        auto n = std::make_unique<Node>();
        switch (m_t.kind) {
        case Token::Number:
            n->literal = TQRValue::OfNumber(m_t.number);
            advance();
            return n;
        case Token::String:
            n->literal = TQRValue::OfText(m_t.text);
            advance();
            return n;
        case Token::LParen: {
            advance();
            // Parentheses start again at the loosest level and leave no node behind; the grouping
            // survives in the shape of the tree.
            auto inner = parseOr();
            expect(Token::RParen, "')'");
            return inner;
        }
        case Token::Ident: {
            // Name and position are copied before advance() overwrites the token. What follows the
            // name decides whether it is a field, a qualifier or a call.
            const QString name = m_t.text;
            const int pos = m_t.pos;
            advance();
            if (name.compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0) {
                n->literal = TQRValue::OfBool(true);
                return n;
            }
            if (name.compare(QLatin1String("FALSE"), Qt::CaseInsensitive) == 0) {
                n->literal = TQRValue::OfBool(false);
                return n;
            }
            if (m_t.kind == Token::Dot) {
                advance();
                if (m_t.kind != Token::Ident)
                    Lexer::fail(m_t.pos, QStringLiteral("Field name expected"));
                n->type = Node::FieldRef;
                n->qualifier = name;
                n->name = m_t.text;
                advance();
                return n;
            }
            if (m_t.kind == Token::LParen) {
                advance();
                n->type = isAggregateName(name) ? Node::Aggregate : Node::Call;
                // Stored in upper case, because checkArity() and the evaluator compare function
                // names exactly.
                n->name = name.toUpper();
                if (m_t.kind != Token::RParen) {
                    n->args.push_back(parseOr());
                    while (m_t.kind == Token::Comma) {
                        advance();
                        n->args.push_back(parseOr());
                    }
                }
                expect(Token::RParen, "')'");
                checkArity(*n, pos);
                return n;
            }
            // These names work without parentheses. They skip checkArity(), which is sound because
            // each of them accepts zero arguments in its table. A field with one of these names
            // therefore needs a qualifier; other function names without parentheses are read as
            // fields.
            static const char *noArgs[] = {"DATE", "TIME", "NOW", "PAGENUMBER", "COUNT"};
            for (const char *f : noArgs)
                if (name.compare(QLatin1String(f), Qt::CaseInsensitive) == 0) {
                    n->type = isAggregateName(name) ? Node::Aggregate : Node::Call;
                    n->name = name.toUpper();
                    return n;
                }
            n->type = Node::FieldRef;
            n->name = name;
            return n;
        }
        default: Lexer::fail(m_t.pos, QStringLiteral("Operand expected"));
        }
    }

    static void checkArity(const Node &n, int pos)
    {
        struct Arity
        {
            const char *name;
            int min;
            int max;
        };
        // Name, least and greatest number of arguments. A function has to be listed here as well
        // as handled in the evaluator, because a call to a name missing from this table already
        // fails in Prepare(). The evaluator can then index arguments without checking how many
        // there are.
        static const Arity table[] = {
            {"IF", 3, 3},   {"STR", 1, 1},   {"UPPER", 1, 1}, {"LOWER", 1, 1},         {"PRETTY", 1, 1},
            {"COPY", 3, 3}, {"DATE", 0, 0},  {"TIME", 0, 0},  {"NOW", 0, 0},           {"INT", 1, 1},
            {"FRAC", 1, 1}, {"SQRT", 1, 1},  {"DIV", 2, 2},   {"FORMATNUMERIC", 2, 2}, {"PAGENUMBER", 0, 0},
            {"SUM", 1, 1},  {"COUNT", 0, 1}, {"MAX", 1, 1},   {"MIN", 1, 1},           {"AVERAGE", 1, 1}};
        for (const Arity &a : table)
            if (n.name == QLatin1String(a.name)) {
                const int c = int(n.args.size());
                if (c < a.min || c > a.max)
                    Lexer::fail(pos, QStringLiteral("Wrong number of arguments for %1").arg(n.name));
                return;
            }
        Lexer::fail(pos, QStringLiteral("Unknown function '%1'").arg(n.name));
    }

    void expect(Token::Kind kind, const char *what)
    {
        if (m_t.kind != kind)
            Lexer::fail(m_t.pos, QStringLiteral("%1 expected").arg(QLatin1String(what)));
        advance();
    }

    Lexer m_lex;
    Token m_t;
};

TDateTime nowOf(const TQRExprEnvironment &env)
{
    // The environment may supply its own clock; without one the system time is used.
    return env.Now ? env.Now() : Now();
}

// Negative, zero or positive, as for a string comparison. Two numeric kinds compare by number, and
// a null beside one counts as 0. Otherwise both sides compare as text with case respected: text
// '10' against the number 9 compares "10" with "9" and comes out lower. Two nulls are equal, both
// being empty text.
int compareValues(const TQRValue &a, const TQRValue &b, const TFormatSettings &fs)
{
    const bool numA = a.kind == TQRValue::Number || a.kind == TQRValue::Date || a.kind == TQRValue::Bool;
    const bool numB = b.kind == TQRValue::Number || b.kind == TQRValue::Date || b.kind == TQRValue::Bool;
    if ((numA && (numB || b.IsNull())) || (numB && a.IsNull())) {
        const double x = a.AsNumber(), y = b.AsNumber();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    return QString::compare(a.AsText(fs), b.AsText(fs));
}

// Declared ahead because callFunction() and evaluate() call each other.
TQRValue evaluate(const Node &n, const TQRExprEnvironment &env);

TQRValue callFunction(const Node &n, const TQRExprEnvironment &env)
{
    const TFormatSettings &fs = env.Format;
    // An argument is calculated only when its function asks for it, and again at each request.
    auto arg = [&](int i) { return evaluate(*n.args.at(size_t(i)), env); };
    const QString &f = n.name;
    // Only the chosen branch is calculated, so IF(n = 0, 0, 100 / n) does not fail with a division
    // by zero when n is 0.
    if (f == QLatin1String("IF"))
        return arg(0).AsBool() ? arg(1) : arg(2);
    if (f == QLatin1String("STR"))
        return TQRValue::OfText(arg(0).AsText(fs));
    if (f == QLatin1String("UPPER"))
        return TQRValue::OfText(arg(0).AsText(fs).toUpper());
    if (f == QLatin1String("LOWER"))
        return TQRValue::OfText(arg(0).AsText(fs).toLower());
    // Only the first character of the whole text is raised, the rest is lowered: "VAN DYK" gives
    // "Van dyk".
    if (f == QLatin1String("PRETTY")) {
        const QString s = arg(0).AsText(fs);
        return TQRValue::OfText(s.left(1).toUpper() + s.mid(1).toLower());
    }
    if (f == QLatin1String("COPY")) {
        const QString s = arg(0).AsText(fs);
        const int start = int(arg(1).AsNumber());
        const int len = int(arg(2).AsNumber());
        // Positions count from 1, hence the start - 1 below: COPY('Report', 3, 2) gives "po". A
        // start outside the text gives empty text, and a length beyond the end is cut off by
        // mid().
        if (start < 1 || len <= 0 || start > s.size())
            return TQRValue::OfText(QString());
        return TQRValue::OfText(s.mid(start - 1, len));
    }
    // Rounding down drops the time of day, so the result equals a date value that has none.
    if (f == QLatin1String("DATE"))
        return TQRValue::OfDate(std::floor(nowOf(env)));
    // The time comes back as formatted text, not as a date value, so + joins it and comparisons
    // treat it as text.
    if (f == QLatin1String("TIME"))
        return TQRValue::OfText(FormatDateTime(fs.LongTimeFormat, nowOf(env), fs));
    if (f == QLatin1String("NOW"))
        return TQRValue::OfDate(nowOf(env));
    if (f == QLatin1String("INT"))
        return TQRValue::OfNumber(std::trunc(arg(0).AsNumber()));
    if (f == QLatin1String("FRAC")) {
        // The fraction keeps the sign: -2.75 gives -0.75, matching the -2 that INT returns.
        const double d = arg(0).AsNumber();
        return TQRValue::OfNumber(d - std::trunc(d));
    }
    if (f == QLatin1String("SQRT")) {
        const double d = arg(0).AsNumber();
        if (d < 0)
            throw EQRExpressionError(QStringLiteral("Invalid argument to SQRT"));
        return TQRValue::OfNumber(std::sqrt(d));
    }
    if (f == QLatin1String("DIV")) {
        // Both operands lose their fraction before the division and the quotient loses its own
        // after it, toward zero: DIV(7.9, 2) is 3 and DIV(-7, 2) is -3. The zero test looks at the
        // shortened divisor, so 0.5 is refused as well.
        const double b = std::trunc(arg(1).AsNumber());
        if (b == 0)
            throw EQRExpressionError(QStringLiteral("Division by zero"));
        return TQRValue::OfNumber(std::trunc(std::trunc(arg(0).AsNumber()) / b));
    }
    if (f == QLatin1String("FORMATNUMERIC"))
        return TQRValue::OfText(QRFormatFloat(arg(0).AsText(fs), arg(1).AsNumber(), fs));
    if (f == QLatin1String("PAGENUMBER"))
        return TQRValue::OfNumber(env.PageNumber ? env.PageNumber() : 0);
    throw EQRExpressionError(QStringLiteral("Unknown function '%1'").arg(f));
}

TQRValue evaluate(const Node &n, const TQRExprEnvironment &env)
{
    const TFormatSettings &fs = env.Format;
    switch (n.type) {
    case Node::Literal: return n.literal;
    case Node::FieldRef: {
        QVariant v;
        // A false return from the callback means the name is unknown and is an error. A known
        // field without a value returns true and becomes a null value.
        if (!env.Field || !env.Field(n.qualifier, n.name, v)) {
            const QString full = n.qualifier.isEmpty() ? n.name : n.qualifier + QLatin1Char('.') + n.name;
            throw EQRExpressionError(QStringLiteral("Unknown identifier '%1'").arg(full));
        }
        return TQRValue::FromVariant(v);
    }
    case Node::Unary: {
        const TQRValue a = evaluate(*n.args.at(0), env);
        if (n.op == QLatin1String("NOT"))
            return TQRValue::OfBool(!a.AsBool());
        if (n.op == QLatin1String("-"))
            return TQRValue::OfNumber(-a.AsNumber());
        // A plus sign is not without effect: it turns its operand into a number, so +'12' is the
        // number 12.
        return TQRValue::OfNumber(a.AsNumber());
    }
    case Node::Binary: {
        const QString &op = n.op;
        // The C++ operators stop early here and for OR, so the right operand is not calculated,
        // and cannot raise an error, once the left one has settled the result.
        if (op == QLatin1String("AND"))
            return TQRValue::OfBool(evaluate(*n.args.at(0), env).AsBool() && evaluate(*n.args.at(1), env).AsBool());
        if (op == QLatin1String("OR"))
            return TQRValue::OfBool(evaluate(*n.args.at(0), env).AsBool() || evaluate(*n.args.at(1), env).AsBool());
        const TQRValue a = evaluate(*n.args.at(0), env);
        const TQRValue b = evaluate(*n.args.at(1), env);
        if (op == QLatin1String("+")) {
            // Text on either side makes + a join, so '1' + 2 gives "12". This test must come
            // before the numeric cases. With a date on one side the sum is a date shifted by days,
            // and a null counts as 0.
            if (a.kind == TQRValue::String || b.kind == TQRValue::String)
                return TQRValue::OfText(a.AsText(fs) + b.AsText(fs));
            if (a.kind == TQRValue::Date || b.kind == TQRValue::Date)
                return TQRValue::OfDate(a.AsNumber() + b.AsNumber());
            return TQRValue::OfNumber(a.AsNumber() + b.AsNumber());
        }
        if (op == QLatin1String("-")) {
            // Date minus number is an earlier or later date; date minus date falls through and
            // gives the number of days between them.
            if (a.kind == TQRValue::Date && b.kind != TQRValue::Date)
                return TQRValue::OfDate(a.AsNumber() - b.AsNumber());
            return TQRValue::OfNumber(a.AsNumber() - b.AsNumber());
        }
        if (op == QLatin1String("*"))
            return TQRValue::OfNumber(a.AsNumber() * b.AsNumber());
        if (op == QLatin1String("/")) {
            if (b.AsNumber() == 0)
                throw EQRExpressionError(QStringLiteral("Division by zero"));
            return TQRValue::OfNumber(a.AsNumber() / b.AsNumber());
        }
        // The operators left over at this point are comparisons, so one three-way result serves
        // them all.
        const int c = compareValues(a, b, fs);
        if (op == QLatin1String("="))
            return TQRValue::OfBool(c == 0);
        if (op == QLatin1String("<>"))
            return TQRValue::OfBool(c != 0);
        if (op == QLatin1String("<"))
            return TQRValue::OfBool(c < 0);
        if (op == QLatin1String(">"))
            return TQRValue::OfBool(c > 0);
        if (op == QLatin1String("<="))
            return TQRValue::OfBool(c <= 0);
        if (op == QLatin1String(">="))
            return TQRValue::OfBool(c >= 0);
        throw EQRExpressionError(QStringLiteral("Unknown operator '%1'").arg(op));
    }
    case Node::Call: return callFunction(n, env);
    // Only the totals gathered by Update() are read here; the argument is not calculated. Asking
    // for the value repeatedly therefore does not count a record twice.
    case Node::Aggregate: {
        if (n.name == QLatin1String("COUNT"))
            return TQRValue::OfNumber(n.count);
        if (n.name == QLatin1String("SUM"))
            return TQRValue::OfNumber(n.sum);
        // An average over no values is 0, whereas MAX and MIN give null in that case.
        if (n.name == QLatin1String("AVERAGE"))
            return TQRValue::OfNumber(n.count > 0 ? n.sum / n.count : 0);
        if (!n.has)
            return TQRValue();
        return n.name == QLatin1String("MAX") ? n.maxV : n.minV;
    }
    }
    return TQRValue();
}

void updateNode(Node &n, const TQRExprEnvironment &env)
{
    // Children go first, so an aggregate nested in the argument of another is up to date when the
    // outer one reads it. The walk covers the whole tree, including the IF branch that would not
    // be chosen for this record.
    for (auto &a : n.args)
        if (a)
            updateNode(*a, env);
    if (n.type != Node::Aggregate)
        return;
    // Without an argument COUNT counts the records themselves. It has to leave here, as there is
    // no first argument to calculate below.
    if (n.name == QLatin1String("COUNT") && n.args.empty()) {
        n.count += 1;
        return;
    }
    const TQRValue v = evaluate(*n.args.at(0), env);
    // Nulls are left out except by COUNT. Over 10, null and 20, AVERAGE is 30 / 2 = 15, while
    // COUNT of the same field is 3.
    if (v.IsNull() && n.name != QLatin1String("COUNT"))
        return;
    n.count += 1;
    n.sum += v.AsNumber();
    // The first value is stored as both smallest and largest without a comparison, since minV and
    // maxV hold nothing to compare with yet.
    if (!n.has || compareValues(v, n.minV, env.Format) < 0)
        n.minV = v;
    if (!n.has || compareValues(v, n.maxV, env.Format) > 0)
        n.maxV = v;
    // Set last, because both tests above must still see it false for the first value.
    n.has = true;
}

void resetNode(Node &n)
{
    for (auto &a : n.args)
        if (a)
            resetNode(*a);
    // Only the running state is cleared; names, operators and literals stay, so the next group
    // needs no new Prepare().
    n.sum = 0;
    n.count = 0;
    n.has = false;
    n.minV = TQRValue();
    n.maxV = TQRValue();
}

bool hasAggregate(const Node &n)
{
    if (n.type == Node::Aggregate)
        return true;
    // An aggregate can sit at any depth, as in STR(SUM(x)), so the search goes through all
    // arguments.
    for (const auto &a : n.args)
        if (a && hasAggregate(*a))
            return true;
    return false;
}

} // namespace

// --- evaluator ------------------------------------------------------------------

TQREvaluator::TQREvaluator() = default;
// Defined here, where Node is a complete type, because destroying the owned tree needs that.
TQREvaluator::~TQREvaluator() = default;

void TQREvaluator::Prepare(const QString &expression)
{
    // The old tree goes first. If the parser throws, the evaluator is left unprepared and does not
    // keep answering with the previous expression.
    m_root.reset();
    m_expression = expression;
    // A blank expression is valid and yields empty text; the parser would reject it for want of an
    // operand.
    if (expression.trimmed().isEmpty()) {
        m_root = std::make_unique<Node>();
        m_root->literal = TQRValue::OfText(QString());
        return;
    }
    Parser p(expression);
    m_root = p.parse();
}

bool TQREvaluator::IsPrepared() const
{
    return m_root != nullptr;
}

bool TQREvaluator::IsAggregate() const
{
    return m_root && hasAggregate(*m_root);
}

TQRValue TQREvaluator::Value(const TQRExprEnvironment &env) const
{
    if (!m_root)
        throw EQRExpressionError(QStringLiteral("Expression not prepared"));
    return evaluate(*m_root, env);
}

void TQREvaluator::Update(const TQRExprEnvironment &env)
{
    // Each call adds the environment's current record to the totals, so a second call for the same
    // record counts it twice. Without a tree nothing happens, unlike in Value(), which throws.
    if (m_root)
        updateNode(*m_root, env);
}

void TQREvaluator::Reset()
{
    if (m_root)
        resetNode(*m_root);
}

TQRValue TQREvaluator::Evaluate(const QString &expression, const TQRExprEnvironment &env)
{
    // A temporary evaluator that sees no Update(), so aggregates show their starting state: SUM
    // gives 0 and MAX gives null.
    TQREvaluator e;
    e.Prepare(expression);
    return e.Value(env);
}

// --- number formats -----------------------------------------------------------------

// Rounds a non-negative number to `decimals` places the way a decimal reader
// expects: from its 15 significant digits, half away from zero (1.005 -> 1.01).
static void roundDecimal(double a, int decimals, QString &intPart, QString &decPart)
{
    const QString e = QString::number(a, 'e', 14); // d.dddddddddddddde+XX
    // The digits without their point. For 1.005 they are 1005 followed by zeros, which hides the
    // binary value lying slightly below 1.005.
    QString digits = e.left(1) + e.mid(2, 14);
    // How many digits stand before the decimal point: 1234.5 has exponent 3 and so 4 digits; 0.05
    // has exponent -2 and so -1, meaning one zero directly after the point.
    int intDigits = e.mid(e.indexOf(QLatin1Char('e')) + 1).toInt() + 1;
    if (a == 0) {
        digits = QStringLiteral("0");
        intDigits = 1;
    }
    const int keep = intDigits + decimals;
    // The first digit lies more than one place behind the last decimal, so the number rounds to
    // zero: 0.001 with one decimal gives keep = -2 + 1 = -1.
    if (keep < 0) {
        digits = QStringLiteral("0");
        intDigits = 1;
    } else if (keep < digits.size()) {
        // The first dropped digit decides. For 1.005 with two decimals keep is 3, the digit there
        // is 5, and 100 becomes 101, read as 1.01.
        const bool up = digits.at(keep) >= QLatin1Char('5');
        digits.truncate(keep);
        if (up) {
            int i = keep - 1;
            for (; i >= 0; --i) {
                if (digits.at(i) == QLatin1Char('9')) {
                    digits[i] = QLatin1Char('0');
                } else {
                    digits[i] = QChar(digits.at(i).unicode() + 1);
                    break;
                }
            }
            // The carry ran past the first digit, so the number grows by one place: 9.96 with one
            // decimal goes from 99 to 00 to 100 and reads 10.0. With keep = 0 the loop does not
            // run and this step alone makes 0.06 into 0.1.
            if (i < 0) {
                digits.prepend(QLatin1Char('1'));
                ++intDigits;
            }
        }
    }
    // Place the decimal point.
    if (intDigits <= 0) {
        // Zeros between the point and the first digit are written out: 0.05 has digits 5 and
        // intDigits -1, which gives 05 behind the point.
        digits = QString(-intDigits, QLatin1Char('0')) + digits;
        intDigits = 0;
    }
    while (digits.size() < intDigits + decimals)
        digits += QLatin1Char('0');
    intPart = digits.left(intDigits);
    decPart = digits.mid(intDigits, decimals);
    while (intPart.size() > 1 && intPart.startsWith(QLatin1Char('0')))
        intPart.remove(0, 1);
    if (intPart.isEmpty())
        intPart = QStringLiteral("0");
}

QString QRFormatFloat(const QString &format, double value, const TFormatSettings &fs)
{
    // Split into sections outside quotes.
    QStringList sections;
    {
        QString cur;
        QChar quote;
        for (const QChar c : format) {
            if (!quote.isNull()) {
                if (c == quote)
                    quote = QChar();
                // Quotes stay in the section text because the scan further down needs them to tell
                // literals from placeholders. A semicolon between quotes does not split.
                cur += c;
            } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
                quote = c;
                cur += c;
            } else if (c == QLatin1Char(';')) {
                sections << cur;
                cur.clear();
            } else {
                cur += c;
            }
        }
        sections << cur;
    }
    if (format.isEmpty())
        return FloatToStr(value, fs);
    QString section = sections.at(0);
    bool sign = value < 0;
    // The sections stand for positive, negative and zero values. A section of its own brings its
    // own sign, so no minus is added: "0.00;(0.00)" shows -5 as (5.00). A missing or empty section
    // falls back to the first, and a negative value then gets its minus.
    if (value == 0 && sections.size() >= 3 && !sections.at(2).isEmpty()) {
        section = sections.at(2);
        sign = false;
    } else if (value < 0 && sections.size() >= 2 && !sections.at(1).isEmpty()) {
        section = sections.at(1);
        sign = false;
    }
    // Scan the section: literals before and after the digit placeholders.
    QString prefix, suffix;
    int minInt = 0, minDec = 0, maxDec = 0;
    bool thousands = false, inDecimals = false, seenDigit = false;
    // Literal text goes to the prefix until the first placeholder or decimal point is met, and to
    // the suffix from then on.
    QString *lit = &prefix;
    QChar quote;
    for (const QChar c : section) {
        if (!quote.isNull()) {
            // Quote marks are not printed. Between them 0, #, comma and point are plain text.
            if (c == quote)
                quote = QChar();
            else
                *lit += c;
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
            if (seenDigit)
                lit = &suffix;
            continue;
        }
        if (c == QLatin1Char('0') || c == QLatin1Char('#')) {
            if (!suffix.isEmpty()) { // placeholders after literal text: keep it simple
                suffix += c;
                continue;
            }
            seenDigit = true;
            lit = &suffix;
            if (inDecimals) {
                ++maxDec;
                // The last 0 behind the point fixes how many decimals are kept: "0.0#" gives
                // minDec 1 and maxDec 2, so 1.5 stays 1.5 and 1.25 stays 1.25.
                if (c == QLatin1Char('0'))
                    minDec = maxDec;
            } else if (c == QLatin1Char('0')) {
                ++minInt;
            }
        } else if (c == QLatin1Char('.') && suffix.isEmpty()) {
            inDecimals = true;
            seenDigit = true;
            lit = &suffix;
        } else if (c == QLatin1Char(',') && !inDecimals && suffix.isEmpty()) {
            // A comma among the integer places only switches grouping on; where it stands does not
            // matter, and it is not printed.
            thousands = true;
        } else {
            *lit += c;
        }
    }
    const double a = std::fabs(value);
    QString intPart, decPart;
    roundDecimal(a, maxDec, intPart, decPart);
    // Judged on the rounded digits, so that -0.001 in "0.00" shows 0.00 without a minus sign. It
    // has to be worked out before zeros are removed or added below.
    const bool isZero = (intPart + decPart).count(QLatin1Char('0')) == (intPart + decPart).size();
    while (decPart.size() > minDec && decPart.endsWith(QLatin1Char('0')))
        decPart.chop(1);
    // Without a 0 before the point a lone zero is not shown: "#.00" writes 0.5 as .50.
    if (intPart == QLatin1String("0") && minInt == 0)
        intPart.clear();
    // Missing places are filled with zeros: "000" writes 7 as 007. This comes before grouping, so
    // the added zeros are grouped too.
    while (intPart.size() < minInt)
        intPart.prepend(QLatin1Char('0'));
    if (thousands && intPart.size() > 3) {
        QString grouped;
        int n = 0;
        for (qsizetype i = intPart.size() - 1; i >= 0; --i) {
            grouped.prepend(intPart.at(i));
            // Counted from the right, one separator after every third digit. The test i > 0 keeps
            // 123456 from starting with one, and a null separator character turns grouping off.
            if (++n % 3 == 0 && i > 0 && !fs.ThousandSeparator.isNull())
                grouped.prepend(fs.ThousandSeparator);
        }
        intPart = grouped;
    }
    QString out = intPart;
    if (!decPart.isEmpty())
        out += fs.DecimalSeparator + decPart;
    if (out.isEmpty() && !seenDigit)
        out.clear();
    // The minus stands directly before the number and after the literal prefix: "'EUR '0.00"
    // writes -5 as EUR -5.00, with the decimal mark taken from the settings.
    if (sign && !isZero)
        out.prepend(QLatin1Char('-'));
    return prefix + out + suffix;
}
