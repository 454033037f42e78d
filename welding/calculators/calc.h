#pragma once
// The unit converter: a free-standing window that stays on top of the
// others. The user picks one of eleven quantities on a column of buttons;
// whatever is typed into one unit's field is converted at once into the
// other fields of the quantity. It keeps nothing in the settings; closing it
// only hides it, so the next opening shows the same quantity and values.
#include "common/utlStdForm.h"

#include <QPointer>
#include <memory>

namespace Ui {
class Tcalc_form;
}
class QLabel;
class TkvSuperEdit;

class Tcalc_form : public TkvcEachForm
{
    Q_OBJECT
public:
    explicit Tcalc_form(QWidget *parent = nullptr);
    ~Tcalc_form() override;

    int Group() const { return FGroup; }
    int SourceField() const { return FSourceField; }
    TkvSuperEdit *Edit(int field) const; // 1 .. 6
    QLabel *UnitLabel(int field) const;  // 1 .. 6

    // Sets up a quantity group: its picture and title, "0" in every field,
    // the fields and unit labels of the group.
    void SetupGroup(int group, int picture);
    // Converts the source field's value into the other fields of the group.
    void Recalculate(int group, int source);

    std::unique_ptr<Ui::Tcalc_form> ui;

    // Translates the window; the title follows the translated button.
    void SetLanguage(quint16 language) override;

protected:
    void LoadResource() override;
    void FormCreate() override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void fcButtonGroup2Change(int position);
    void updateButtonFonts();
    void showTitle(int position);

    int FGroup = 0;
    int FPosition = 0; // the button that is down
    int FSourceField = 0;
    bool m_recalculating = false;
    bool m_settingUp = false;
};

// The one converter of the program (empty until first opened).
extern QPointer<Tcalc_form> calc_form;
