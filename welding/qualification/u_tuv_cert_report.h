#pragma once
// What the report windows of the welders share: labels placed on a band in
// design pixels, and the terms of a category in the language of a print.
#include <QHash>
#include <QString>
#include <QStringList>

class QObject;
class TQRLabel;
class TQRMemo;

// A label of fixed size at (left, top), Arial at `pointSize`; the caption is
// the German design text, which the report's translation table switches.
TQRLabel *AddReportLabel(QObject *band, const QString &name, const QString &caption, int left, int top, int width,
                         int height, double pointSize = 8, bool bold = false);
TQRMemo *AddReportMemo(QObject *band, const QString &name, const QStringList &lines, int left, int top, int width,
                       int height, double pointSize = 7);

// The German and English terms of the given categories, read once for a
// print (a term without a row stays as it is stored).
class TReportCategoryTerms
{
public:
    void Load(const QStringList &categories);
    // The term of the stored German `value` in the language (9 English, else German).
    QString Term(const QString &category, const QString &value, quint16 language) const;

private:
    QHash<QString, QString> m_terms; // category + language + value -> term
};
