#pragma once
// The base of the range-of-qualification calculators: it works on one row
// of a certificate dataset (the certificate header joined with one test
// piece), reads the tested values by field name, collects the German error
// messages, translates category terms into the codes of the standards and
// offers the small range routines the calculators share.
//
// The calculation opens no window. A field the dataset lacks reads as null
// and a write to it does nothing, so any dataset that carries the fields
// (the welders' window, an import, a tool) can be calculated.
#include <QHash>
#include <QString>
#include <QStringList>

#include <exception>
#include <memory>

class TDataSet;
class TField;

// The language of the category rows that give the codes of the standards.
inline const QString kLangEN287 = QStringLiteral("EN287");
inline const QString kCategProzess = QStringLiteral("K_PROZESS");
inline const QString kCategHalbzeug = QStringLiteral("K_CERT_HALBZEUG");

// Product form and joint of the `zeugnis_nahtart` text: "P BW" (product form
// the first character, joint characters 3 and 4), "Pa = Panzerung" (product
// form "P", joint the whole text), or a bare "BW"/"FW" whose product form is
// the header's `halbzeug`.
void SplitNahtart(const QString &nahtart, const QString &halbzeug, QString &productForm, QString &joint);

// A field's number rounded to an integer: halves away from zero (2.5 gives 3,
// 3.5 gives 4, 2.4 gives 2), on the number and never on its printed text.
int RoundFieldNumber(double value);

// A thickness or diameter as the designation writes it: rounded to one
// decimal first, then the integer part and, when the decimal is not 0, a
// decimal comma and the decimal (12.96 "13", 12.04 "12", 12.5 "12,5").
QString DesignationNumber(double value);

// The tested positions of `schwposition`: split at "/", each trimmed, empty
// ones dropped.
QStringList SplitPositions(const QString &positions);

class TGeltungCalculator
{
public:
    TGeltungCalculator();
    virtual ~TGeltungCalculator();
    TGeltungCalculator(const TGeltungCalculator &) = delete;
    TGeltungCalculator &operator=(const TGeltungCalculator &) = delete;

    // Stores the datasets and flags, reads the standard text and the product
    // form of test piece 1. The last two datasets may be nullptr.
    virtual void Init(TDataSet *input1, TDataSet *output1, TDataSet *input2, TDataSet *output2, bool withFlux,
                      bool checkOnly);

    // Slot 0: the groups, number and name of a base material; True when a
    // group is assigned.
    virtual bool LoadMaterialGroups(int materialId, QString &group, QString &number, QString &name);
    // Slot 1: checks the inputs of the current test piece and writes its
    // ranges; False stops the calculation.
    virtual bool CalcRanges() = 0;
    // Slot 2: writes the designation of the current test piece.
    virtual void BuildDesignation() = 0;
    // Slot 3: the whole calculation; True when no error was recorded.
    virtual bool Calculate() = 0;

    void AddError(const QString &message, const QString &field, int page = -1);
    // The messages one per line (CR LF), the first error field and the page.
    void GetErrors(QString &text, QString &field, int &page) const;
    bool HasErrors() const { return m_errors && !m_errors->isEmpty(); }
    QStringList Errors() const { return m_errors ? *m_errors : QStringList(); }
    int Page() const { return m_page; }

    // --- product form and joint -----------------------------------------------
    static bool IsPlateForm(const QString &productForm);
    static bool IsPipeForm(const QString &productForm);
    static bool IsButtWeldJoint(const QString &joint);
    static bool IsFilletWeldJoint(const QString &joint);
    bool IsPlate() const { return IsPlateForm(m_productForm); }
    bool IsPipe() const { return IsPipeForm(m_productForm); }
    bool IsButtWeld() const { return IsButtWeldJoint(m_joint); }
    bool IsFilletWeld() const { return IsFilletWeldJoint(m_joint); }

