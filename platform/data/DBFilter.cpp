/*
 * Compiles a dataset's filter text into a tree and tests the current record against it.
 * FilterExpr::Parse runs a recursive-descent parser that reads the text once and throws on a
 * syntax error. FilterExpr::Evaluate then walks the tree for one record, reading field values
 * through the dataset, so the dataset must stand on that record. Comparisons pick text, date or
 * number rules from the field involved, and missing values are settled before these rules apply.
 * The tree is not changed by evaluation, so one parse serves many records.
 */
#include "platform/data/DBFilter.h"

#include <cmath>

// Node of the expression tree. Which members count depends on kind: op belongs to Compare, name to
// Field, value and stringLiteral to Literal. Not, IsNull and IsNotNull use left alone and have a
// null right.
struct TFilterNode
{
    enum Kind { And, Or, Not, Compare, IsNull, IsNotNull, Field, Literal, NullLiteral } kind = Literal;
    QString op;     // =, <>, <, >, <=, >=
    QString name;   // Field
    QVariant value; // Literal
    bool stringLiteral = false;
    std::shared_ptr<TFilterNode> left, right;
};

namespace {

// Each level calls the next tighter one: or, and, not, comparison, operand. So "a = 1 or b = 2 and
// c = 3" groups as a = 1 or (b = 2 and c = 3). m_pos moves forward through the text, so an object
// serves for one parse.
class Parser
{
public:
    explicit Parser(const QString &text) : m_text(text) {}

