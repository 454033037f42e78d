/*
 * Ranks position values by size and spreads them in steps of ten, either in an array or over the
 * rows of a dataset. The dataset routine copies the rows into arrays, works out the targets there,
 * and then walks the rows again to write those that differ. Its passes are matched by row number,
 * so the rows must come in the same order each time. New rows get their place from an SQL max
 * query instead.
 */
#include "common2/db/utlOrder.h"

#include "common2/db/utlStdDB.h"
#include "platform/data/DBClient.h"
#include "platform/vcl/SysUtils.h"
#include <QScopeGuard>

#include <algorithm>
#include <numeric>

bool NormalizePositions(QVector<int> &positions, QVector<int> *keys)
{
    const int n = positions.size();
    if (keys) {
        for (int i = 0; i < n; ++i) {
            if (positions[i] == 0)
                continue;
            // The first entry holding a position keeps it; later holders lose theirs before the
            // ranking starts.
            for (int j = i + 1; j < n; ++j)
                if (positions[j] == positions[i]) {
                    positions[j] = 0;
                    if (j < keys->size())
                        (*keys)[j] = 0;
                }
        }
    }
    // Without keys 0 is ranked like any other value; with keys it marks an unnumbered entry. {5,
    // 0, 5} becomes {20, 10, 30} without keys and {10, 0, 0} with them.
    const int lowest = keys ? 1 : 0;
    QVector<int> ranked;
    for (int i = 0; i < n; ++i)
        if (positions[i] >= lowest)
            ranked << i;
    std::stable_sort(ranked.begin(), ranked.end(), [&](int a, int b) { return positions[a] < positions[b]; });
    QVector<bool> isRanked(n, false);
    bool changed = false;
    QVector<int> result = positions;
    for (int r = 0; r < ranked.size(); ++r) {
        const int i = ranked[r];
        isRanked[i] = true;
        result[i] = (r + 1) * 10;
        if (result[i] != positions[i])
            changed = true;
    }
    // Values left out of the ranking are only scaled: 0 stays 0, and a negative one keeps its
    // sign.
    for (int i = 0; i < n; ++i)
        if (!isRanked[i])
            result[i] = positions[i] * 10;
    positions = result;
    return changed;
}

bool RenumberPositions(TClientDataSet *dataSet, TField *positionField, TField *keyField)
{
    if (!dataSet || !positionField)
        return false;
    int currentKey = 0;
    int currentPosition = 0;
    bool hasCurrent = false;
    // Key and position must be read before First() moves the cursor off the user's row.
    if (keyField && !dataSet->IsEmpty()) {
        currentKey = keyField->AsInteger();
        currentPosition = positionField->AsInteger();
        hasCurrent = true;
    }
    dataSet->DisableControls();
    const auto enable = qScopeGuard([&] { dataSet->EnableControls(); });

    QVector<int> positions, keys;
    for (dataSet->First(); !dataSet->Eof(); dataSet->Next()) {
        const int key = keyField ? keyField->AsInteger() : 0;
        keys << key;
        positions << (hasCurrent && key == currentKey ? currentPosition : positionField->AsInteger());
    }

    // Every numbered row gets a place of its own. On equal positions the row
    // the user just placed comes first, the others in their order; rows
    // without a position (0) stay as they are.
    const int n = positions.size();
    QVector<int> order;
    for (int i = 0; i < n; ++i)
        if (positions[i] >= (keyField ? 1 : 0))
            order << i;
    // With rows at 10, 20, 30 and the last one current and just set to 20, the targets are 10, 30,
    // 20.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        if (positions[a] != positions[b])
            return positions[a] < positions[b];
        const bool aCurrent = hasCurrent && keys[a] == currentKey;
        const bool bCurrent = hasCurrent && keys[b] == currentKey;
        return aCurrent && !bCurrent;
    });
    QVector<int> target = positions;
    for (int r = 0; r < order.size(); ++r)
        target[order[r]] = (r + 1) * 10;

    // The stored values decide what must be written (the current row's typed
    // position may not be posted yet).
    QVector<int> stored;
    for (dataSet->First(); !dataSet->Eof(); dataSet->Next())
        stored << positionField->AsInteger();
    // Targets are found by row number, so a different row count would put positions on the wrong
    // rows.
    if (stored.size() != n)
        throw EAssertionFailed(QStringLiteral("Assertion failed (utlOrder)"));
    bool written = false;
    int i = 0;
    for (dataSet->First(); !dataSet->Eof(); dataSet->Next(), ++i) {
        if (target[i] == stored[i])
            continue;
        dataSet->Edit();
        positionField->SetAsInteger(target[i]);
        dataSet->Post();
        written = true;
    }
    return written;
}

bool SetNextPosition(TClientDataSet *dataSet, TField *positionField, const QString &fromText)
{
    int highest = 0;
    // Integer division rounds up to the next ten: 20 gives 39 / 10 * 10 = 30, and 21 gives 40.
    if (GetMaxValue(QStringLiteral("max(") + positionField->FieldName() + QLatin1Char(')'), fromText, highest, dataSet))
        positionField->SetAsInteger((highest + 19) / 10 * 10);
    else
        positionField->SetAsInteger(10);
    return true;
}
