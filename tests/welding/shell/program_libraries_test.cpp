// What the program loads when it starts: the libraries of features opened
// later (PDF encryption and display, e-mail, the scanner, the old data's ODBC
// source, with what they pull in) are not among them; their modules lie
// beside the program, each linking its library. Read with the system's ldd.
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>

namespace {

// The shared libraries the dynamic loader loads for the file, by name.
QStringList loadedLibraries(const QString &file)
{
    QProcess ldd;
    ldd.start(QStringLiteral("ldd"), {file});
    if (!ldd.waitForFinished(30000) || ldd.exitCode() != 0)
        return {};
    QStringList names;
    for (const QString &line : QString::fromLocal8Bit(ldd.readAllStandardOutput()).split(QLatin1Char('\n')))
        if (const QString name = line.trimmed().section(QLatin1Char(' '), 0, 0); !name.isEmpty())
            names << name;
    return names;
}

bool loads(const QStringList &libraries, const QString &stem)
{
    for (const QString &l : libraries)
        if (l.startsWith(stem + QLatin1Char('.')) || l.startsWith(stem + QLatin1Char('-')))
            return true;
    return false;
}

struct Moved
{
    const char *module;
    const char *libraries[3]; // what the module links, and what only it pulls in
};

const Moved kMoved[] = {
    {"libtessaro_pdfcrypt.so", {"libqpdf", "libgnutls", nullptr}},
    {"libtessaro_pdfview.so", {"libQt6Pdf", "libQt6PdfWidgets", "libQt6Network"}},
    {"libtessaro_mail.so", {"libgmime-3.0", "libgpgme", "libgio-2.0"}},
    {"libtessaro_scan.so", {"libsane", "libusb-1.0", nullptr}},
    {"libtessaro_odbc.so", {"libodbc", "libltdl", nullptr}},
    {"libtessaro_xlsx.so", {"libxlsxwriter", "libminizip", nullptr}},
    {"libtessaro_dxf.so", {"libdxflib", nullptr, nullptr}},
    {"libtessaro_tiff.so", {"libtiff", "libLerc", "libjbig"}},
};

class ProgramLibraries : public ::testing::TestWithParam<Moved>
{};

TEST_P(ProgramLibraries, TheProgramLeavesTheLibraryToItsModuleBesideIt)
{
    if (QStandardPaths::findExecutable(QStringLiteral("ldd")).isEmpty())
        GTEST_SKIP() << "ldd is not installed";
    const QString program = QStringLiteral(TESSARO_PROGRAM);
    const QStringList started = loadedLibraries(program);
    ASSERT_TRUE(loads(started, QStringLiteral("libQt6Widgets"))) << "ldd gave " << started.join(' ').toStdString();
    const Moved &m = GetParam();
    const QString module = QFileInfo(program).dir().filePath(QLatin1String(m.module));
    ASSERT_TRUE(QFileInfo::exists(module)) << module.toStdString();
    const QStringList linked = loadedLibraries(module);
    for (const char *library : m.libraries) {
        if (!library)
            continue;
        EXPECT_FALSE(loads(started, QLatin1String(library))) << library;
        EXPECT_TRUE(loads(linked, QLatin1String(library))) << library << " in " << m.module;
    }
}

INSTANTIATE_TEST_SUITE_P(Modules, ProgramLibraries, ::testing::ValuesIn(kMoved), [](const auto &info) {
    std::string name = info.param.module;
    name = name.substr(11, name.size() - 14); // libtessaro_X.so
    return name;
});

} // namespace
