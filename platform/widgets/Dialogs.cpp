#include "platform/widgets/Dialogs.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QStringList>

namespace
{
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
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts[i + 1];
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        filters << parts[i].trimmed() + QStringLiteral(" (") + patterns + QLatin1Char(')');
    }
    return filters.join(QStringLiteral(";;"));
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
        chosen = QFileDialog::getSaveFileName(parent, Title, FileName, QtFilter(Filter), nullptr, qtOptions);
        if (chosen.isEmpty())
            return false;
    }
    if (chosen.isEmpty())
        return false;
    if (!DefaultExt.isEmpty() && QFileInfo(chosen).suffix().isEmpty())
        chosen += QLatin1Char('.') + DefaultExt;
    if ((Options & ofPathMustExist) && !QFileInfo(QFileInfo(chosen).absolutePath()).isDir())
        return false;
    FileName = chosen;
    return true;
}
