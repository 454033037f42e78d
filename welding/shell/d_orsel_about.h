#pragma once
// The about box: the program's pictures, its version and the publisher's
// contact block. The unit installs it as the framework's about-box hook, so
// the framework's ShowAboutBox opens it.
#include "common/utlStdForm.h"
#include "common2/core/utlAbstractProcedures.h"

#include <memory>

namespace Ui {
class TAboutBox;
}

// The program's version block. A Linux program has no version resource: the
// build writes the values into the program, and deployment settings
// ("HKEY_KVC_LM\About") may name the contact block.
class TVerInfoRes
{
public:
    enum Value {
        CompanyName,
        Comments,
        FileDescription,
        FileVersion,
        InternalName,
        LegalCopyright,
        LegalTrademarks,
        OriginalFilename,
        ProductName,
        ProductVersion,
        Nachname,
        Strasse,
        Ort,
        Land
    };
    TVerInfoRes();
    // The value by its index; empty when absent.
    QString GetValue(int index) const;

private:
    QStringList m_values;
};

class TAboutBox : public TkvcEachForm
{
    Q_OBJECT
public:
    explicit TAboutBox(QWidget *parent = nullptr);
    ~TAboutBox() override;

    void Setup(const TAboutBoxPictures &pictures);
    void lbl_EmailClick();
    void lbl_ServerClick();
    void btnCloseClick() { close(); }

    std::unique_ptr<Ui::TAboutBox> ui;

protected:
    void LoadResource() override;
    bool eventFilter(QObject *watched, QEvent *event) override;
};

// "Version " + product version + "  ( " + comments + " )".
QString AboutVersionText(const TVerInfoRes &info);

void d_orsel_aboutInitialise();
void d_orsel_aboutFinalise();
