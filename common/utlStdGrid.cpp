/*
 * Gives a TwwDBGrid sorting by column, stored settings, record selection, cell colours and filter
 * support. A title click ends in GridSortByField, which changes the order through IKvcQueryExtra
 * or, for a dataset without it, in the SQL text, then reopens the query and stores the result
 * under GridSettingsKey. RestoreGridSort reads those entries back and feeds them to the same
 * routine. The layout routines share the key unless the caller names another. Throughout the
 * sorting, 1 means ascending and 2 descending; mode -1 asks for the next step of the cycle.
 */
#include "common/utlStdGrid.h"

#include "common2/core/kvcCommonComp.h"
#include "common2/core/kvcDBFramework.h"
#include "common2/core/kvcFramework.h"
#include "common2/core/utlGuardedSlot.h"
#include "common2/core/utlLocalize.h"
#include "common2/core/utlPrgState.h"
#include "common2/db/kvcSQLParts.h"
#include "common2/db/utlAbstractDB.h"
#include "common2/db/utlKvcQueryExtra.h"
#include "common2/db/utlStdDB.h"
#include "platform/win/MessageBoxService.h"

#include <QRegularExpression>

#include <cmath>
#include <vector>

#include <QScopeGuard>

namespace {

TGridQuerySaveFunc &querySaveFunc()
{
    static TGridQuerySaveFunc func;
    return func;
}

TkvcFrameworkOptions frameworkOptions(bool &hasFramework)
{
    TkvcFramework *fw = nullptr;
    hasFramework = GetKvcFramework(fw) && fw;
    return hasFramework ? fw->Options : TkvcFrameworkOptions();
}

// A name that may stand in an ORDER BY as it is: letters, digits, "_" and
// dots between them. A stored or passed name of any other form is refused,
// since the settings file is outside input.
bool isPlainColumnName(const QString &name)
{
    if (name.isEmpty() || name.size() > 128)
        return false;
    for (const QChar c : name)
        if (!(c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('.')))
            return false;
    return !name.startsWith(QLatin1Char('.')) && !name.endsWith(QLatin1Char('.'));
}

// A width read from the settings: digits only, 1 to 1000 characters.
bool validWidth(const QString &text, int &width)
{
    // Four characters are enough for 1000 and keep toInt far from overflow; "0" passes the digit
    // test but fails the range.
    if (text.isEmpty() || text.size() > 4)
        return false;
    for (const QChar c : text)
        if (!c.isDigit())
            return false;
    width = text.toInt();
    return width >= 1 && width <= 1000;
}

constexpr int kMaxStoredColumns = 1000;

// The order list after the ORDER BY at `pos`: the trimmed text, whether it ends with DESC.
QString orderListAt(const QString &sql, int pos, bool &descending)
{
    // Skips the nine characters of "ORDER BY ", so the keywords must stand in exactly that form at
    // pos.
    QString list = sql.mid(pos + 9).trimmed();
    descending = false;
    const QString upper = list.toUpper();
    // DESC counts only as a separate word at the end: "NAME DESC" gives "NAME" and descending,
    // while "MYDESC" stays a column name.
    if (upper.endsWith(QLatin1String("DESC")) && (upper.size() == 4 || upper.at(upper.size() - 5).isSpace())) {
        descending = true;
        list = list.left(list.size() - 4).trimmed();
    } else {
        list = list.left(1000).trimmed();
    }
    return list;
}

} // namespace

void SetGridQuerySaveFunc(TGridQuerySaveFunc func)
{
    querySaveFunc() = std::move(func);
}

