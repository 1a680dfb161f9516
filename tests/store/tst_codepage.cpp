#include "codepage.h"

#include <QLocale>
#include <QTest>

class tst_CodePage : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    void bothWays_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes");

        QTest::newRow("ASCII") << "Report 1" << QByteArray("Report 1");
        QTest::newRow("e acute is E9") << QString(QChar(0xE9)) << QByteArray("\xE9");
        QTest::newRow("euro is 80") << QString(QChar(0x20AC)) << QByteArray("\x80");
        QTest::newRow("curly quotes") << QString::fromUtf16(u"\u201Cx\u201D") << QByteArray("\x93x\x94");
        QTest::newRow("y diaeresis is 9F") << QString(QChar(0x0178)) << QByteArray("\x9F");
        QTest::newRow("no-break space is A0") << QString(QChar(0xA0)) << QByteArray("\xA0");
        QTest::newRow("undefined 81") << QString(QChar(0x81)) << QByteArray("\x81");
        QTest::newRow("undefined 8D") << QString(QChar(0x8D)) << QByteArray("\x8D");
        QTest::newRow("undefined 8F") << QString(QChar(0x8F)) << QByteArray("\x8F");
        QTest::newRow("undefined 90") << QString(QChar(0x90)) << QByteArray("\x90");
        QTest::newRow("undefined 9D") << QString(QChar(0x9D)) << QByteArray("\x9D");
        QTest::newRow("NUL") << QString(QChar(0)) << QByteArray(1, '\0');
    }
    void bothWays()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);
        QCOMPARE(fromCodePage(bytes), text);
        QCOMPARE(toCodePage(text), bytes);
    }

    void unmappable_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes");

        QTest::newRow("CJK character") << QString::fromUtf16(u"a\u4E2Db") << QByteArray("a?b");
        QTest::newRow("C1 control the page maps elsewhere") << QString(QChar(0x85)) << QByteArray("?");
        QTest::newRow("pair of surrogates is one character")
            << QString::fromUtf16(u"x\U0001F600y") << QByteArray("x?y");
        QTest::newRow("lone surrogate") << QString(QChar(0xD800)) << QByteArray("?");
    }
    void unmappable()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);
        QCOMPARE(toCodePage(text), bytes);
    }

    void everyByteRoundTrips()
    {
        QByteArray all;
        for (int b = 0; b < 256; ++b)
            all += char(b);
        const QString text = fromCodePage(all);
        QCOMPARE(text.size(), 256);
        QCOMPARE(toCodePage(text), all);
    }

    void appendKeepsWhatIsThere()
    {
        QByteArray out("ttl=");
        appendCodePage(out, QString::fromUtf16(u"caf\u00E9 \u20AC5"));
        QCOMPARE(out, QByteArray("ttl=caf\xE9 \x80" "5"));
    }
};

QTEST_GUILESS_MAIN(tst_CodePage)
#include "tst_codepage.moc"