    std::shared_ptr<TFilterNode> parse()
    {
        auto node = parseOr();
        skipBlanks();
        // Text left over after a complete expression is an error, as in "a = 1 b". The position
        // shown counts from 1. Empty text fails earlier, for want of an operand.
        if (m_pos < m_text.size())
            fail(QStringLiteral("unexpected text at position %1").arg(m_pos + 1));
        return node;
    }

private:
    [[noreturn]] void fail(const QString &what) const
    {
        throw EDatabaseError(QStringLiteral("Filter expression incorrectly formatted: %1 in \"%2\"").arg(what, m_text));
    }
    void skipBlanks()
    {
        while (m_pos < m_text.size() && m_text[m_pos].isSpace())
            ++m_pos;
    }
    // Skips blanks, then consumes the word if it stands there in any letter case. On a mismatch
    // the word is left for the next attempt.
    bool keyword(const char *word)
    {
        skipBlanks();
        const QString w = QString::fromLatin1(word);
        if (m_text.mid(m_pos, w.size()).compare(w, Qt::CaseInsensitive) != 0)
            return false;
        const int end = m_pos + int(w.size());
        // The match must end at a word boundary, or a field named "order" would be read as "or"
        // followed by "der".
        if (end < m_text.size() && (m_text[end].isLetterOrNumber() || m_text[end] == QLatin1Char('_')))
            return false;
        m_pos = end;
        return true;
    }
    std::shared_ptr<TFilterNode> binary(TFilterNode::Kind kind, std::shared_ptr<TFilterNode> l,
                                        std::shared_ptr<TFilterNode> r)
    {
        auto n = std::make_shared<TFilterNode>();
        n->kind = kind;
        n->left = std::move(l);
        n->right = std::move(r);
        return n;
    }
    std::shared_ptr<TFilterNode> parseOr()
    {
        auto left = parseAnd();
        while (keyword("or"))
            left = binary(TFilterNode::Or, left, parseAnd());
        return left;
    }
    std::shared_ptr<TFilterNode> parseAnd()
    {
        auto left = parseNot();
        while (keyword("and"))
            left = binary(TFilterNode::And, left, parseNot());
        return left;
    }
    std::shared_ptr<TFilterNode> parseNot()
    {
        // Not binds tighter than and, so "not a = 1 and b = 2" negates the first comparison alone.
        // The recursion allows repeated nots.
        if (keyword("not"))
            return binary(TFilterNode::Not, parseNot(), nullptr);
        return parseCompare();
    }
    std::shared_ptr<TFilterNode> parseCompare()
    {
        auto left = parsePrimary();
        skipBlanks();
        if (keyword("is")) {
            const bool negate = keyword("not");
            if (!keyword("null"))
                fail(QStringLiteral("NULL expected"));
            return binary(negate ? TFilterNode::IsNotNull : TFilterNode::IsNull, left, nullptr);
        }
        // The two-character operators come first; otherwise "<=" would match as "<" and leave "="
        // to be read as an operand.
        static const char *ops[] = {"<>", "<=", ">=", "=", "<", ">"};
        for (const char *op : ops) {
            const QString o = QString::fromLatin1(op);
            if (m_text.mid(m_pos, o.size()) == o) {
                m_pos += int(o.size());
                auto n = binary(TFilterNode::Compare, left, parsePrimary());
                n->op = o;
                return n;
            }
        }
        // A group in parentheses is already a condition and may stand alone. A bare field or
        // literal may not: "Active" throws, "Active = True" is accepted.
        if (left->kind == TFilterNode::Compare || left->kind == TFilterNode::And || left->kind == TFilterNode::Or
            || left->kind == TFilterNode::Not || left->kind == TFilterNode::IsNull
            || left->kind == TFilterNode::IsNotNull)
            return left;
        fail(QStringLiteral("comparison expected"));
    }
    std::shared_ptr<TFilterNode> parsePrimary()
    {
        skipBlanks();
        if (m_pos >= m_text.size())
            fail(QStringLiteral("operand expected"));
        auto n = std::make_shared<TFilterNode>();
        const QChar c = m_text[m_pos];
        if (c == QLatin1Char('(')) {
            ++m_pos;
            auto inner = parseOr();
            skipBlanks();
            if (m_pos >= m_text.size() || m_text[m_pos] != QLatin1Char(')'))
                fail(QStringLiteral("')' expected"));
            ++m_pos;
            // The group's own node is returned, as the tree's shape already records the grouping.
            return inner;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            QString s;
            ++m_pos;
            for (;;) {
                if (m_pos >= m_text.size())
                    fail(QStringLiteral("unterminated text literal"));
                if (m_text[m_pos] == c) {
                    // A doubled quote stands for one quote within the text: 'it''s' gives it's.
                    // Only the kind of quote that opened the literal needs doubling.
                    if (m_pos + 1 < m_text.size() && m_text[m_pos + 1] == c) {
                        s += c;
                        m_pos += 2;
                        continue;
                    }
                    ++m_pos;
                    break;
                }
                s += m_text[m_pos++];
            }
            n->kind = TFilterNode::Literal;
            n->value = s;
            n->stringLiteral = true;
            return n;
        }
        if (c.isDigit() || ((c == QLatin1Char('-') || c == QLatin1Char('.')) && m_pos + 1 < m_text.size())) {
            const int start = m_pos;
            ++m_pos;
            while (m_pos < m_text.size() && (m_text[m_pos].isDigit() || m_text[m_pos] == QLatin1Char('.')))
                ++m_pos;
            bool ok = false;
            const double v = m_text.mid(start, m_pos - start).toDouble(&ok);
            if (!ok)
                fail(QStringLiteral("number expected"));
            n->kind = TFilterNode::Literal;
            n->value = v;
            return n;
        }
        // Brackets allow field names with blanks or other special characters. The name runs to the
        // next "]" and is taken unchanged.
        if (c == QLatin1Char('[')) {
            const int end = int(m_text.indexOf(QLatin1Char(']'), m_pos));
            if (end < 0)
                fail(QStringLiteral("']' expected"));
            n->kind = TFilterNode::Field;
            n->name = m_text.mid(m_pos + 1, end - m_pos - 1);
            m_pos = end + 1;
            return n;
        }
        if (c.isLetter() || c == QLatin1Char('_')) {
            if (keyword("null")) {
                n->kind = TFilterNode::NullLiteral;
                return n;
            }
            const int start = m_pos;
            while (m_pos < m_text.size()
                   && (m_text[m_pos].isLetterOrNumber() || m_text[m_pos] == QLatin1Char('_')
                       || m_text[m_pos] == QLatin1Char('.')))
                ++m_pos;
            n->kind = TFilterNode::Field;
            n->name = m_text.mid(start, m_pos - start);
            // Tested on the complete word, so a field whose name merely begins with "true" stays a
            // field.
            if (n->name.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0) {
                n->kind = TFilterNode::Literal;
                n->value = true;
            } else if (n->name.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0) {
                n->kind = TFilterNode::Literal;
                n->value = false;
            }
            return n;
        }
        fail(QStringLiteral("unexpected character '%1'").arg(c));
    }