// Answers whether the caller may go on. A function that was set decides alone; otherwise a dataset
// not being edited passes without a question. Yes posts, No discards, and any other answer returns
// False with the edit still open. An error raised by Post reaches the caller.
bool GridQuerySaveDataSource(TDataSource *source, int flags)
{
    if (querySaveFunc())
        return querySaveFunc()(source, flags);
    TDataSet *ds = source ? source->DataSet() : nullptr;
    if (!ds || !ds->IsEditing())
        return true;
    MessageBoxRequest request;
    request.text =
        LangText(QStringLiteral("Änderungen in Datenbanken speichern?"), QStringLiteral("Save all edits in database?"));
    request.type = mtConfirmation;
    request.buttons = mbYesNoCancel;
    request.defaultButton = mbYes;
    switch (MessageBoxService::ask(nullptr, request)) {
    case mbYes: ds->Post(); return true;
    case mbNo: ds->Cancel(); return true;
    default: return false;
    }
}

// Builds for instance ~\Grids\OrderForm\ItemGrid from the names of owner and grid. Grids with the
// same pair of names share their settings, and renaming either one loses what was stored. The grid
// must not be null.
QString GridSettingsKey(const TwwDBGrid *grid)
{
    QObject *owner = ComponentOwner(grid);
    return QStringLiteral("~\\Grids\\") + (owner ? owner->objectName() : QString()) + QLatin1Char('\\')
           + grid->objectName();
}

// --- ORDER BY in a plain SQL text -------------------------------------------------------------
int FindOrderByPos(const QString &sql)
{
    // Scans outside quotes, square brackets and parentheses and keeps the last hit. In "SELECT A
    // FROM (SELECT B FROM T ORDER BY B) X ORDER BY A" the inner pair stands at depth 1 and is
    // passed over, so the outer one is answered; -1 means none.
    const QString upper = sql.toUpper();
    int depth = 0;
    int found = -1;
    QChar quote;
    for (int i = 0; i < upper.size(); ++i) {
        const QChar c = upper.at(i);
        // Inside a quoted part only its closing character matters. A doubled quote, as in 'it''s',
        // closes and opens again at once, which leaves the state right.
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
        } else if (c == QLatin1Char('[')) {
            quote = QLatin1Char(']');
        } else if (c == QLatin1Char('(')) {
            ++depth;
        } else if (c == QLatin1Char(')')) {
            depth = std::max(0, depth - 1);
        } else if (depth == 0 && c == QLatin1Char('O') && upper.mid(i, 5) == QLatin1String("ORDER")
                   && (i == 0 || !(upper.at(i - 1).isLetterOrNumber() || upper.at(i - 1) == QLatin1Char('_')))) {
            // Both keywords must be whole words with white space between them: "ORDER   BY" is
            // taken, "REORDER BY" and "ORDER BYTE" are not.
            int j = i + 5;
            if (j < upper.size() && upper.at(j).isSpace()) {
                while (j < upper.size() && upper.at(j).isSpace())
                    ++j;
                if (upper.mid(j, 2) == QLatin1String("BY")
                    && (j + 2 >= upper.size()
                        || !(upper.at(j + 2).isLetterOrNumber() || upper.at(j + 2) == QLatin1Char('_'))))
                    found = i;
            }
        }
    }
    return found;
}

namespace {
// The text from the ORDER BY keyword pair on, normalised to "ORDER BY " + list.
int orderListStart(const QString &sql, int pos)
{
    int j = pos + 5;
    while (j < sql.size() && sql.at(j).isSpace())
        ++j;
    return j + 2; // after "BY"
}

bool readOrder(const QString &sql, QString &list, bool &descending)
{
    // Any spacing between the keywords is brought to the nine characters that orderListAt skips.
    // Without an ORDER BY the answer is False, and list and descending stay as they were.
    const int pos = FindOrderByPos(sql);
    if (pos < 0)
        return false;
    // Read the list as if the keywords were "ORDER BY " exactly.
    const int start = orderListStart(sql, pos);
    list = orderListAt(QStringLiteral("ORDER BY ") + sql.mid(start), 0, descending);
    return true;
}
} // namespace

