/*
 * Lets the user set one criterion per field and filters a dataset through its OnFilterRecord
 * event. Execute edits a copy of the criteria, and only OK moves it to m_criteria and calls
 * ApplyFilter. That saves the dataset's own event and Filtered state once, then installs a handler
 * that asks the earlier filter first and RecordMatches after it. The saved state goes back when no
 * criterion is left or when this object is destroyed.
 */
#include "platform/widgets/FilterDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

TwwFilterDialog::TwwFilterDialog(QObject *owner) : QObject(owner) {}

TwwFilterDialog::~TwwFilterDialog()
{
    // Gives the dataset back its own filter.
    if (m_installed && m_filteredDataSet) {
        // The event goes back before Filtered, so that records read from here on meet the
        // dataset's own filter. Resync follows in either case, because the event has changed even
        // when Filtered has not.
        m_filteredDataSet->OnFilterRecord = m_previousFilter;
        m_filteredDataSet->SetFiltered(m_previousFiltered);
        m_filteredDataSet->Resync();
    }
}

// The result points into m_criteria and becomes invalid when that is replaced, as Execute does on
// OK. The name is compared without regard to case.
TwwFieldFilter *TwwFilterDialog::CriterionOf(const QString &fieldName)
{
    for (TwwFieldFilter &c : m_criteria)
        if (c.FieldName.compare(fieldName, Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

namespace {
bool isEmptyCriterion(const TwwFieldFilter &c)
{
    if (c.MatchType == fdMatchNone)
        return true;
    // One bound is enough: "10" to nothing is a real criterion. NonMatching plays no part, so an
    // empty value with it set filters nothing.
    if (c.MatchType == fdMatchRange)
        return c.MinValue.isEmpty() && c.MaxValue.isEmpty();
    return c.FilterValue.isEmpty();
}

// Compares a typed bound with the field's value: <0, 0, >0; false when the text is no value of the field's kind.
bool compareValue(const TField *f, const QString &text, int &result)
{
    // Typed text is read with the dataset's format settings, so decimal sign and date order follow
    // the dataset.
    const TFormatSettings &fs = f->DataSet()->FormatSettings();
    if (IsIntegerFieldType(f->DataType()) || IsFloatFieldType(f->DataType())) {
        double v = 0;
        if (!TryStrToFloat(text.trimmed(), v, fs))
            return false;
        const double x = f->AsFloat();
        // The sign is that of the field against the bound: a field of 5 against "10" gives -1.
        result = x < v ? -1 : (x > v ? 1 : 0);
        return true;
    }
    if (IsDateFieldType(f->DataType())) {
        TDateTime v = 0;
        if (!TryStrToDate(text.trimmed(), v, fs))
            return false;
        // Drops the time of day, so a record of 15:30 equals a bound that names its day; 45000.65
        // becomes 45000.
        const double x = std::floor(f->AsDateTime());
        result = x < v ? -1 : (x > v ? 1 : 0);
        return true;
    }
    // Other fields compare as text, character by character, so "10" comes before "9". Case is
    // ignored here even when the criterion is case-sensitive.
    result = f->AsString().compare(text, Qt::CaseInsensitive);
    return true;
}
} // namespace

bool TwwFilterDialog::matches(TDataSet *ds, const TwwFieldFilter &c) const
{
    TField *f = ds->FindField(c.FieldName);
    // A criterion for a field this dataset lacks is passed over, and NonMatching does not turn
    // that round.
    if (!f)
        return true;
    bool ok = false;
    if (c.MatchType == fdMatchRange) {
        // A null value lies in no range, yet with NonMatching the last line turns this into a
        // match.
        if (f->IsNull()) {
            ok = false;
        } else {
            ok = true;
            int r = 0;
            // Both bounds are inclusive. For 10 to 20, a field of 20 gives r = 1 and then r = 0,
            // and passes; 21 gives 1 at the upper bound and fails. A bound that cannot be read as
            // a value of the field fails as well.
            if (!c.MinValue.isEmpty())
                ok = compareValue(f, c.MinValue, r) && r >= 0;
            if (ok && !c.MaxValue.isEmpty())
                ok = compareValue(f, c.MaxValue, r) && r <= 0;
        }
    } else {
        const bool numeric =
            IsIntegerFieldType(f->DataType()) || IsFloatFieldType(f->DataType()) || IsDateFieldType(f->DataType());
        if (f->IsNull()) {
            ok = false;
        } else if (numeric && c.MatchType == fdMatchExact) {
            // Numbers and dates are compared by value, not by their text: where the point is the
            // decimal sign, "1.50" finds 1.5.
            int r = 1;
            ok = compareValue(f, c.FilterValue, r) && r == 0;
        } else {
            // Searches for a part of a number or date use the text as displayed, so the user finds
            // what the screen shows.
            const QString text = numeric ? f->DisplayText() : f->AsString();
            const Qt::CaseSensitivity cs = c.CaseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
            switch (c.MatchType) {
            case fdMatchStart: ok = text.startsWith(c.FilterValue, cs); break;
            case fdMatchAny: ok = text.contains(c.FilterValue, cs); break;
            case fdMatchEnd: ok = text.endsWith(c.FilterValue, cs); break;
            case fdMatchExact: ok = text.compare(c.FilterValue, cs) == 0; break;
            default: ok = true; break;
            }
        }
    }
    return c.NonMatching ? !ok : ok;
}

bool TwwFilterDialog::RecordMatches(TDataSet *dataSet) const
{
    // The criteria are joined by "and": the first one that fails rejects the record. With none
    // set, every record passes.
    for (const TwwFieldFilter &c : m_criteria)
        if (!isEmptyCriterion(c) && !matches(dataSet, c))
            return false;
    return true;
}

void TwwFilterDialog::ApplyFilter()
{
    TDataSet *ds = DataSet();
    if (!ds)
        return;
    bool any = false;
    for (const TwwFieldFilter &c : m_criteria)
        any = any || !isEmptyCriterion(c);
    if (!any) {
        if (m_installed && m_filteredDataSet) {
            m_filteredDataSet->OnFilterRecord = m_previousFilter;
            m_filteredDataSet->SetFiltered(m_previousFiltered);
            m_filteredDataSet->Resync();
        }
        m_installed = false;
        return;
    }
    // Saved only at the first installation on a dataset. A second ApplyFilter would otherwise save
    // its own handler as the previous one, and the old criteria could never be removed.
    if (!m_installed || m_filteredDataSet != ds) {
        m_filteredDataSet = ds;
        m_previousFilter = ds->OnFilterRecord;
        m_previousFiltered = ds->Filtered();
        m_installed = true;
    }
    // The handler lives in the dataset and may be called after this object is gone. The guarded
    // pointer then turns null and the record is accepted; previous is captured as a copy for the
    // same reason.
    QPointer<TwwFilterDialog> self(this);
    TFilterRecordEvent previous = m_previousFilter;
    ds->OnFilterRecord = [self, previous](TDataSet *dataSet, bool &accept) {
        // A record refused by the dataset's own filter stays refused; the criteria can only narrow
        // the result.
        if (previous) {
            previous(dataSet, accept);
            if (!accept)
                return;
        }
        accept = !self || self->RecordMatches(dataSet);
    };
    if (ds->Filtered())
        ds->Resync();
    else
        ds->SetFiltered(true);
    if (ds->Active())
        ds->First();
}

// --- the dialog --------------------------------------------------------------------------------
bool TwwFilterDialog::Execute(QWidget *parent)
{
    QDialog dlg(parent);
    dlg.setObjectName(QStringLiteral("wwFilterDlg"));
    dlg.setWindowTitle(QStringLiteral("Filter"));
    auto *fields = new QListWidget(&dlg);
    fields->setObjectName(QStringLiteral("lbFields"));
    auto *match = new QComboBox(&dlg);
    match->setObjectName(QStringLiteral("cbMatch"));
    // The order has to follow the numbers of TwwFilterMatchType, because store casts the row to
    // that type and load sets the row from it.
    match->addItems({QStringLiteral("Anfang"), QStringLiteral("Beliebig"), QStringLiteral("Genau"),
                     QStringLiteral("Ende"), QStringLiteral("Bereich")});
    auto *value = new QLineEdit(&dlg);
    value->setObjectName(QStringLiteral("edValue"));
    auto *minEdit = new QLineEdit(&dlg);
    minEdit->setObjectName(QStringLiteral("edMin"));
    auto *maxEdit = new QLineEdit(&dlg);
    maxEdit->setObjectName(QStringLiteral("edMax"));
    auto *caseBox = new QCheckBox(QStringLiteral("Groß-/Kleinschreibung"), &dlg);
    caseBox->setObjectName(QStringLiteral("cbCase"));
    auto *nonMatching = new QCheckBox(QStringLiteral("Nicht übereinstimmend"), &dlg);
    nonMatching->setObjectName(QStringLiteral("cbNonMatching"));
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dlg);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("btnOk"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("btnCancel"));
    QPushButton *clear = buttons->addButton(QStringLiteral("Löschen"), QDialogButtonBox::ResetRole);
    clear->setObjectName(QStringLiteral("btnClear"));

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Vergleich"), match);
    form->addRow(QStringLiteral("Wert"), value);
    form->addRow(QStringLiteral("Von"), minEdit);
    form->addRow(QStringLiteral("Bis"), maxEdit);
    form->addRow(caseBox);
    form->addRow(nonMatching);
    auto *top = new QHBoxLayout;
    top->addWidget(fields);
    top->addLayout(form);
    auto *main = new QVBoxLayout(&dlg);
    main->addLayout(top);
    main->addWidget(buttons);

    std::vector<TwwFieldFilter> work = m_criteria;
    TDataSet *ds = DataSet();
    for (const QString &line : SelectedFields) {
        // A line is the field name, a semicolon and the label: "CITY;Town" shows "Town". Without a
        // label the dataset's own is taken, and failing that the name.
        const QString name = line.section(QLatin1Char(';'), 0, 0);
        QString label = line.section(QLatin1Char(';'), 1);
        if (label.isEmpty() && ds && ds->FindField(name))
            label = ds->FindField(name)->DisplayLabel();
        auto *item = new QListWidgetItem(label.isEmpty() ? name : label, fields);
        // The list shows the label, so the field name is kept with the item for looking up its
        // criterion.
        item->setData(Qt::UserRole, name);
    }
    int current = -1;
    bool loading = false;
    auto criterionFor = [&](const QString &name, bool create) -> TwwFieldFilter * {
        for (TwwFieldFilter &c : work)
            if (c.FieldName.compare(name, Qt::CaseInsensitive) == 0)
                return &c;
        if (!create)
            return nullptr;
        TwwFieldFilter c;
        c.FieldName = name;
        TField *f = ds ? ds->FindField(name) : nullptr;
        c.DisplayLabel = f ? f->DisplayLabel() : name;
        c.MatchType = DefaultFilterBy == fdFilterByRange ? fdMatchRange : fdMatchStart;
        // Adding may move the whole vector, so a pointer got from an earlier call must not be
        // kept.
        work.push_back(c);
        return &work.back();
    };
    auto store = [&] {
        // load fills the controls one after another, and each change calls store. Without this
        // test the first of them would save the previous field's text under the new field.
        if (loading || current < 0)
            return;
        const QString name = fields->item(current)->data(Qt::UserRole).toString();
        // Visiting a field is enough to create its criterion; while it has no value,
        // isEmptyCriterion leaves it out.
        TwwFieldFilter *c = criterionFor(name, true);
        c->MatchType = TwwFilterMatchType(match->currentIndex());
        c->FilterValue = value->text();
        c->MinValue = minEdit->text();
        c->MaxValue = maxEdit->text();
        c->CaseSensitive = caseBox->isChecked();
        c->NonMatching = nonMatching->isChecked();
    };
    auto load = [&](int row) {
        loading = true;
        current = row;
        const QString name = row >= 0 ? fields->item(row)->data(Qt::UserRole).toString() : QString();
        const TwwFieldFilter *c = row >= 0 ? criterionFor(name, false) : nullptr;
        match->setCurrentIndex(c ? std::min(int(c->MatchType), 4)
                                 : (DefaultFilterBy == fdFilterByRange ? int(fdMatchRange) : int(fdMatchStart)));
        value->setText(c ? c->FilterValue : QString());
        minEdit->setText(c ? c->MinValue : QString());
        maxEdit->setText(c ? c->MaxValue : QString());
        caseBox->setChecked(c && c->CaseSensitive);
        nonMatching->setChecked(c && c->NonMatching);
        loading = false;
    };
    QObject::connect(fields, &QListWidget::currentRowChanged, &dlg, [&](int row) {
        // The list has already moved on, but current still names the row being left, so its input
        // is stored before load changes current.
        store();
        load(row);
    });
    for (QObject *w : {static_cast<QObject *>(value), static_cast<QObject *>(minEdit), static_cast<QObject *>(maxEdit)})
        QObject::connect(static_cast<QLineEdit *>(w), &QLineEdit::textChanged, &dlg, [&] { store(); });
    QObject::connect(match, qOverload<int>(&QComboBox::currentIndexChanged), &dlg, [&] { store(); });
    QObject::connect(caseBox, &QCheckBox::toggled, &dlg, [&] { store(); });
    QObject::connect(nonMatching, &QCheckBox::toggled, &dlg, [&] { store(); });
    QObject::connect(clear, &QPushButton::clicked, &dlg, [&] {
        // Clears the criteria of all fields, not just the one shown. load then empties the
        // controls, since a later store would otherwise bring the old values back.
        work.clear();
        load(current);
    });
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dlg, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);

    int start = 0;
    for (int i = 0; i < fields->count(); ++i)
        if (fields->item(i)->data(Qt::UserRole).toString().compare(DefaultField, Qt::CaseInsensitive) == 0)
            start = i;
    // Selecting the row fires currentRowChanged, which loads it. An empty list sends no such
    // signal, so the controls get their defaults directly.
    if (fields->count() > 0)
        fields->setCurrentRow(start);
    else
        load(-1);
    value->setFocus();

    if (dlg.exec() != QDialog::Accepted)
        return false;
    store();
    m_criteria = work;
    // Also needed when all criteria were cleared, because that is how an installed filter is
    // removed.
    ApplyFilter();
    return true;
}
