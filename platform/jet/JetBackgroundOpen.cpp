/*
 * Runs one database open on its own thread and leaves either the database or the caught exception
 * in members shared with the caller. They need no lock, because take() reads them only after
 * joining the thread. When no thread was started, take() calls run() itself.
 */
#include "platform/jet/JetBackgroundOpen.h"

#include <sqlite3.h>

JetBackgroundOpen::JetBackgroundOpen(const QString &connectionString, bool create)
    : m_connectionString(connectionString), m_create(create)
{
    if (sqlite3_threadsafe() == 0)
        return;
    try {
        m_worker = std::thread([this] { run(); });
    } catch (const std::system_error &) {
        // No thread to be had: take() opens in the caller's thread.
    }
}

JetBackgroundOpen::~JetBackgroundOpen()
{
    if (m_worker.joinable())
        m_worker.join();
}

void JetBackgroundOpen::run() noexcept
{
    try {
        auto db = std::make_unique<JetDatabase>();
        db->openConnectionString(m_connectionString, m_create);
        // Moved only after the open succeeded, so m_db stays null on failure.
        m_db = std::move(db);
    } catch (...) {
        m_error = std::current_exception();
    }
}

std::unique_ptr<JetDatabase> JetBackgroundOpen::take()
{
    if (m_taken)
        throw EJetError(QStringLiteral("The database has been handed over already"), SQLITE_MISUSE);
    m_taken = true;
    if (m_worker.joinable())
        m_worker.join();
    else
        run();
    if (m_error)
        std::rethrow_exception(std::exchange(m_error, nullptr));
    return std::move(m_db);
}