// Rewrites the ORDER BY of the dataset's SELECT. Modes 1 and 2 set the order outright; any other
// mode steps the same field through ascending, descending and no ORDER BY, reported in state as 1,
// 2 and -1. The name enters the SQL as it is, so the caller must check it first, as
// GridSortByField does. When no SQL can be fetched, state keeps its value.
void SetSQLOrderBy(TDataSet *dataSet, const QString &fieldName, int &state, int mode)
{
    TAbstractDBComponets *services = GetDBComponents(dataSet);
    QString sql;
    if (!services || !services->GetSQL(dataSet, sqlSelect, sql))
        return;
    const int pos = FindOrderByPos(sql);
    QString text;
    if (pos < 0) {
        text = sql.trimmed() + QStringLiteral(" ORDER BY ") + fieldName;
        if (mode == 2)
            text += QStringLiteral(" DESC");
        state = mode == 2 ? 2 : 1;
    } else {
        const QString before = sql.left(pos).trimmed();
        if (mode == 1 || mode == 2) {
            text =
                before + QStringLiteral(" ORDER BY ") + fieldName + (mode == 2 ? QStringLiteral(" DESC") : QString());
            state = mode;
        } else {
            QString list;
            bool descending = false;
            readOrder(sql, list, descending);
            // Compares with the whole list, case included: after "A, B" a click on A starts anew
            // with A ascending.
            if (list == fieldName && descending) {
                text = before;
                state = -1;
            } else if (list != fieldName) {
                text = before + QStringLiteral(" ORDER BY ") + fieldName;
                state = 1;
            } else {
                text = before + QStringLiteral(" ORDER BY ") + fieldName + QStringLiteral(" DESC");
                state = 2;
            }
        }
    }
    services->SetSQL(dataSet, sqlSelect, text);
}

