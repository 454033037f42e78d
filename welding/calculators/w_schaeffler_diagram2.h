#pragma once
// The Schaeffler diagram window: the contents of eight elements as actual,
// minimum and maximum value on two pages, the nickel and chromium equivalents
// of the active page, and the constitution diagram with the box of the
// minimum and maximum and a dot for the actual analysis. Every change of an
// entry recomputes and redraws at once; the first page's entries are kept in
// the user's settings. One such window exists at a time.
#include "common/utlStdForm.h"
#include "welding/calculators/u_constitution_diagrams.h"

#include <QPointer>
#include <memory>

class QLineEdit;
namespace Ui {
class Tw_schaeffler_diagram_form;
}

class Tw_schaeffler_diagram_form : public TkvcForm
{
    Q_OBJECT
public:
    explicit Tw_schaeffler_diagram_form(QWidget *parent = nullptr);
    ~Tw_schaeffler_diagram_form() override;

    std::unique_ptr<Ui::Tw_schaeffler_diagram_form> ui;

    // The six numbers the diagram shows (−1 until computed).
    const TDiagramEquivalents &Equivalents() const { return m_values; }
    // Recomputes from page 0 (steel composition) or 1 (the second page).
    void Recalculate(int page);
    // Prints the diagram through the report runner.
    void PrintDiagram();
    // The entry of a page (0, 1), element (C, Si, Mn, Cr, Mo, Ni, Nb, Ti: 0..7)
    // and column (actual or first, minimum or second, maximum or third).
    QLineEdit *Entry(int page, int element, int column) const;

    // Repaints the diagram at once, so that its texts follow the language.
    void SetLanguage(quint16 language) override;

protected:
    void LoadResource() override;
    void FormCreate() override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void alignElementLabels();
    void loadSettings();
    void saveSettings();

    TDiagramEquivalents m_values;
    bool m_loading = false;
};

// The one open window (cleared when it is destroyed).
extern QPointer<Tw_schaeffler_diagram_form> w_schaeffler_diagram_form;
// Opens the window, or brings the open one to the front.
Tw_schaeffler_diagram_form *ShowSchaefflerDiagramForm();
