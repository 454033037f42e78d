#pragma once
// The framework's data check box: it can be switched read-only without
// touching its ReadOnly property (the edit controller's lock), asks before a
// change and tells after one, and writes the field at once on every toggle.
#include "platform/widgets/DBCtrls.h"

#include <functional>

class TkvcDBCBox;

// False cancels the change.
using TkvcBeforeToggle = std::function<bool(Qt::CheckState actualState, Qt::CheckState nextState)>;
// Called after a change that altered the state; the result is not used.
using TkvcAfterToggle = std::function<bool(TkvcDBCBox *box, Qt::CheckState state)>;

class TkvcDBCBox : public TDBCheckBox
{
    Q_OBJECT
public:
    explicit TkvcDBCBox(QWidget *parent = nullptr);
    void SetEditable(bool editable) { m_editable = editable; }
    bool Editable() const { return m_editable; }

    TkvcBeforeToggle kvcBeforeToggle;
    TkvcAfterToggle kvcAfterToggle;

    // The toggle a click or the space key runs.
    void Toggle() override;

private:
    bool m_editable = true;
};
