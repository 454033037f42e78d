#pragma once
// Turns one XML element into the pieces of the SQL statements that write it
// into a table: a match condition, the SET list of an UPDATE, and the column
// and value lists of an INSERT. What is read from where is not coded per
// table: the persistent fields of a describing query name the column
// (FieldName), the XML name (Origin), the type (the field's class) and the
// role (Tag bits, see utlXMLclasses.h); the document description supplies the
// namespace prefix.
//
// Every value taken from the element is written as a literal of its column's
// type: texts quoted with the database's escaping, dates as the database's
// date literals, and numbers only when the text reads as a number; a text
// that does not throws EConvertError, so no element can change what a
// statement does. So does a date that is no date (a key date matched with
// the rows without a date would pick the wrong record; any other would be
// lost without a word), a number beyond its column's range or not finite.
// A number's decimal separator is the document's, and a comma whenever the
// document has no thousands separator that is one.
#include "platform/vcl/SysUtils.h"

#include <QDomElement>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

class TDataSet;
class TField;
class TXMLDocClass;

// May rewrite the text of a value (already a literal) before it is written.
using TXMLValueConverter = std::function<void(TField *field, QString &text)>;
// True: the returned text is the value (an empty text writes nothing for the
// field); False: the element is read as usual.
using TXMLValueSource = std::function<bool(TField *field, const QDomElement &fieldElement, QString &text)>;
// The same for bound values: True and a valid value writes it, True and no
// value writes nothing for the field; False: the element is read as usual.
using TXMLTypedValueSource = std::function<bool(TField *field, const QDomElement &fieldElement, QVariant &value)>;

// A value of the element that its column cannot take; `Element()` is the
// element that holds it, so that the caller can say where it stands.
class EXMLValueError : public EConvertError
{
public:
    EXMLValueError(const QString &message, const QDomElement &element) : EConvertError(message), m_element(element) {}
    QString ClassName() const override { return QStringLiteral("EXMLValueError"); }
    Exception *Clone() const override { return new EXMLValueError(*this); }
    [[noreturn]] void Raise() const override { throw *this; }
    const QDomElement &Element() const { return m_element; }

private:
    QDomElement m_element;
};

// The number the text of the element gives for the field, as the builders
// below read it (qint64 for integer fields, double otherwise); throws
// EXMLValueError when it is none or out of the field's range.
QVariant XMLNumberValue(const TXMLDocClass *document, const TField *field, const QDomElement &element,
                        const QString &text);

// The field's XML name: the Origin, with the document's namespace prefix and
// ":" before it for name kind 1; empty when the field has no Origin.
QString XMLNameOfField(const TField *field, const TXMLDocClass *document);

// The match condition of the element: the ID field alone when the element
// has it, else the key fields the element has, joined by " AND "; empty when
// nothing applies.
void BuildXMLKeyCondition(const TXMLDocClass *document, TDataSet *query, const QDomElement &element,
                          QString &condition);
// "col=value,..." of the fields that are neither excluded nor keys and that
// the element has; True when the list is not empty.
bool BuildXMLUpdateList(const TXMLDocClass *document, TDataSet *query, const QDomElement &element,
                        const TXMLValueConverter &converter, QString &setList);
// ",value..." and ",col..." of every field that is not excluded and that the
// element has (keys included); True when the column list is not empty. The
// caller writes its own leading columns before them.
bool BuildXMLInsertLists(const TXMLDocClass *document, TDataSet *query, const QDomElement &element,
                         const TXMLValueSource &source, const TXMLValueConverter &converter, QString &valueList,
                         QString &columnList);
// The same columns with their values for a statement with bound parameters,
// checked as strictly: texts as texts, numbers as qint64 or double (a text
// that is no number throws EConvertError), dates as QDate or QDateTime,
// yes/no as 1 or 0, an empty date as a null value.
bool BuildXMLInsertValues(const TXMLDocClass *document, TDataSet *query, const QDomElement &element,
                          const TXMLTypedValueSource &source, QStringList &columns, QVariantList &values);
