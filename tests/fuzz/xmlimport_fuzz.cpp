// The XML files the imports read (certificates and other data from outside):
// parsed as the imports parse them, then walked and written back.
#include "FuzzInput.h"
#include "comXML/utlOpenXML.h"

#include <QDomDocument>

namespace {
int walk(const QDomNode &node, int depth)
{
    int count = 0;
    for (QDomNode child = node.firstChild(); !child.isNull() && count < 100000; child = child.nextSibling()) {
        ++count;
        const QDomElement e = child.toElement();
        if (!e.isNull()) {
            e.attributes().count();
            e.text();
        }
        if (depth < 200)
            count += walk(child, depth + 1);
    }
    return count;
}
}

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz::StartApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::StartApplication();
    QDomDocument document;
    QString error;
    if (ParseXMLDocument(fuzz::Bytes(data, size), document, &error)) {
        walk(document, 0);
        SerializeXMLDocument(document, QStringLiteral("UTF-8"));
    }
    return 0;
}
