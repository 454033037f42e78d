#pragma once
// The application's table catalogue: the 44 tables of the database with
// their key columns and the references that restrict deletes. The data module
// hands it to the framework's restricted-delete check, its key-column answer
// and the key-table synchronisation; the framework only reads it.
#include "common2/db/utlDatabaseDescr.h"

constexpr int TableCatalogueCount = 44;
extern const TDBTableDescr TableCatalogue[TableCatalogueCount];