    // --- fields of the current test piece ------------------------------------------
    // False when the field is null or missing; the value is then unchanged.
    bool ReadString(const QString &name, QString &value) const;
    bool ReadInteger(const QString &name, int &value) const;
    bool ReadFloat(const QString &name, double &value) const;
    // The text of a field, empty when null or missing.
    QString FieldText(const QString &name) const;
    // Writes are cut to the column's width; nothing happens with the
    // check-only flag or for a field the output lacks.
    void WriteString(const QString &name, const QString &value);
    void WriteFloat(const QString &name, double value);
    void ClearField(const QString &name);
    // An upper bound of a range: written when above 0, else emptied, so that
    // "no upper bound" is stored as none and not as 0.
    void WriteUpperBound(const QString &name, double value);
    bool FieldExists(const QString &name) const;

    // --- the calculated note in the remark `hinweis` ----------------------------------
    // The remark holds the user's (or the import's) own text; a note that a
    // calculation adds stands after it, so that the next calculation takes it
    // out again and the user's text is never replaced. A note that does not
    // fit whole behind the text is cut to the column's width.
    void AppendCalculatedNote(const QString &note);
    // The remark without a calculated note at its end.
    static QString WithoutCalculatedNote(const QString &hint);
    // Takes the calculated note out of the remark of the row (nothing when
    // the row has no remark or no note in it).
    static void RemoveCalculatedNote(TDataSet *output);

    // The text of a field of another row, empty when null or missing.
    static QString FieldTextOf(TDataSet *dataSet, const QString &name);

    // --- range routines -------------------------------------------------------------
    static QString JointRange(const QString &joint);
    static QString ProductFormRange(const QString &productForm);
    static bool WeldDetailsRange(const QString &details, QString &range);
    static QString GasRange(const QString &gas);
    static QString FluxRange(const QString &flux);
    static QString AuxiliariesRange(const QString &auxiliaries);
    // Appends each item of `added` (split at ", ") that `accumulated` does
    // not contain.
    static void MergeRangeList(const QString &accumulated, const QString &added, QString &result);
    // The filler types of the AD rules: the range, the range with the root
    // note (what `gb_szw_1` shows) and the code of the type.
    static void FillerRangeAD(const QString &fillerType, QString &range, QString &rangeWithRoot, QString &code);
    // The qualified positions after the older rules (EN 287-1 of 1992/1997,
    // the AD rules); two entries do not exist in the edition 1992.
    static bool PositionRangeOld(const QString &edition, const QString &productForm, const QString &joint,
                                 const QString &position, QString &range);
    // The smallest outside diameter of the pipes a butt-welded plate
    // qualifies: 150 mm when every tested position is PA or PC, else 500 mm.
    static double PlatePipeDiameter(const QString &positions);

    // The code of a German term in `language` from the category table; the
    // term itself when there is none, then with an error when `errorField`
    // is given. True when a translation was found.
    bool Translate(const QString &term, const QString &category, const QString &language, const QString &errorField,
                   QString &result);

    // "Berechnung abgebrochen: " and the exception's text (its class name
    // when the text is empty), never an empty message.
    static QString AbortMessage(const std::exception &e);

    QString Standard() const { return m_standard; }
    QString ProductForm() const { return m_productForm; }
    int Piece() const { return m_piece; }

protected:
    TDataSet *CurrentInput() const { return m_piece == 2 ? m_input2 : m_input1; }
    TDataSet *CurrentOutput() const { return m_piece == 2 ? m_output2 : m_output1; }
    TField *InputField(const QString &name) const;
    TField *OutputField(const QString &name) const;
    // Ends the calculation after an exception: "Berechnung abgebrochen: " and
    // its text, which is written to the log as well.
    void AddAbortError(const std::exception &e);
    // The German description of a category, for the missing-translation message.
    QString CategoryDescription(const QString &category);

    TDataSet *m_input1 = nullptr;
    TDataSet *m_output1 = nullptr;
    TDataSet *m_input2 = nullptr;
    TDataSet *m_output2 = nullptr;
    bool m_withFlux = false;
    bool m_checkOnly = false;
    std::unique_ptr<QStringList> m_errors;
    QString m_errorField;
    int m_page = 0;
    QString m_standard;
    QString m_productForm;
    QString m_joint;
    int m_piece = 1;

private:
    // Translations asked for during this one calculation (a term is usually
    // asked for twice: in the checks and in the designation).
    struct TTranslation
    {
        QString text;
        bool found = false;
    };
    QHash<QString, TTranslation> m_translations;
};