// --- sorting ---------------------------------------------------------------------------------
bool GridSortByField(TwwDBGrid *grid, const QString &fieldName, int mode, int flags, const QString &defaultOrder)
{
    // True also covers the cases where nothing is sorted: no dataset, sorting switched off, an
    // unsuitable field or an edit that stays open. False comes only from a sort that failed.
    bool hasFramework = false;
    const TkvcFrameworkOptions options = frameworkOptions(hasFramework);
    TDataSet *ds = grid ? grid->DataSet() : nullptr;
    if (!ds || options.testFlag(fwDisableGridSort))
        return true;
    if (!(flags & gsfAnyFieldName)) {
        TField *f = ds->FindField(fieldName);
        if (!f || !f->IsDataField())
            return true;
    }
    // The name goes into SQL text: only a plain column name is taken.
    if (!isPlainColumnName(fieldName))
        return true;
    if (!GridQuerySaveDataSource(grid->DataSource(), 0))
        return true;

    TwwFilterDialog *dialog = nullptr;
    std::vector<TwwFieldFilter> criteria;
    bool haveCriteria = false;
    // The criteria of a filter dialog are copied before the order changes and put back before
    // reopening, except for a dialog working by fdByQueryModify.
    if (!(flags & gsfNoOpen)) {
        dialog = FindFilterDialog(ds);
        if (dialog && dialog->FilterMethod != fdByQueryModify) {
            criteria = dialog->FieldInfo();
            haveCriteria = true;
        }
    }

    auto *extra = dynamic_cast<IKvcQueryExtra *>(ds);
    QString keyNames;
    QVariant keyValues;
    bool haveKey = false;
    QString previousOrder, previousSQL;
    bool previousDescending = false;
    int state = -1;
    QString storedName = fieldName;
    bool ok = true;
    try {
        if (extra) {
            // The key is read before the order changes, and only if the query is open, has records
            // and will be opened again below.
            if ((flags & gsfKeepRecord) && !(flags & gsfNoOpen) && ds->Active() && !ds->IsEmpty()) {
                // Keeping the record is a courtesy: a dataset without a known
                // key is sorted all the same.
                try {
                    haveKey = GetKeyValues(ds, keyNames, keyValues);
                } catch (const std::exception &) {
                    haveKey = false;
                }
            }
            previousOrder = extra->GetOrderBy();
            previousDescending = extra->GetDescending();
            if (mode == -1) {
                // Third click on a column: ascending and descending are done, so the caller's
                // default order returns, and state -1 empties the name to be stored.
                if (extra->GetOrderBy() == fieldName && extra->GetDescending()) {
                    extra->SetDescending(false);
                    extra->SetOrderBy(defaultOrder);
                    state = -1;
                } else if (extra->GetOrderBy() != fieldName) {
                    extra->SetOrderBy(fieldName);
                    extra->SetDescending(false);
                    state = 1;
                } else {
                    extra->SetDescending(true);
                    state = 2;
                }
            } else {
                extra->SetOrderBy(fieldName);
                extra->SetDescending(mode == 2);
                state = mode;
            }
        } else {
            if (TAbstractDBComponets *services = GetDBComponents(ds))
                services->GetSQL(ds, sqlSelect, previousSQL);
            SetSQLOrderBy(ds, fieldName, state, mode);
        }
        if (state == -1)
            storedName.clear();
        if (haveCriteria) {
            dialog->FieldInfo() = criteria;
            dialog->ApplyFilter();
            ds->Open();
        } else if (!(flags & gsfNoOpen)) {
            ds->Open();
        }
        if (haveKey)
            ds->Locate(keyNames, keyValues);
    } catch (const std::exception &) {
        ok = false;
    }

    const QString key = GridSettingsKey(grid);
    if (!ok) {
        // A sort that fails is taken back, so that the next opening does
        // not fail on it again: the grid goes back to its former order, and
        // the stored order is removed.
        try {
            if (extra) {
                extra->SetDescending(previousDescending);
                // A former order by the very field that failed could fail again, so it gives way
                // to the default order.
                extra->SetOrderBy(previousOrder == fieldName ? defaultOrder : previousOrder);
            } else if (TAbstractDBComponets *services = GetDBComponents(ds)) {
                services->SetSQL(ds, sqlSelect, previousSQL);
            }
            if (!(flags & gsfNoOpen))
                ds->Open();
        } catch (const std::exception &) {
        }
        WritePrgStateStr(key, QStringLiteral("FIELD_ORDER"), QString());
        WritePrgStateInt(key, QStringLiteral("ORDER"), -1);
        grid->InvalidateTitles();
        return false;
    }
    // With fwDisableGridSortLoadOnOpen a toggled order is not stored, as RestoreGridSort would not
    // read it; gsfStoreAlways stores it regardless. A removed order is stored as an empty name
    // with -1, which RestoreGridSort takes as none.
    const bool store =
        (flags & gsfStoreAlways) || ((flags & gsfStoreAfterToggle) && !options.testFlag(fwDisableGridSortLoadOnOpen));
    if (store) {
        WritePrgStateStr(key, QStringLiteral("FIELD_ORDER"), storedName);
        WritePrgStateInt(key, QStringLiteral("ORDER"), state);
    }
    grid->InvalidateTitles();
    return true;
}

namespace {
// A query that is not open yet has no fields to look the stored name up in;
// its select list tells whether the column is there ("*" names them all).
bool closedQueryMayHaveColumn(TDataSet *ds, TAbstractDBComponets *services, const QString &column)
{
    QString select;
    if (auto *extra = dynamic_cast<IKvcQueryExtra *>(ds)) {
        select = extra->GetSelectList();
    } else {
        QString sql;
        services->GetSQL(ds, sqlSelect, sql);
        TkvcSQLParts parts;
        parts.Parse(sql);
        select = parts.Select;
    }
    select.remove(QRegularExpression(QStringLiteral("^\\s*SELECT\\b"), QRegularExpression::CaseInsensitiveOption));
    if (select.contains(QLatin1Char('*')))
        return true;
    // The name must stand alone: NAME is found in "T.NAME, ID" but not in "SURNAME". A hit inside
    // an expression counts as well, so a match is no proof of a column.
    const QRegularExpression word(
        QStringLiteral("(^|[^A-Za-z0-9_])%1($|[^A-Za-z0-9_])").arg(QRegularExpression::escape(column)),
        QRegularExpression::CaseInsensitiveOption);
    return word.match(select).hasMatch();
}
} // namespace

