#pragma once
// The modal dialog in which the user sees what a certificate file holds,
// marked with what the database has already, and switches the actions of
// companies, welders and certificates on and off by double click before the
// import writes anything. It changes only the actions of the tree it is given.
#include "platform/widgets/Forms.h"
#include "welding/qualification/u_tuv_cert_def.h"

#include <memory>

class QTreeWidgetItem;
namespace Ui {
class Td_mr_cert_import_dlg;
}

// Dialog option bits.
enum : quint8 {
    cioKnrFromDB = 1,
    cioKnrFromCardData = 2,
    cioKnrFromCard = 4,
    cioHideCardData = 8,
    cioGenerateKnr = 16
};

class Td_mr_cert_import_dlg : public TForm
{
    Q_OBJECT
public:
    Td_mr_cert_import_dlg(QWidget *owner, TCardXMLImport &root, quint8 dialogOptions);
    ~Td_mr_cert_import_dlg() override;

    // Builds the tree view and the option boxes from the tree.
    void SetupTree();
    void UpdateImportButton();
    // The double click on the selected node.
    void NodeDoubleClicked(QTreeWidgetItem *item);

    Ui::Td_mr_cert_import_dlg *UI() const { return ui.get(); }
    // Which option box is ticked: 0 from DB, 1 from card data, 2 from card, 3 generate, -1 none.
    int TickedOption() const;

private:
    void updateNode(QTreeWidgetItem *item);
    std::unique_ptr<Ui::Td_mr_cert_import_dlg> ui;
    TCardXMLImport &m_root;
    quint8 m_options;
};

// The text of a welder's node: his name, and for an ambiguous one why.
QString WelderNodeText(const TCardWelder &welder);

// Shows the dialog modally over the owner. Mode starts at 2 and the number
// source at 5; OK gives True, Yes (import button) mode 0 and True, No (card
// button) mode 1 and True, anything else False. A ticked option box then sets
// the number source (0 from DB, 1 from card data, 2 from card).
bool ShowCertImportDlg(QWidget *owner, TCardXMLImport &root, quint8 dialogOptions, int &mode, int &numberSource);
