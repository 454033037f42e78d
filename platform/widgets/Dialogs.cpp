/*
 * Asks for the name of a file to save and settles its extension. Execute takes the name from the
 * installed handler or, without one, from Qt's dialog; both answers then pass the same steps, and
 * FileName changes only when all of them succeed.
 */
#include "platform/widgets/Dialogs.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QStringList>

namespace {
TSaveDialog::Handler &handler()
{
    static TSaveDialog::Handler h;
    return h;
}
}

void TSaveDialog::setHandler(Handler h)
{
    handler() = std::move(h);
}

QString TSaveDialog::QtFilter(const QString &platformFilter)
{
    const QStringList parts = platformFilter.split(QLatin1Char('|'));
    QStringList filters;
    // Works in pairs, so a last description without a pattern is dropped. "Text|*.txt;*.log"
    // becomes "Text (*.txt *.log)".
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts[i + 1];
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        filters << parts[i].trimmed() + QStringLiteral(" (") + patterns + QLatin1Char(')');
    }
    return filters.join(QStringLiteral(";;"));
}

QString TSaveDialog::FilterExtension(const QString &platformFilter, int index)
{
    const QStringList parts = platformFilter.split(QLatin1Char('|'));
    // Filters count from 1: index 2 reads part 3. Beyond the end value gives an empty string, and
    // so no extension.
    const QString patterns = parts.value(2 * (index - 1) + 1);
    const QString first = patterns.section(QLatin1Char(';'), 0, 0).trimmed();
    if (!first.startsWith(QLatin1String("*.")))
        return {};
    const QString ext = first.mid(2);
    return ext.contains(QLatin1Char('*')) || ext.contains(QLatin1Char('?')) ? QString() : ext;
}

bool TSaveDialog::Execute(QWidget *parent)
{
    QString chosen = FileName;
    if (handler()) {
        if (!handler()(*this, chosen))
            return false;
    } else {
        QFileDialog::Options qtOptions;
        if (!(Options & ofOverwritePrompt))
            qtOptions |= QFileDialog::DontConfirmOverwrite;
        const QStringList filters = QtFilter(Filter).split(QStringLiteral(";;"));
        QString selected = filters.value(FilterIndex - 1);
        chosen = QFileDialog::getSaveFileName(parent, Title, FileName, QtFilter(Filter), &selected, qtOptions);
        if (chosen.isEmpty())
            return false;
        // Qt reports the chosen filter as text; its position, plus one, decides the extension
        // added below.
        if (const qsizetype at = filters.indexOf(selected); at >= 0)
            FilterIndex = int(at) + 1;
    }
    if (chosen.isEmpty())
        return false;
    if (QFileInfo(chosen).suffix().isEmpty()) {
        const QString ext = FilterExtension(Filter, FilterIndex);
        // The chosen filter goes before DefaultExt, which serves for patterns such as "*.*".
        if (!ext.isEmpty())
            chosen += QLatin1Char('.') + ext;
        else if (!DefaultExt.isEmpty())
            chosen += QLatin1Char('.') + DefaultExt;
    }
    if ((Options & ofPathMustExist) && !QFileInfo(QFileInfo(chosen).absolutePath()).isDir())
        return false;
    FileName = chosen;
    return true;
}
