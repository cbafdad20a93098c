#include "fixture.h"

#include "sheet/sheet.h"

#include <QFile>

#include <iostream>
#include <random>
#include <time.h>

namespace XlsBuild {

// Defined with the reader's tests in test_sheet_xls.cpp.
QByteArray compoundFile(const QByteArray &stream, const QString &streamName);
QList<QByteArray> sampleStreams();

} // namespace XlsBuild

namespace {

QByteArray fixtureBytes(const QString &name)
{
    QFile file(QStringLiteral(PALVEX_FIXTURES "/xls/") + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The processor time the calling thread has used, in milliseconds: a hang
// or a runaway loop shows in it, while other processes on a busy machine (a
// parallel test run) do not stretch it as they stretch wall-clock time.
qint64 threadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return qint64(t.tv_sec) * 1000 + t.tv_nsec / 1'000'000;
}

// Cuts the bytes short, flips bits, or overwrites bytes with values that
// lengths and counts are made of.
QByteArray damage(const QByteArray &bytes, int round, std::mt19937 &random)
{
    QByteArray damaged = bytes;
    auto at = [&] { return std::uniform_int_distribution<qsizetype>(0, damaged.size() - 1)(random); };
    switch (round % 3) {
    case 0:
        damaged.truncate(at());
        break;
    case 1:
        for (int flips = 1 + int(random() % 4); flips > 0; --flips)
            damaged[at()] ^= char(1 << (random() % 8));
        break;
    default: {
        static const char values[] = {'\x00', '\x01', '\x7F', '\x80', '\xFE', '\xFF'};
        for (int bytesToSet = 1 + int(random() % 8); bytesToSet > 0; --bytesToSet)
            damaged[at()] = random() % 2 ? values[random() % sizeof values] : char(random());
        break;
    }
    }
    return damaged;
}

class XlsFuzzTest : public HomeTest
{
};

} // namespace

// Damaged .xls files, from the committed fixtures (damage anywhere in the
// compound file) and from hand-made workbook streams (damage inside the
// records, in an intact container): each one reads as a workbook or gives
// the one error, never a crash, another exception or a hang.
TEST_F(XlsFuzzTest, DamagedFilesGiveATableOrTheError)
{
    struct Source
    {
        QString name;
        QByteArray bytes;
        bool stream; // damage the workbook stream, then wrap it
        int rounds;
    };
    QList<Source> sources;
    for (const char *name : {"cells.xls", "order.xls", "xlwt.xls", "password.xls"}) {
        sources.append({QString::fromLatin1(name), fixtureBytes(QString::fromLatin1(name)), false, 1500});
        ASSERT_FALSE(sources.last().bytes.isEmpty()) << name;
    }
    const QList<QByteArray> streams = XlsBuild::sampleStreams();
    for (qsizetype i = 0; i < streams.size(); ++i)
        sources.append({QStringLiteral("stream %1").arg(i), streams.at(i), true, 400});

    std::mt19937 random(20261212);
    const QString path = home() + QStringLiteral("/损坏 #.xls");
    int read = 0;
    int refused = 0;
    qint64 slowestMs = 0;
    for (const Source &source : sources) {
        for (int round = 0; round < source.rounds; ++round) {
            const QByteArray damaged = damage(source.bytes, round, random);
            const QByteArray bytes =
                source.stream ? XlsBuild::compoundFile(damaged, QStringLiteral("Workbook")) : damaged;
            {
                QFile file(path);
                ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
                ASSERT_EQ(file.write(bytes), bytes.size());
            }
            const qint64 cpuStart = threadCpuMs();
            try {
                const Sheet::RawBook book = Sheet::readBook(path);
                for (const Sheet::RawSheet &sheet : book.sheets) {
                    const Sheet::Table table(sheet);
                    for (int row = 0; row < std::min(table.rowCount(), 50); ++row) {
                        for (int column = 0; column < std::min(table.columnCount(), 50); ++column)
                            (void)table.cell(row, column);
                    }
                }
                ++read;
            } catch (const Sheet::SheetError &) {
                ++refused;
            } catch (const std::exception &e) {
                ADD_FAILURE() << source.name.toStdString() << " round " << round << ": " << e.what();
            }
            slowestMs = std::max(slowestMs, threadCpuMs() - cpuStart);
        }
    }
    std::cout << "damaged .xls files: " << read << " read, " << refused << " refused, slowest " << slowestMs
              << " ms of processor time\n";
    EXPECT_GT(read, 0);
    EXPECT_GT(refused, 0);
    EXPECT_LT(slowestMs, 2000);
}
