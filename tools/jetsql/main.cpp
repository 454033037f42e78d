// jetsql: runs one Jet SQL statement against a database file and prints the
// rows tab-separated, with a header line of the column names.
//
//   jetsql <database file> "<statement>"
//
// The database password is read from the environment variable JETSQL_KEY, so
// that it never stands on a command line where other users could see it.
#include "platform/jet/JetEngine.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

namespace {

QByteArray cell(const JetStatement &st, int col)
{
    switch (st.columnType(col)) {
    case JetType::Null: return QByteArray();
    case JetType::Integer: return QByteArray::number(st.int64(col));
    case JetType::Float: return QByteArray::number(st.toDouble(col), 'g', 15);
    case JetType::Blob: return "<blob " + QByteArray::number(st.blob(col).size()) + " bytes>";
    case JetType::Text: break;
    }
    // Tabs and line breaks inside a value would break the columns.
    QByteArray t = st.textUtf8(col).toByteArray();
    t.replace('\\', "\\\\").replace('\t', "\\t").replace('\n', "\\n").replace('\r', "\\r");
    return t;
}

void writeLine(const QByteArray &line)
{
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    std::fputc('\n', stdout);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: jetsql <database file> \"<Jet SQL statement>\"\n"
                             "The database password, if any, is taken from the environment variable JETSQL_KEY.\n");
        return 2;
    }
    const QString key = qEnvironmentVariable("JETSQL_KEY");
    try {
        JetDatabase db;
        db.open(args.at(1), key, /*create*/ false);
        JetStatement st = db.prepare(args.at(2));
        const int cols = st.columnCount();
        if (cols == 0) {
            const int changed = st.execute();
            std::fprintf(stdout, "%d row(s) changed\n", changed);
            return 0;
        }
        QByteArray line;
        for (int c = 0; c < cols; ++c) {
            if (c)
                line += '\t';
            line += st.columnName(c).toUtf8();
        }
        writeLine(line);
        while (st.step()) {
            line.clear();
            for (int c = 0; c < cols; ++c) {
                if (c)
                    line += '\t';
                line += cell(st, c);
            }
            writeLine(line);
        }
    } catch (const Exception &e) {
        std::fprintf(stderr, "jetsql: %s\n", e.what());
        return 1;
    }
    return 0;
}