void SetGridTitleSort(TwwDBGrid *grid, const std::function<bool()> &mayLeaveRow, const QString &unit)
{
    if (!grid)
        return;
    grid->SetTitleButtons(true);
    // The handlers are stored in the grid and refer back to it through a guarded pointer, so they
    // sort nothing once it is gone.
    QPointer<TwwDBGrid> guarded(grid);
    grid->OnTitleButtonClick = [guarded, mayLeaveRow, unit](QObject *, const QString &fieldName) {
        RunGuarded(unit, [&] {
            // Mode -1 steps through ascending, descending and no order with each click on the same
            // title. mayLeaveRow is asked first, and its False leaves the order alone.
            if (guarded && (!mayLeaveRow || mayLeaveRow()))
                GridSortByField(guarded, fieldName, -1, gsfStoreAfterToggle | gsfKeepRecord);
        });
    };
    grid->OnCalcTitleImage = [guarded](QObject *, TField *field, int &imageIndex) {
        imageIndex = guarded ? int(GetGridFieldSortOrder(guarded, field)) - 1 : -1;
    };
}

// Sorts a query by its stored order, passed as a fixed mode and not as a click, so a repeated call
// does not step the cycle. With openDataSet False only the order is set and the query is not
// opened.
void RestoreGridSort(TwwDBGrid *grid, bool openDataSet)
{
    if (!grid)
        return;
    bool hasFramework = false;
    const TkvcFrameworkOptions options = frameworkOptions(hasFramework);
    if (options.testFlag(fwDisableGridSortLoadOnOpen) || options.testFlag(fwDisableGridSort))
        return;
    if (hasFramework && !options.testFlag(fwDisableGridSortEnable)) {
        grid->SetTitleButtons(true);
        TkvcFramework *fw = nullptr;
        GetKvcFramework(fw);
        if (!grid->TitleImageList() && fw)
            grid->SetTitleImageList(fw->defaultGridTitleImageList());
    }
    TDataSet *ds = grid->DataSet();
    TAbstractDBComponets *services = ds ? GetDBComponents(ds) : nullptr;
    if (!services || !services->IsDataSetKind(ds, kdkQuery))
        return;
    const QString key = GridSettingsKey(grid);
    QString field;
    int order = -1;
    if (!ReadPrgStateStr(key, QStringLiteral("FIELD_ORDER"), field) || field.isEmpty()
        || !ReadPrgStateInt(key, QStringLiteral("ORDER"), order))
        return;
    // The settings file is outside input: only a plain name and a known order are used.
    if ((order != 1 && order != 2) || !isPlainColumnName(field)) {
        WritePrgStateStr(key, QStringLiteral("FIELD_ORDER"), QString());
        WritePrgStateInt(key, QStringLiteral("ORDER"), -1);
        return;
    }
    int flags = openDataSet ? 0 : gsfNoOpen;
    // A closed query may have no fields yet. Its select list then replaces the field test, and
    // gsfAnyFieldName makes GridSortByField skip its own, which would otherwise end the sort
    // silently.
    if (!ds->Active() && !ds->FindField(field)) {
        if (!closedQueryMayHaveColumn(ds, services, field))
            return;
        flags |= gsfAnyFieldName;
    }
    GridSortByField(grid, field, order, flags);
}

// Answers 1 for ascending, 2 for descending and 255 when the dataset is not sorted by exactly this
// field; an order list of several columns matches none of them. With IKvcQueryExtra the SQL text
// is not consulted.
quint8 GetGridFieldSortOrder(TwwDBGrid *grid, TField *field)
{
    TDataSet *ds = grid ? grid->DataSet() : nullptr;
    if (!ds || !field)
        return 255;
    if (auto *extra = dynamic_cast<IKvcQueryExtra *>(ds)) {
        if (extra->GetOrderBy() == field->FieldName())
            return extra->GetDescending() ? 2 : 1;
        return 255;
    }
    TAbstractDBComponets *services = GetDBComponents(ds);
    QString sql;
    if (!services || !services->IsDataSetKind(ds, kdkQuery) || !services->GetSQL(ds, sqlSelect, sql))
        return 255;
    QString list;
    bool descending = false;
    if (!readOrder(sql, list, descending) || list != field->FieldName())
        return 255;
    return descending ? 2 : 1;
}

