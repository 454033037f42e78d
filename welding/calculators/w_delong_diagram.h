#pragma once
// The DeLong diagram window: the contents of eight elements (nitrogen in
// place of titanium) as actual, minimum and maximum value, their nickel and
// chromium equivalents, and the austenitic corner of the constitution diagram
// with the lines of equal ferrite content and ferrite number, the box of the
// minimum and maximum and a dot for the actual analysis. Every change of an
// entry recomputes and redraws at once; all entries are kept in the user's
// settings. One such window exists at a time.
#include "common/utlStdForm.h"
#include "welding/calculators/u_constitution_diagrams.h"

#include <QPointer>
#include <memory>

class QLineEdit;
namespace Ui {
class Tw_delong_diagram_form;
}

class Tw_delong_diagram_form : public TkvcForm
{
    Q_OBJECT
public:
    explicit Tw_delong_diagram_form(QWidget *parent = nullptr);
    ~Tw_delong_diagram_form() override;

    std::unique_ptr<Ui::Tw_delong_diagram_form> ui;

    // The six numbers the diagram shows (−1 until computed).
    const TDiagramEquivalents &Equivalents() const { return m_values; }
    void Recalculate();
    // Prints the diagram through the report runner.
    void PrintDiagram();
    // The entry of an element (C, Si, Mn, Cr, Mo, Ni, Nb, N: 0..7) and column
    // (actual, minimum, maximum).
    QLineEdit *Entry(int element, int column) const;

    // Repaints the diagram at once, so that its texts follow the language.
    void SetLanguage(quint16 language) override;

protected:
    void LoadResource() override;
    void FormCreate() override;
    void closeEvent(QCloseEvent *event) override;

private:
    void loadSettings();
    void saveSettings();

    TDiagramEquivalents m_values;
    bool m_loading = false;
};

// The one open window (cleared when it is destroyed).
extern QPointer<Tw_delong_diagram_form> w_delong_diagram_form;
// Opens the window, or brings the open one to the front.
Tw_delong_diagram_form *ShowDeLongDiagramForm();
