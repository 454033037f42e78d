#pragma once
// A SELECT held in parts: the select list, the FROM list, the condition
// written in the text, three further conditions set by code, GROUP BY and
// ORDER BY with its direction. The framework's query and client dataset keep
// their text this way, so that forms, filters and sort commands change one
// part at a time and the text is rebuilt from the parts.
#include "common2/db/utlKvcQueryExtra.h"

#include <QString>

struct TkvcSQLParts
{
    QString Select; // the text before FROM (it begins with SELECT)
    QString From;   // the FROM list
    QString Where;  // the condition of the text as written
    QString Where1, Where2, Where3;
    QString GroupBy; // without the keyword; a HAVING stays in it
    QString OrderBy; // without the keyword and without a final DESC
    bool Descending = false;

    // Splits a SELECT. Keywords count only as whole words outside brackets,
    // string literals and quoted names; the parts are trimmed. Without FROM
    // the whole text is the select part. Conditions 1 to 3 are left alone.
    void Parse(const QString &text);
    // The text again: the conditions in brackets after WHERE and AND, each
    // clause on a line of its own.
    QString Build() const;
    // The ORDER BY part followed by " DESC" when descending; empty without one.
    QString OrderByClause() const;
};

// A condition as the setters store it: trimmed, a leading WHERE keyword
// (a whole word, any case) dropped; a leading AND or OR is kept.
QString NormaliseSQLCondition(const QString &condition);

// IKvcQueryExtra for a dataset that holds its SELECT in parts. The dataset
// says where the text comes from and how a rebuilt text is assigned.
class TkvcSQLPartsOwner : public IKvcQueryExtra
{
public:
    void SetWhere(const QString &text) override;
    QString GetWhere() override;
    void SetWhere1(const QString &text) override;
    QString GetWhere1() override { return m_parts.Where1; }
    void SetWhere2(const QString &text) override;
    QString GetWhere2() override { return m_parts.Where2; }
    void SetWhere3(const QString &text) override;
    QString GetWhere3() override { return m_parts.Where3; }
    void SetOrderBy(const QString &text) override;
    QString GetOrderBy() override;
    void SetDescending(bool descending) override;
    bool GetDescending() override;
    QString GetOrderByClause() override;
    void SetSelectList(const QString &text) override;
    QString GetSelectList() override;
    void SetFrom(const QString &text) override;
    QString GetFrom() override;
    void SetGroupBy(const QString &text) override;
    QString GetGroupBy() override;
    void SetBeforeFilterShowProc(const TkvcBeforeFilterShowProc &proc) override { m_beforeFilterShow = proc; }
    TkvcBeforeFilterShowProc GetBeforeFilterShowProc() override { return m_beforeFilterShow; }

    // Splits the text into parts the first time; later calls return at once.
    void ParseSQLParts();
    bool SQLPartsParsed() const { return m_parsed; }
    const TkvcSQLParts &SQLParts() const { return m_parts; }

protected:
    // The text to split: the dataset's command text, or the services' SELECT when it is empty.
    virtual QString SQLPartsSourceText() = 0;
    // Closes the dataset and assigns the rebuilt text.
    virtual void SQLPartsAssign(const QString &sql) = 0;

    TkvcBeforeFilterShowProc m_beforeFilterShow;

private:
    void setPart(QString &part, const QString &value);
    void rebuild();
    TkvcSQLParts m_parts;
    bool m_parsed = false;
};
