#pragma once
// Named settings kept in the database's settings table (the framework's
// ConfigTableName), for values that must follow the database rather than the
// user or the machine. A missing row means no value; an empty value is never
// stored.
#include <QString>

class QObject;

// True when the setting has a row; the value then in `value`.
bool ReadConfigValue(const QString &key, QString &value, QObject *component = nullptr);
// An empty value deletes the setting. True when the statement succeeded.
bool WriteConfigValue(const QString &key, const QString &value, QObject *component = nullptr);
