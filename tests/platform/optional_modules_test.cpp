// The loader of the program's modules: a module found in the program's
// folder answers its table once; a missing module, a file that is no shared
// object and a module of another version are refused with a message that
// names the module, never with a crash.
#include "support/MissingModules.h"

#include "modules/pdfcrypt/PdfCryptModule.h"
#include "modules/scan/ScanModule.h"
#include "platform/vcl/OptionalModules.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

// Returns the loader's own message, or an empty string when the module loads. A load that wrongly
// succeeds therefore fails the text checks of the callers. An exception of a type unrelated to
// EModuleNotLoaded passes through and fails the test.
QString refusal(const char *module, const char *entry)
{
    try {
        OptionalModuleTable(module, entry);
    } catch (const EModuleNotLoaded &e) {
        return e.Message();
    }
    return QString();
}

TEST(OptionalModules, AModuleBesideTheProgramAnswersItsTableOnce)
{
    const void *first = OptionalModuleTable(TESSARO_SCAN_MODULE, TESSARO_SCAN_ENTRY);
    ASSERT_NE(first, nullptr);
    // The same address on a second call shows that the table is kept, not built again.
    EXPECT_EQ(OptionalModuleTable(TESSARO_SCAN_MODULE, TESSARO_SCAN_ENTRY), first);
    // OptionalModule gives a typed view for the same pair of names. The function pointer is only
    // checked, not called, so no scanner is needed.
    const auto &scan = OptionalModule<TScanModule>(TESSARO_SCAN_MODULE, TESSARO_SCAN_ENTRY);
    EXPECT_NE(scan.DeviceNames, nullptr);
}

TEST(OptionalModules, ItsFunctionsAnswerFailuresAsMessagesNotAsExceptions)
{
    const auto &crypt = OptionalModule<TPdfCryptModule>(TESSARO_PDFCRYPT_MODULE, TESSARO_PDFCRYPT_ENTRY);
    QByteArray encrypted;
    QString message;
    // The module reports failure as a status plus a message, and the output stays empty.
    // RaiseModuleStatus turns the status into an exception on the caller's side: failed becomes
    // EInOutError, aborted becomes EAbort, done raises nothing.
    EXPECT_EQ(crypt.EncryptPrintOnly("no PDF at all", QString(), &encrypted, &message), kModuleFailed);
    EXPECT_TRUE(message.startsWith(QStringLiteral("Cannot encrypt the PDF file: "))) << message.toStdString();
    EXPECT_TRUE(encrypted.isEmpty());
    EXPECT_THROW(RaiseModuleStatus(kModuleFailed, message), EInOutError);
    EXPECT_THROW(RaiseModuleStatus(kModuleAborted, message), EAbort);
    EXPECT_NO_THROW(RaiseModuleStatus(kModuleDone, QString()));
}

// One way a module can be refused. The name becomes part of the test name, so it may hold only
// letters and digits.
struct Refused
{
    const char *name;
    QByteArray fileContent; // empty: no file at all
    const char *entry;
    const char *reasonPart;
};

class RefusedModule : public ::testing::TestWithParam<Refused>
{};

TEST_P(RefusedModule, IsToldByNameInBothLanguages)
{
    const Refused &c = GetParam();
    MissingModules missing;
    if (!c.fileContent.isEmpty()) {
        // The file goes into the folder the loader searches while MissingModules lives. The QFile
        // closes at the end of this block, so the bytes are on disk before the load is tried.
        QFile file(missing.folder() + QStringLiteral("/libtessaro_scan.so"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.fileContent);
    }
    const QString message = refusal(TESSARO_SCAN_MODULE, c.entry);
    EXPECT_TRUE(message.startsWith(QStringLiteral("Das Programmmodul \"libtessaro_scan.so\" fehlt oder kann nicht "
                                                  "geladen werden / The program module \"libtessaro_scan.so\" is "
                                                  "missing or cannot be loaded:\n")))
        << message.toStdString();
    EXPECT_TRUE(message.contains(QLatin1String(c.reasonPart))) << message.toStdString();
}

// The literal is split after \x7f because the E that follows is a hex digit and would be read as
// part of the escape.
INSTANTIATE_TEST_SUITE_P(Cases, RefusedModule,
                         ::testing::Values(Refused{"Missing", QByteArray(), TESSARO_SCAN_ENTRY, "libtessaro_scan.so"},
                                           Refused{"NoSharedObject",
                                                   QByteArray("\x7f"
                                                              "ELF garbage, no object"),
                                                   TESSARO_SCAN_ENTRY, "libtessaro_scan.so"}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(OptionalModules, AModuleOfAnotherVersionIsRefused)
{
    // The module itself is present here; only the entry name differs, so the message has to name
    // the entry that was asked for.
    const QString message = refusal(TESSARO_SCAN_MODULE, "tessaro_scan_v0");
    EXPECT_TRUE(message.contains(QStringLiteral("tessaro_scan_v0"))) << message.toStdString();
}

TEST(OptionalModules, ATableLinkedIntoTheProgramIsUsedWithoutTheFolder)
{
    // Static, because the registration is not undone here and the address must stay valid after
    // the test. Only the address is compared; the 7 is never read.
    static const int table = 7;
    RegisterOptionalModuleTable("tessaro_linked", "tessaro_linked_v1", &table);
    MissingModules missing;
    EXPECT_EQ(OptionalModuleTable("tessaro_linked", "tessaro_linked_v1"), &table);
}

TEST(OptionalModules, ATableLoadedBeforeIsForgottenWhenTheFolderChanges)
{
    // Called for its effect alone: the table is now held from the real folder. If it outlived the
    // change of folder, the next call would return it instead of throwing.
    OptionalModuleTable(TESSARO_SCAN_MODULE, TESSARO_SCAN_ENTRY);
    MissingModules missing;
    EXPECT_THROW(OptionalModuleTable(TESSARO_SCAN_MODULE, TESSARO_SCAN_ENTRY), EModuleNotLoaded);
}

} // namespace
