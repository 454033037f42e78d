/*
 * Builds fixed-size Arial labels and memos on a report band, and translates stored category terms
 * for a print. The two builders stand on their own. The term table works in two steps: Load fills
 * a hash with one query, and Term then answers from memory. Both steps form their key with the
 * same helper, so a term is found again exactly as it was stored.
 */
#include "welding/qualification/u_tuv_cert_report.h"

#include "welding/shell/dm_DataModule.h"

#include "common/utlStdDataSets.h"
#include "common2/adodb/mmADOQuery.h"
#include "common2/core/kvcCommonComp.h"
#include "common2/core/kvcDBFramework.h"
#include "common2/db/utlStdDBText.h"
#include "platform/qr/QRControls.h"

namespace {

QFont reportFont(double pointSize, bool bold)
{
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(pointSize);
    font.setBold(bold);
    return font;
}

QString termKey(const QString &category, const QString &language, const QString &value)
{
    // Category and language match in any case, the value only as written: ("k_prozess", "de", "x")
    // and ("K_PROZESS", "DE", "x") give one key. The control character between the parts keeps
    // neighbouring parts from running together.
    return category.toUpper() + QLatin1Char('\x1F') + language.toUpper() + QLatin1Char('\x1F') + value;
}

} // namespace

TQRLabel *AddReportLabel(QObject *band, const QString &name, const QString &caption, int left, int top, int width,
                         int height, double pointSize, bool bold)
{
    auto *label = new TQRLabel(band);
    label->setObjectName(name);
    label->Caption = caption;
    label->AutoSize = false;
    label->WordWrap = false;
    label->Font = reportFont(pointSize, bold);
    label->SetBounds(left, top, width, height);
    return label;
}

TQRMemo *AddReportMemo(QObject *band, const QString &name, const QStringList &lines, int left, int top, int width,
                       int height, double pointSize)
{
    auto *memo = new TQRMemo(band);
    memo->setObjectName(name);
    memo->Lines = lines;
    memo->AutoSize = false;
    memo->Font = reportFont(pointSize, false);
    memo->SetBounds(left, top, width, height);
    return memo;
}

void TReportCategoryTerms::Load(const QStringList &categories)
{
    // Emptied before the checks, so that a load that stops early leaves no terms of an earlier
    // print; Term then returns the values as stored.
    m_terms.clear();
    TkvcDBFramework *fw = nullptr;
    if (categories.isEmpty() || !GetKvcDBFramework(fw, nullptr) || !fw || !DataMod)
        return;
    QStringList keys;
    for (const QString &c : categories)
        keys << SQLStr(c);
    TmmADOQuery q;
    q.SetConnection(DataMod->db_ADO);
    q.SetSQLText(QStringLiteral("SELECT kategorie, sprache, begriff, uebersetzung FROM ") + fw->CategTableName()
                 + QStringLiteral(" WHERE kategorie IN (") + keys.join(QLatin1Char(',')) + QLatin1Char(')'));
    q.Open();
    TField *category = q.FieldByName(QStringLiteral("kategorie"));
    TField *language = q.FieldByName(QStringLiteral("sprache"));
    TField *term = q.FieldByName(QStringLiteral("begriff"));
    TField *translation = q.FieldByName(QStringLiteral("uebersetzung"));
    // Rows without a translation are left out, so that Term falls back to the stored value and
    // does not print a blank.
    for (; !q.Eof(); q.Next())
        if (!translation->AsString().isEmpty())
            m_terms.insert(termKey(category->AsString(), language->AsString(), term->AsString()),
                           translation->AsString());
}

QString TReportCategoryTerms::Term(const QString &category, const QString &value, quint16 language) const
{
    if (value.isEmpty())
        return value;
    const QString code = language == 9 ? QStringLiteral("EN") : QStringLiteral("DE");
    return m_terms.value(termKey(category, code, value), value);
}
