// The bare side of startup_bench: a Qt Widgets main window with an MDI area,
// shown maximised, that says "painted" on standard output after its first
// paint and ends, launched and measured from outside like the program.
// With "--database <file> <key>" it first opens that encrypted file with
// SQLite's C API (the program's cipher settings) and reads its schema.
#define SQLITE_HAS_CODEC 1
#include <QApplication>
#include <QEvent>
#include <QMainWindow>
#include <QMdiArea>
#include <QMenuBar>
#include <QStatusBar>

#include <cstdio>
#include <cstring>

#include <sqlite3.h>

namespace {

class FirstPaintReport : public QObject
{
public:
    explicit FirstPaintReport(QWidget *window) : QObject(window), m_window(window) { window->installEventFilter(this); }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_window && event->type() == QEvent::Paint && !m_done) {
            m_done = true;
            QMetaObject::invokeMethod(
                this,
                [] {
                    std::fputs("painted\n", stdout);
                    std::fflush(stdout);
                    QApplication::quit();
                },
                Qt::QueuedConnection);
        }
        return false;
    }

private:
    QWidget *m_window;
    bool m_done = false;
};

bool openDatabase(const char *file, const char *key)
{
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(file, &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        return false;
    sqlite3_key(db, key, int(std::strlen(key)));
    const int rc =
        sqlite3_exec(db,
                     "PRAGMA cipher_page_size = 1024; PRAGMA kdf_iter = 64000; PRAGMA cipher_use_hmac = ON;"
                     "PRAGMA cipher_hmac_algorithm = HMAC_SHA1; PRAGMA cipher_kdf_algorithm = PBKDF2_HMAC_SHA1;"
                     "SELECT count(*) FROM sqlite_master;",
                     nullptr, nullptr, nullptr);
    sqlite3_close(db);
    return rc == SQLITE_OK;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc == 4 && std::strcmp(argv[1], "--database") == 0 && !openDatabase(argv[2], argv[3]))
        return 2;
    QApplication app(argc, argv);
    QMainWindow window;
    window.menuBar()->addMenu(QStringLiteral("&Datei"));
    window.setCentralWidget(new QMdiArea(&window));
    window.statusBar()->showMessage(QStringLiteral("Bereit"));
    new FirstPaintReport(&window);
    window.showMaximized();
    return app.exec();
}
