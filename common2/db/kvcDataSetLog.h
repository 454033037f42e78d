#pragma once
// Pieces the framework's query and client dataset share: the state word kept
// around an operation, and the parameter list written to the log before a
// dataset opens.
#include "platform/data/DB.h"

#include <QString>

// Runs work; when it fails the state word goes back to 0 and the failure goes on.
template <class F> void KvcGuardedState(quint32 &state, F work)
{
    try {
        work();
    } catch (...) {
        state = 0;
        throw;
    }
}

// Sets the state word to 0 when the scope ends, whatever happens.
class TKvcStateReset
{
public:
    explicit TKvcStateReset(quint32 &state) : m_state(state) {}
    ~TKvcStateReset() { m_state = 0; }
    TKvcStateReset(const TKvcStateReset &) = delete;
    TKvcStateReset &operator=(const TKvcStateReset &) = delete;

private:
    quint32 &m_state;
};

// True when the statement names one of the framework's users or rights
// tables: the values of its parameters (names, password hashes, rights) are
// never written to the log nor shown in a failure's text.
bool StatementNamesUserTables(const QString &sql);
// The value of a parameter as a description shows it: "***" when hidden.
QString LoggedParamValue(const TParam *param, bool hideValue);
// Appends a line per parameter: its name and its value ("***" when hidden),
// or why it has none.
void AppendLoggedParams(QString &list, const TParams &params, bool hideValues = false);
// Appends a line for a master field: the name and value, " not found" without
// a field. The value is read only when there is a field and it is not hidden.
void AppendLoggedMasterValue(QString &list, const QString &name, const TField *field, QString (TField::*text)() const,
                             bool hideValue = false);
