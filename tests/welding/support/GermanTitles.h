#pragma once
// Finds column titles that a window still shows in German after it was put
// into English: a title counts as German when one of the program's
// translation tables gives an English text for it that differs (and no table
// keeps it unchanged in English, as "Index" or "Status" are kept).
#include <QMap>
#include <QString>
#include <QStringList>

class QObject;

// German text -> English text, over every translation table of the program.
const QMap<QString, QString> &GermanToEnglish();

// "<grid>.<field>: <title>" for each column title of the window's grids
// that is German where an English text exists.
QStringList GermanTitlesLeft(QObject *window);
