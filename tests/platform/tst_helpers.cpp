/*
 * Checks the shared helpers against fixed cases: reading numbers out of text, writing numbers and
 * times as text, packing colours as integers, and telling share paths from local ones per
 * platform. Each data-driven slot pairs a _data table with a body that fetches one row at a time,
 * and the other slots compare directly. No state is shared between slots.
 */
#include "platform/paths.h"
#include "platform/vbtext.h"
#include "platform/widgets/colors.h"

#include <QtTest>
#include <limits>

// The shared text, path and colour rules every room leans on.
class TestHelpers : public QObject {
    Q_OBJECT
private slots:
    // Val reads the leading number of a text. Blanks are skipped even between digits, so "1 2"
    // gives 12. Reading stops at the first character that cannot continue the number, such as a
    // comma or a second point, so "1.2.3" gives 1.2. Text without digits, a lone sign and the
    // empty string all give 0.
    void val_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("value");
        QTest::newRow("plain") << "12" << 12.0;
        QTest::newRow("leading blanks") << "   7" << 7.0;
        QTest::newRow("trailing text") << "12abc" << 12.0;
        QTest::newRow("fraction") << "7.5x" << 7.5;
        QTest::newRow("negative") << "-3" << -3.0;
        QTest::newRow("blank inside") << "1 2" << 12.0;
        QTest::newRow("no number") << "abc" << 0.0;
        QTest::newRow("empty") << "" << 0.0;
        QTest::newRow("sign alone") << "-" << 0.0;
        QTest::newRow("one blank") << " " << 0.0;
        QTest::newRow("comma stops") << "3,5" << 3.0;
        QTest::newRow("second point stops") << "1.2.3" << 1.2;
    }
    void val() {
        QFETCH(QString, text);
        QFETCH(double, value);
        QCOMPARE(Val(text), value);
    }

    void valLongRounds() {
        // ValLong rounds to the nearest whole number, so 12.6 gives 13; text with no number gives
        // 0, as in Val.
        QCOMPARE(ValLong(QStringLiteral("12.6")), 13L);
        QCOMPARE(ValLong(QStringLiteral("x")), 0L);
    }

    // A number beyond what a whole number holds ends at the nearest end, never wraps.
    void valLongClampsBeyondRange() {
        const long most = std::numeric_limits<long>::max();
        const long least = std::numeric_limits<long>::min();
        QCOMPARE(ValLong(QStringLiteral("99999999999999999999")), most);
        // This is one more than the largest 64-bit long, so it clamps on either width of long.
        QCOMPARE(ValLong(QStringLiteral("9223372036854775808")), most);
        QCOMPARE(ValLong(QStringLiteral("-99999999999999999999")), least);
        // Four hundred nines lie past even a double's range, and the result must still clamp to
        // the top.
        QCOMPARE(ValLong(QString(400, QLatin1Char('9'))), most);
        // A long is 64 bits on Linux, 32 on Windows (as the original's Long).
        if constexpr (sizeof(long) == 8)
            QCOMPARE(ValLong(QStringLiteral("2147483648")), 2147483648L);
        else
            QCOMPARE(ValLong(QStringLiteral("2147483648")), most);
    }

    // StrNum puts a blank where a minus would stand for zero and positive numbers, so 5 and -5
    // take the same width; NumText adds no such blank.
    void strNumGivesTheSignItsBlank() {
        QCOMPARE(StrNum(5), QStringLiteral(" 5"));
        QCOMPARE(StrNum(-5), QStringLiteral("-5"));
        QCOMPARE(StrNum(612.25), QStringLiteral(" 612.25"));
        QCOMPARE(StrNum(0), QStringLiteral(" 0"));
        QCOMPARE(NumText(-17), QStringLiteral("-17"));
    }

    void hhmmIsTwentyFourHour() {
        QCOMPARE(HHMM(QTime(7, 5)), QStringLiteral("07:05"));
        // Seconds are dropped, not rounded: 23:59:59 gives 23:59, and single digits are padded to
        // two.
        QCOMPARE(HHMM(QTime(23, 59, 59)), QStringLiteral("23:59"));
    }

    void bgrColours() {
        // Red sits in the lowest byte and blue in the highest: 0x8080FF gives red 255, green 128,
        // blue 128, and bgrValue packs a colour back the same way.
        const QColor lightRed = bgrColor(0x8080FF);
        QCOMPARE(lightRed, QColor(255, 128, 128));
        QCOMPARE(bgrColor(0x60FFFF), QColor(255, 255, 0x60));
        QCOMPARE(bgrValue(QColor(0xC0, 0xFF, 0xC0)), 0xC0FFC0L);
    }

    void sharePaths_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("share");
        QTest::addColumn<QString>("local");
#ifdef Q_OS_WIN
        // Windows opens a share itself: the path stays as it is (with forward slashes).
        QTest::newRow("slashes") << "//pc7/JaktDB" << true << "//pc7/JaktDB";
        QTest::newRow("backslashes") << "\\\\pc7\\JaktDB\\x" << true << "//pc7/JaktDB/x";
        QTest::newRow("drive") << "C:\\Tävling\\JaktDB" << false << "C:/Tävling/JaktDB";
#else
        // Elsewhere a share //host/share is mapped under /mnt/host/share, with backslashes turned
        // into slashes first.
        QTest::newRow("slashes") << "//pc7/JaktDB" << true << "/mnt/pc7/JaktDB";
        QTest::newRow("backslashes") << "\\\\pc7\\JaktDB\\x" << true << "/mnt/pc7/JaktDB/x";
#endif
        QTest::newRow("local") << "/home/club/JaktDB" << false << "/home/club/JaktDB";
        // A single leading slash names no share; only a doubled one starts one.
        QTest::newRow("one slash") << "/JaktDB" << false << "/JaktDB";
    }
    void sharePaths() {
        QFETCH(QString, path);
        QFETCH(bool, share);
        QFETCH(QString, local);
        QCOMPARE(isSharePath(path), share);
        QCOMPARE(localPath(path, QString()), local);
    }

    // Paths name the same place by the platform's rules: Windows ignores case.
    void samePathsByPlatform() {
        // The ".." is resolved before the two paths are compared.
        QVERIFY(samePath(QStringLiteral("/a/b/../c"), QStringLiteral("/a/c")));
#ifdef Q_OS_WIN
        QVERIFY(
            samePath(QStringLiteral("C:/Tävling/JaktDB"), QStringLiteral("c:\\TÄVLING\\jaktdb")));
#else
        QVERIFY(!samePath(QStringLiteral("/Tävling/JaktDB"), QStringLiteral("/TÄVLING/jaktdb")));
#endif
    }

    void joinPathAddsOneSeparator() {
        QCOMPARE(joinPath(QStringLiteral("/a"), QStringLiteral("b")), QStringLiteral("/a/b"));
        // A trailing slash on the first part is not doubled.
        QCOMPARE(joinPath(QStringLiteral("/a/"), QStringLiteral("b")), QStringLiteral("/a/b"));
    }
};

QTEST_APPLESS_MAIN(TestHelpers)
#include "tst_helpers.moc"