    QString m_text;
    int m_pos = 0;
};

// One side of a comparison after its value has been fetched. The field, not owned and null for a
// literal, decides the comparison rules; stringLiteral enables the wildcard and date parsing.
struct Operand
{
    QVariant value;
    TField *field = nullptr;
    bool stringLiteral = false;
};

// Fetches the value for a field or literal. A NULL literal matches neither branch and leaves the
// value invalid, which counts as missing.
Operand operandOf(const TDataSet &ds, const TFilterNode &n)
{
    Operand o;
    if (n.kind == TFilterNode::Field) {
        o.field = ds.FieldByName(n.name);
        o.value = o.field->AsVariant();
        // Dates compare as day numbers.
        if (IsDateFieldType(o.field->DataType()) && !o.field->IsNull())
            o.value = o.field->AsDateTime();
    } else if (n.kind == TFilterNode::Literal) {
        o.value = n.value;
        o.stringLiteral = n.stringLiteral;
    }
    return o;
}

bool isNullValue(const QVariant &v)
{
    return !v.isValid() || v.isNull();
}

// Returns a negative, zero or positive number for less, equal or greater. comparable becomes false
// if a date comparison has a side that cannot be read as a date, and the result then has no
// meaning.
int compareValues(const Operand &a, const Operand &b, TFilterOptions options, bool &partialMatch, bool &comparable)
{
    comparable = true;
    partialMatch = false;
    const TField *field = a.field ? a.field : b.field;
    // The field's type decides, not the literal's: a text field compared with 5 is compared as the
    // text "5", while a quoted '5' against a number field is converted to a number below.
    const bool textual =
        (field && IsStringFieldType(field->DataType()))
        || (!field && (a.value.typeId() == QMetaType::QString || b.value.typeId() == QMetaType::QString));
    if (textual) {
        QString l = a.value.toString(), r = b.value.toString();
        const Qt::CaseSensitivity cs = (options & foCaseInsensitive) ? Qt::CaseInsensitive : Qt::CaseSensitive;
        // A "*" at the end of a literal on the right asks for a prefix match: 'Ab*' equals "Abc".
        // foNoPartialCompare makes the star an ordinary character.
        if (!(options & foNoPartialCompare) && b.stringLiteral && r.endsWith(QLatin1Char('*'))) {
            r.chop(1);
            partialMatch = true;
            return l.startsWith(r, cs) ? 0 : l.compare(r, cs);
        }
        return l.compare(r, cs);
    }
    if (field && IsDateFieldType(field->DataType())) {
        // A date literal is written in the dataset's settings.
        auto toNumber = [&](const Operand &o, double &out) {
            if (o.stringLiteral) {
                TDateTime d = 0;
                if (!TryStrToDate(o.value.toString(), d, field->DataSet()->FormatSettings()))
                    return false;
                out = d;
                return true;
            }
            bool ok = false;
            out = o.value.toDouble(&ok);
            return ok;
        };
        double l = 0, r = 0;
        if (!toNumber(a, l) || !toNumber(b, r)) {
            // Tells evaluate to treat the comparison as false whatever its operator, "<>"
            // included.
            comparable = false;
            return 0;
        }
        return l < r ? -1 : (l > r ? 1 : 0);
    }
    bool okL = false, okR = false;
    double l = a.value.typeId() == QMetaType::Bool ? (a.value.toBool() ? 1 : 0) : a.value.toDouble(&okL);
    double r = b.value.typeId() == QMetaType::Bool ? (b.value.toBool() ? 1 : 0) : b.value.toDouble(&okR);
    if (a.value.typeId() == QMetaType::Bool)
        okL = true;
    if (b.value.typeId() == QMetaType::Bool)
        okR = true;
    // If one side is no number, both are compared as text, with letter case.
    if (!okL || !okR) {
        const int c = a.value.toString().compare(b.value.toString());
        return c;
    }
    // Absorbs rounding errors of doubles: 0.1 + 0.2 equals 0.3 here. The tolerance grows with the
    // left value, from 1e-12 up to size 1 to 1e-6 at a million.
    if (std::fabs(l - r) < 1e-12 * std::max(1.0, std::fabs(l)))
        return 0;
    return l < r ? -1 : 1;
}

bool evaluate(const TDataSet &ds, const TFilterNode &n, TFilterOptions options)
{
    switch (n.kind) {
    case TFilterNode::And: return evaluate(ds, *n.left, options) && evaluate(ds, *n.right, options);
    case TFilterNode::Or: return evaluate(ds, *n.left, options) || evaluate(ds, *n.right, options);
    case TFilterNode::Not: return !evaluate(ds, *n.left, options);
    case TFilterNode::IsNull: return isNullValue(operandOf(ds, *n.left).value);
    case TFilterNode::IsNotNull: return !isNullValue(operandOf(ds, *n.left).value);
    case TFilterNode::Compare: {
        const Operand a = operandOf(ds, *n.left);
        const Operand b = operandOf(ds, *n.right);
        const bool nullA = n.left->kind == TFilterNode::NullLiteral || isNullValue(a.value);
        const bool nullB = n.right->kind == TFilterNode::NullLiteral || isNullValue(b.value);
        // Has to come before compareValues, where a missing value would convert to empty text or 0
        // and could match a real one.
        if (nullA || nullB) {
            // "x = NULL" and "x <> NULL" test for a missing value; other
            // comparisons with a missing value are false.
            if (n.op == QLatin1String("="))
                return nullA && nullB;
            if (n.op == QLatin1String("<>"))
                return nullA != nullB;
            return false;
        }
        bool partial = false, comparable = true;
        const int c = compareValues(a, b, options, partial, comparable);
        if (!comparable)
            return false;
        if (n.op == QLatin1String("="))
            return c == 0;
        if (n.op == QLatin1String("<>"))
            return c != 0;
        if (n.op == QLatin1String("<"))
            return c < 0;
        if (n.op == QLatin1String(">"))
            return c > 0;
        if (n.op == QLatin1String("<="))
            return c <= 0;
        if (n.op == QLatin1String(">="))
            return c >= 0;
        return false;
    }
    case TFilterNode::Field: return operandOf(ds, n).value.toBool();
    case TFilterNode::Literal: return n.value.toBool();
    case TFilterNode::NullLiteral: return false;
    }
    return false;
}

} // namespace

// Throws EDatabaseError if the text is malformed, so a returned expression has a complete tree.
std::shared_ptr<TDataSet::FilterExpr> TDataSet::FilterExpr::Parse(const QString &text)
{
    auto e = std::make_shared<FilterExpr>();
    Parser p(text);
    e->root = p.parse();
    return e;
}

// An expression without a tree accepts every record.
bool TDataSet::FilterExpr::Evaluate(const TDataSet &dataSet, TFilterOptions options) const
{
    return !root || evaluate(dataSet, *root, options);
}
