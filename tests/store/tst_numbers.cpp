/*
 * Checks by table how numbers.h turns text and doubles into numbers. One pair of slots feeds texts
 * to leadingNumber, which reads the number a text starts with and gives 0 when there is none; the
 * other rounds doubles into 16 or 32 bits, where a value out of range comes back either as nothing
 * or as the nearest bound. Each _data slot fills rows that Qt Test hands one by one to the slot of
 * the same name, and QFETCH reads them back by column name.
 */
#include "numbers.h"

#include <QLocale>
#include <QTest>

#include <cmath>
#include <limits>
#include <optional>

// Lets an optional serve as a column type in addColumn and QFETCH. The macro specialises a Qt
// template, so it has to stand outside any namespace.
Q_DECLARE_METATYPE(std::optional<int>)

namespace QTest {
// QCOMPARE calls this to print a mismatch. Qt Test frees the result with delete[], hence the
// qstrdup copy.
template <>
char *toString(const std::optional<int> &value)
{
    return qstrdup(value ? QByteArray::number(*value).constData() : "nothing");
}
} // namespace QTest

namespace {
constexpr double inf = std::numeric_limits<double>::infinity();

// Brings the optionals of both widths to one type, so that a single column type and a single
// toString serve them all.
template <typename T>
std::optional<int> widened(std::optional<T> value)
{
    return value ? std::optional<int>(*value) : std::nullopt;
}
} // namespace

class tst_Numbers : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    void leadingNumber_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("expected");

        QTest::newRow("plain") << "42" << 42.0;
        QTest::newRow("leading zero") << "07" << 7.0;
        QTest::newRow("text after the number") << "7th" << 7.0;
        QTest::newRow("empty") << "" << 0.0;
        QTest::newRow("no number") << "x" << 0.0;
        QTest::newRow("leading blanks skipped") << "   12" << 12.0;
        QTest::newRow("leading tab is no blank") << "\t12" << 0.0;
        QTest::newRow("blank inside ends the number") << "12 34" << 12.0;
        QTest::newRow("minus") << "-3" << -3.0;
        QTest::newRow("plus") << "+4" << 4.0;
        QTest::newRow("sign alone") << "-" << 0.0;
        QTest::newRow("blank after sign") << "- 3" << 0.0;
        QTest::newRow("fraction") << "2.5" << 2.5;
        // A digit must come before the point: ".5" gives 0, while "5." gives 5 and merely leaves
        // the point unread.
        QTest::newRow("fraction without integer part is no number") << ".5" << 0.0;
        QTest::newRow("signed fraction without integer part is no number") << "-.6" << 0.0;
        QTest::newRow("point without digits after") << "5." << 5.0;
        QTest::newRow("comma ends the number") << "1,5" << 1.0;
        QTest::newRow("exponent") << "1e3" << 1000.0;
        QTest::newRow("exponent upper case with sign") << "1.5E+2x" << 150.0;
        QTest::newRow("negative exponent") << "25e-1" << 2.5;
        // An e counts as an exponent only with a digit after it; otherwise reading stops before it
        // and 1 remains.
        QTest::newRow("exponent without digits") << "1e" << 1.0;
        QTest::newRow("exponent sign without digits") << "1e+" << 1.0;
        QTest::newRow("hexadecimal is not read") << "0x10" << 0.0;
        QTest::newRow("beyond double") << "1e400" << inf;
        QTest::newRow("beyond double, negative") << "-1e400" << -inf;
        QTest::newRow("below double") << "1e-400" << 0.0;
        QTest::newRow("below double by its digits") << "0." + QString(400, QLatin1Char('0')) + "1" << 0.0;
        QTest::newRow("beyond double by its digits") << "1" + QString(400, QLatin1Char('0')) << inf;
        // The exponent overflows a 32-bit integer, so it has to saturate; if it wrapped round, the
        // result could be anything but infinity.
        QTest::newRow("huge exponent of tiny digits") << "0.0001e99999999999999999999" << inf;
        QTest::newRow("full-width digit is no digit") << QString::fromUtf8("\xef\xbc\x95") << 0.0;
        QTest::newRow("superscript two is no digit") << QString(QChar(0xB2)) << 0.0;
    }
    void leadingNumber()
    {
        QFETCH(QString, text);
        QFETCH(double, expected);
        // The leading :: is needed because the slot's own name hides the function under test.
        QCOMPARE(::leadingNumber(text), expected);
        // The task file's bytes go through the single-byte form.
        const QByteArray bytes = text.toLatin1();
        // Characters outside Latin-1 do not survive the round trip, so the full-width digit skips
        // the byte form, while the superscript two (B2) takes both.
        if (QString::fromLatin1(bytes) == text)
            QCOMPARE(::leadingNumber(QLatin1String(bytes)), expected);
    }

    void conversions_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<std::optional<int>>("fitted16");
        QTest::addColumn<int>("clamped16");
        QTest::addColumn<std::optional<int>>("fitted32");
        QTest::addColumn<int>("clamped32");

        const std::optional<int> none;
        const int max32 = std::numeric_limits<qint32>::max();
        const int min32 = std::numeric_limits<qint32>::min();
        QTest::newRow("2.5 to even 2") << 2.5 << std::optional(2) << 2 << std::optional(2) << 2;
        QTest::newRow("3.5 to even 4") << 3.5 << std::optional(4) << 4 << std::optional(4) << 4;
        QTest::newRow("-2.5 to even -2") << -2.5 << std::optional(-2) << -2 << std::optional(-2) << -2;
        QTest::newRow("2.6 up") << 2.6 << std::optional(3) << 3 << std::optional(3) << 3;
        QTest::newRow("32767.4 fits") << 32767.4 << std::optional(32767) << 32767 << std::optional(32767) << 32767;
        // Rounding comes before the range check, with ties going to the even neighbour: 32767.5
        // becomes 32768 and no longer fits, while -32768.5 becomes -32768 and does.
        QTest::newRow("32767.5 rounds out") << 32767.5 << none << 32767 << std::optional(32768) << 32768;
        QTest::newRow("-32768.5 rounds to even inside") << -32768.5 << std::optional(-32768) << -32768
                                                        << std::optional(-32768) << -32768;
        QTest::newRow("40000 beyond 16 bits") << 40000.0 << none << 32767 << std::optional(40000) << 40000;
        QTest::newRow("-40000 beyond 16 bits") << -40000.0 << none << -32768 << std::optional(-40000) << -40000;
        // 2^31 is one more than the largest 32-bit value, so it clamps to 2147483647; -2^31 is the
        // smallest value itself and fits.
        QTest::newRow("2^31 beyond 32 bits") << 2147483648.0 << none << 32767 << none << max32;
        QTest::newRow("-2^31 fits 32 bits") << -2147483648.0 << none << -32768 << std::optional(min32) << min32;
        QTest::newRow("infinity") << inf << none << 32767 << none << max32;
        QTest::newRow("minus infinity") << -inf << none << -32768 << none << min32;
    }
    void conversions()
    {
        QFETCH(double, value);
        QFETCH(std::optional<int>, fitted16);
        QFETCH(int, clamped16);
        QFETCH(std::optional<int>, fitted32);
        QFETCH(int, clamped32);
        QCOMPARE(widened(toInt16(value)), fitted16);
        QCOMPARE(int(toInt16Clamped(value)), clamped16);
        QCOMPARE(widened(toInt32(value)), fitted32);
        QCOMPARE(int(toInt32Clamped(value)), clamped32);
    }
};

QTEST_GUILESS_MAIN(tst_Numbers)
#include "tst_numbers.moc"
