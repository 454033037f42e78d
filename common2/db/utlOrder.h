#pragma once
// Position columns numbered 10, 20, 30 ... in the order of their values, and
// the next free position for a new row.
#include <QString>
#include <QVector>

class TClientDataSet;
class TField;

// Renumbers the array; with keys, a later duplicate of a position p != 0 gets
// position 0 and key 0 and is left out of the ranking. True when any ranked
// value changed.
bool NormalizePositions(QVector<int> &positions, QVector<int> *keys = nullptr);
// Renumbers the rows of the dataset so that every numbered row has a position
// of its own; with a key field the current row keeps the place its position
// gives it ahead of a row that had the same position. True when any row was written.
bool RenumberPositions(TClientDataSet *dataSet, TField *positionField, TField *keyField = nullptr);
// The current (new) row receives the smallest multiple of 10 that is at least
// the highest position over the FROM text + 10; 10 without rows. Always True.
bool SetNextPosition(TClientDataSet *dataSet, TField *positionField, const QString &fromText);