// --- layout ----------------------------------------------------------------------------------
void SaveGridLayout(TwwDBGrid *grid, const QString &key)
{
    if (!grid || grid->objectName().isEmpty())
        return;
    const QString path = key.isEmpty() ? GridSettingsKey(grid) : key;
    grid->TakeColumnWidths();
    const QStringList lines = grid->Selected();
    for (int n = 0; n < lines.size(); ++n) {
        // A line holds the field name, the width and further parts, separated by tabs. Name and
        // width are stored under the line's number, which makes the column order part of the
        // layout.
        const QStringList parts = lines[n].split(QLatin1Char('\t'));
        if (parts.size() > 2) {
            WritePrgStateStr(path, QStringLiteral("Column%1").arg(n), parts[0]);
            WritePrgStateStr(path, QStringLiteral("ColumnLength%1").arg(n), parts[1]);
        }
    }
    WritePrgStateInt(path, QStringLiteral("Columns"), int(lines.size()));
    WritePrgStateInt(path, QStringLiteral("FixedCols"), grid->FixedCols());
}

void RestoreGridLayout(TwwDBGrid *grid, const QString &key)
{
    if (!grid || grid->objectName().isEmpty())
        return;
    const QString path = key.isEmpty() ? GridSettingsKey(grid) : key;
    QStringList lines = grid->Selected();
    grid->SetUseTFields(false);
    int count = 0;
    if (!ReadPrgStateInt(path, QStringLiteral("Columns"), count) || count <= 0 || count > kMaxStoredColumns)
        return;
    auto indexOfField = [](const QStringList &list, const QString &name) {
        for (int i = 0; i < list.size(); ++i)
            if (list[i].section(QLatin1Char('\t'), 0, 0) == name)
                return i;
        return -1;
    };
    auto setWidth = [](QString &line, int width) {
        QStringList parts = line.split(QLatin1Char('\t'));
        if (parts.size() > 2) {
            parts[1] = QString::number(width);
            line = parts.join(QLatin1Char('\t'));
        }
    };
    // Same number of columns: each stored name moves to its stored place. With A, B, C in the grid
    // and C, A, B stored, the first step moves C to the front and the others already fit. An
    // unknown name or unusable width is passed over and the rest still applies.
    if (lines.size() == count) {
        for (int n = 0; n < count; ++n) {
            QString name;
            if (!ReadPrgStateStr(path, QStringLiteral("Column%1").arg(n), name))
                continue;
            const int at = indexOfField(lines, name);
            if (at < 0)
                continue;
            QString widthText;
            int width = 0;
            if (ReadPrgStateStr(path, QStringLiteral("ColumnLength%1").arg(n), widthText)
                && validWidth(widthText, width))
                setWidth(lines[at], width);
            lines.move(at, std::min(n, int(lines.size()) - 1));
        }
    } else {
        // Different number: known columns are taken out of old in stored order and the remaining
        // ones follow. A grid A, B, C, D with B, A, X stored becomes B, A, C, D. Taking them out
        // keeps a name stored twice from doubling its column.
        QStringList rebuilt;
        QStringList old = lines;
        for (int n = 0; n < count; ++n) {
            QString name, widthText;
            int width = 0;
            if (!ReadPrgStateStr(path, QStringLiteral("Column%1").arg(n), name)
                || !ReadPrgStateStr(path, QStringLiteral("ColumnLength%1").arg(n), widthText)
                || !validWidth(widthText, width))
                return; // incomplete: the grid keeps its columns
            const int at = indexOfField(old, name);
            if (at < 0)
                continue;
            QString line = old.takeAt(at);
            setWidth(line, width);
            rebuilt.append(line);
        }
        rebuilt.append(old);
        lines = rebuilt;
    }
    grid->SetSelected(lines);
}

