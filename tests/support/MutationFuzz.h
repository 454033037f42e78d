#pragma once
// A small mutation fuzzer for the readers of files from outside: seeds are
// changed in the ways damaged files are (bits flipped, sizes and counts set
// to extreme values, pieces cut out, repeated or cut off) and every result is
// handed to the reader, which must neither crash nor hang. It is deterministic
// and bounded (a count of inputs and a time budget), so it runs in the suite.
//
// Longer runs for looking for faults: TESSARO_FUZZ_SECONDS sets the budget
// (the count then grows with it), TESSARO_FUZZ_KEEP names a folder where each
// input is written before it is read, so the last one there is the one that
// crashed (keep it as a regression file).
#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QList>
#include <QString>
#include <QTemporaryDir>

#include <functional>
#include <random>

namespace fuzz {
struct Budget
{
    int inputs = 2000;
    int milliseconds = 3000;
};

inline QByteArray mutate(QByteArray data, std::mt19937 &rng, bool text)
{
    static const quint32 extremes[] = {0,      1,       0x7F,       0x80,       0xFF,       0x100,      0x7FFF, 0x8000,
                                       0xFFFF, 0x10000, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFF, 0xFFFFFFFE, 100000, 40000};
    static const char *const numbers[] = {"-1",     "0",   "2147483647", "-2147483648", "99999999999", "1e308",
                                          "-1e308", "nan", "inf",        "100000",      "65536",       "4294967296"};
    const int steps = 1 + int(rng() % 6);
    for (int s = 0; s < steps; ++s) {
        const int size = int(data.size());
        const int at = size > 0 ? int(rng() % quint32(size)) : 0;
        switch (rng() % (text ? 8 : 7)) {
        case 0:
            if (size)
                data[at] = char(data[at] ^ char(1 << (rng() % 8)));
            break;
        case 1:
            if (size)
                data[at] = char(extremes[rng() % 5]);
            break;
        case 2:
        case 3: { // a 16- or 32-bit field of either byte order
            const quint32 v = extremes[rng() % std::size(extremes)];
            const int width = rng() % 2 ? 4 : 2;
            const bool big = rng() % 2;
            for (int i = 0; i < width && at + i < size; ++i)
                data[at + i] = char(big ? v >> (8 * (width - 1 - i)) : v >> (8 * i));
            break;
        }
        case 4:
            if (size > 1)
                data.remove(at, 1 + int(rng() % quint32(std::min(size - at, 64))));
            break;
        case 5:
            if (size > 1)
                data.insert(at, data.mid(at, 1 + int(rng() % 64)));
            break;
        case 6:
            if (size > 1)
                data.truncate(at);
            break;
        case 7: { // a number of a text format replaced by an extreme one
            int begin = at;
            while (begin < size && !(QChar::fromLatin1(data[begin]).isDigit()))
                ++begin;
            int end = begin;
            while (end < size && (QChar::fromLatin1(data[end]).isDigit() || data[end] == '.' || data[end] == '-'))
                ++end;
            if (begin < size)
                data.replace(begin, end - begin, numbers[rng() % std::size(numbers)]);
            break;
        }
        }
    }
    return data;
}

// Runs the reader on the seeds themselves and on mutants of them, each
// written to a file of the given suffix. Answers the number of inputs read.
inline int Run(const QList<QByteArray> &seeds, const QString &suffix, const std::function<void(const QString &)> &read,
               Budget budget = {}, bool text = false, quint32 seed = 20240611)
{
    if (const int seconds = qEnvironmentVariableIntValue("TESSARO_FUZZ_SECONDS"); seconds > 0) {
        budget.milliseconds = seconds * 1000;
        budget.inputs = seconds * 100000;
    }
    QTemporaryDir tmp;
    const QString keep = qEnvironmentVariable("TESSARO_FUZZ_KEEP");
    const QString file = QDir(keep.isEmpty() ? tmp.path() : keep).filePath(QStringLiteral("input.") + suffix);
    std::mt19937 rng(seed);
    QElapsedTimer clock;
    clock.start();
    int done = 0;
    for (; done < budget.inputs && clock.elapsed() < budget.milliseconds && !seeds.isEmpty(); ++done) {
        const QByteArray &base = seeds.at(done % seeds.size());
        const QByteArray input = done < seeds.size() ? base : mutate(base, rng, text);
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return done;
        out.write(input);
        out.close();
        read(file);
    }
    return done;
}

// The regression files kept for a reader (every file of the folder).
inline QStringList RegressionFiles(const QString &folder)
{
    QStringList files;
    for (const QString &name : QDir(folder).entryList(QDir::Files, QDir::Name))
        files << QDir(folder).filePath(name);
    return files;
}
}
