#pragma once
// Display twins of category fields: for every category combo box that shows
// translations a lookup field "<field>_CAT" shows the term's translation,
// the combo box is bound to it and the window's grids show it in place of
// the stored field.
#include <QString>

class QObject;
class TDataSet;
class TwwCateg;

// The Tag by which a stored category field with a display twin is known.
constexpr int CategFieldWithTwinTag = 4;

// AddCategLookupField for every combo box the window owns, in component order.
void AddCategLookupFields(QObject *window);
void AddCategLookupField(TwwCateg *combo);
// Shows `displayField` in place of `storedField` in the grids of the
// dataset's owner and binds their in-grid category editors to it.
void ShowCategFieldInGrids(TDataSet *dataSet, const QString &storedField, const QString &displayField, bool setKey,
                           TwwCateg *combo);