// --- selection and colours ---------------------------------------------------------------------
bool HandleGridSelectKey(TwwDBGrid *grid, int key, TShiftState shift)
{
    // Ctrl+Insert toggles the selection of the current record; with Shift or Alt held as well the
    // key is not taken. False means not handled, which is also the answer during an edit.
    TDataSet *ds = grid ? grid->DataSet() : nullptr;
    if (!ds || key != VK_INSERT || (shift & (ssShift | ssAlt | ssCtrl)) != ssCtrl || ds->IsEditing())
        return false;
    if (grid->IsSelectedRecord())
        grid->UnselectRecord();
    else
        grid->SelectRecord();
    return true;
}

bool HandleGridSelectClick(TwwDBGrid *grid, TShiftState shift)
{
    // Shift with the left button, without Ctrl, leaves only the current record selected; no range
    // is built from the earlier selection.
    if (!grid || !(shift & ssLeft) || !(shift & ssShift) || (shift & ssCtrl))
        return false;
    grid->UnselectAll();
    grid->SelectRecord();
    return true;
}

TColor GridCellColor(int index)
{
    static const quint32 kColors[64] = {
        0xFFFFFF,   0x02D0D5D0, 0x02B0B0F0, 0x02B0B0F0, 0xC0C0C0,   0x02909090, 0x02A0A0F0, 0x02A0A0F0,
        0x02C0DFC0, 0x02A0CFA0, 0x02B0B0F0, 0x02B0B0F0, 0x02A09CA0, 0x02B0ACB0, 0x02A0A0F0, 0x02A0A0F0,
        0x02DFC0C0, 0x02E7A0A0, 0x02B0B0F0, 0x02B0B0F0, 0x02A09CA0, 0x02B0ACB0, 0x02A0A0F0, 0x02A0A0F0,
        0x02DFDFC0, 0x02E7E7A0, 0x02B0B0F0, 0x02B0B0F0, 0x02A09CA0, 0x02B0ACB0, 0x02A0A0F0, 0x02A0A0F0,
        0x02C0C0DF, 0x02A0A0B7, 0x02B0B0F0, 0x02B0B0F0, 0x02A09CA0, 0x02B0ACB0, 0x02A0ACC0, 0x02A0ACC0,
        0x02C0DFDF, 0x02A0E7B7, 0x02B0B0F0, 0x02B0B0F0, 0x02A09CA0, 0x02B0ACB0, 0x02A0A0F0, 0x02A0A0F0,
        0x02DFC0DF, 0x02B7A0B7, 0x02B0B0F0, 0x02B0B0F0, 0x02A09CA0, 0x02B0ACB0, 0x02A0A0F0, 0x02A0A0F0,
        0x02DFDFDF, 0x02B7B7B7, 0x02B0B0F0, 0x02B0B0F0, 0x02A09CA0, 0x02B0ACB0, 0x02A0A0F0, 0x02A0A0F0,
    };
    // The mask folds every index into the 64 entries: 64 gives entry 0, and -1 gives entry 63.
    return TColor(kColors[index & 63]);
}

bool CalcGridCellColors(TwwDBGrid *grid, TGridDrawState state, std::initializer_list<bool> flags, bool highlight,
                        TBrush *brush, TFont *font)
{
    // Each condition sets one bit of the colour index: 1 selected, 2 focused, 4 not highlighted,
    // then 8, 16 and 32 for the first three flags. A selected, highlighted, unfocused cell with
    // flags {false, true} gives 1 + 16 = 17; the highest sum is 63, the table's last entry.
    int index = 0;
    if (grid && grid->Options.testFlag(dgMultiSelect) && grid->IsSelectedRecord())
        index |= 1;
    if (state & gdFocused)
        index |= 2;
    if (!highlight)
        index |= 4;
    int bit = 8;
    int n = 0;
    for (bool f : flags) {
        if (n++ >= 3)
            break;
        if (f)
            index |= bit;
        bit <<= 1;
    }
    if (brush)
        brush->Color = GridCellColor(index);
    if (font)
        font->Color = clBlack;
    return true;
}

