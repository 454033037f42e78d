// The inputs kept for a fuzz target, replayed through the ordinary build:
// each once crashed, hung or took the machine's memory, and must now be read
// (or refused) in little time.
#include "support/MutationFuzz.h"

#include <QElapsedTimer>
#include <QFile>
#include <gtest/gtest.h>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);
extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) __attribute__((weak));

TEST(KeptFuzzInputs, EachIsReadWithinItsBound)
{
    if (LLVMFuzzerInitialize)
        LLVMFuzzerInitialize(nullptr, nullptr);
    const QStringList kept = fuzz::RegressionFiles(QStringLiteral(TESSARO_FUZZ_KEPT));
    for (const QString &name : kept) {
        SCOPED_TRACE(name.toStdString());
        QFile file(name);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        QElapsedTimer clock;
        clock.start();
        LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t *>(bytes.constData()), size_t(bytes.size()));
        EXPECT_LT(clock.elapsed(), 5000) << "a kept input runs away again";
    }
}
