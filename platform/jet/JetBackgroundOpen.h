#pragma once
// An open of a database file carried out on a worker thread: the file is
// opened, keyed (the key derivation is the slow part of an encrypted file's
// open) and its schema read there, while the caller goes on with other work.
// The database is reachable only through take(), which waits for the open to
// end and hands the open database over, or throws the error the open met, as
// JetDatabase::openConnectionString would have thrown it. Nothing can use the
// connection before that: until take() the worker alone holds it.
//
// SQLite connections may pass from one thread to another when one thread at
// a time uses them; with a library built without thread support the open
// runs in take() instead.
#include "platform/jet/JetEngine.h"

#include <exception>
#include <memory>
#include <thread>

class JetBackgroundOpen
{
public:
    explicit JetBackgroundOpen(const QString &connectionString, bool create = false);
    // Waits for the worker; a database not taken is closed.
    ~JetBackgroundOpen();
    JetBackgroundOpen(const JetBackgroundOpen &) = delete;
    JetBackgroundOpen &operator=(const JetBackgroundOpen &) = delete;

    // The connection string being opened (with its password).
    const QString &connectionString() const { return m_connectionString; }
    // Waits for the open and hands over its database; throws its error. Once only.
    std::unique_ptr<JetDatabase> take();

private:
    void run() noexcept;

    QString m_connectionString;
    bool m_create;
    bool m_taken = false;
    std::unique_ptr<JetDatabase> m_db;
    std::exception_ptr m_error;
    std::thread m_worker;
};