// --- filter dialogs ---------------------------------------------------------------------------
namespace {
TwwFilterDialog *dialogAmong(QObject *owner, TDataSet *dataSet, bool direct)
{
    const QList<QObject *> list = direct ? owner->children() : OwnedComponents(owner);
    for (QObject *c : list)
        if (auto *d = qobject_cast<TwwFilterDialog *>(c); d && d->DataSet() == dataSet)
            return d;
    return nullptr;
}

bool isFormOrDataModule(QObject *o)
{
    auto *w = qobject_cast<QWidget *>(o);
    return (w && w->isWindow()) || InheritsFromClass(o, "TDataModule") || InheritsFromClass(o, "TForm");
}
} // namespace

void BindFilterDateEncoder(TwwFilterDialog *dialog, TDataSet *dataSet)
{
    TkvcDBFramework *fw = nullptr;
    if (!dialog || !dataSet || !GetKvcDBFramework(fw, dataSet) || !fw)
        return;
    QPointer<TDataSet> ds(dataSet);
    dialog->OnEncodeDateTime = [ds](QObject *, TField *field, TDateTime value, QString &text) {
        // A value of 0 stands for no date and becomes an empty text. ftDate fields get the date
        // form; other fields, and a missing one, get date with time.
        if (value == 0) {
            text.clear();
            return;
        }
        const bool dateOnly = field && field->DataType() == ftDate;
        text = dateOnly ? DateToStrDB(false, ds.data(), value) : DateTimeToStrDB(false, ds.data(), value);
    };
}

// Looks first among the dataset's own children, then in the form or data module that is its
// parent; another kind of parent is not searched. Each find binds the date encoder again where a
// database framework exists, so a different OnEncodeDateTime handler does not last.
TwwFilterDialog *FindFilterDialog(TDataSet *dataSet)
{
    if (!dataSet)
        return nullptr;
    TwwFilterDialog *found = dialogAmong(dataSet, dataSet, true);
    QObject *owner = dataSet->parent();
    if (!found && owner && isFormOrDataModule(owner))
        found = dialogAmong(owner, dataSet, false);
    if (found)
        BindFilterDateEncoder(found, dataSet);
    return found;
}

void RemoveFilter(TDataSet *dataSet)
{
    if (TwwFilterDialog *d = FindFilterDialog(dataSet)) {
        d->ClearFilter();
        d->ApplyFilter();
    }
}

// Uses GetRecordCount unless the filter dialog holds a criterion; then every record is visited,
// which takes time with large results. The dataset is left open.
int CountRecords(TDataSet *dataSet)
{
    if (!dataSet)
        return 0;
    dataSet->Open();
    TwwFilterDialog *d = FindFilterDialog(dataSet);
    bool criteria = false;
    if (d)
        for (const TwwFieldFilter &c : d->FieldInfo())
            criteria = criteria || !c.FilterValue.isEmpty() || !c.MinValue.isEmpty() || !c.MaxValue.isEmpty();
    if (!criteria)
        return GetRecordCount(dataSet);
    // Taken before First() moves the cursor. Bound controls are held still during the walk, and
    // the guard releases them also when a step throws.
    const TBookmark mark = dataSet->GetBookmark();
    dataSet->DisableControls();
    const auto enable = qScopeGuard([dataSet] { dataSet->EnableControls(); });
    int count = 0;
    dataSet->First();
    while (!dataSet->Eof()) {
        ++count;
        dataSet->Next();
    }
    if (!mark.isEmpty() && dataSet->BookmarkValid(mark))
        dataSet->GotoBookmark(mark);
    return count;
}

void FitGridColumns(TwwDBGrid *grid)
{
    // Column 0 is left out of the fitting.
    if (grid)
        grid->FitColumns(1, grid->ColCount() - 1);
}
