/*
 * Checks the conversion between QString and a single-byte code page that differs from Latin-1 in
 * bytes 80 to 9F. Fixed rows cover mappings that hold in both directions and characters that can
 * only become a question mark. The other tests look for slips in conversion by blocks: they place
 * special bytes at many positions, and compare random texts with a plain loop over the
 * CodePageHigh table. Reading gives one character for each byte, while writing gives one byte for
 * each character, a surrogate pair counting as one.
 */
#include "codepage.h"

#include <QLocale>
#include <QRandomGenerator>
#include <QTest>

#include <algorithm>
#include <iterator>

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
        // Bytes the page leaves undefined stand for the code point of the same number, here
        // U+0081, so that no byte is lost on the way there and back.
        QTest::newRow("undefined 81") << QString(QChar(0x81)) << QByteArray("\x81");
        QTest::newRow("undefined 8D") << QString(QChar(0x8D)) << QByteArray("\x8D");
        QTest::newRow("undefined 8F") << QString(QChar(0x8F)) << QByteArray("\x8F");
        QTest::newRow("undefined 90") << QString(QChar(0x90)) << QByteArray("\x90");
        QTest::newRow("undefined 9D") << QString(QChar(0x9D)) << QByteArray("\x9D");
        // Built by count, because a QByteArray made from a plain literal ends at the first NUL and
        // would be empty.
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
        // Byte 85 reads as another character, so U+0085 has no byte of its own, unlike U+0081.
        // Writing it as 85 would change the text when read back.
        QTest::newRow("C1 control the page maps elsewhere") << QString(QChar(0x85)) << QByteArray("?");
        // Four UTF-16 units become three bytes: the pair gives a single question mark. A surrogate
        // without its partner gets one to itself.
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
        // The counter is an int because a char could not reach 256 to end the loop.
        for (int b = 0; b < 256; ++b)
            all += char(b);
        const QString text = fromCodePage(all);
        QCOMPARE(text.size(), 256);
        QCOMPARE(toCodePage(text), all);
    }

    // Bytes that read otherwise than in Latin-1 are found wherever they
    // stand among ASCII and Latin-1 letters, at word edges and in the tail.
    void patchedWherever_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("at");
        QTest::addColumn<char>("other");
        // The sizes lie around multiples of eight: shorter than a word, exactly one or two, and
        // with a tail of one byte or more.
        for (const int size : {1, 7, 8, 9, 16, 17, 23}) {
            for (const int at : {0, 6, 7, 8, 15, 16, size - 1}) {
                if (at >= size)
                    continue;
                // The filler matters: E9 has its top bit set yet reads as in Latin-1, so looking
                // for bytes above 7F is not enough to find those that need patching.
                for (const char other : {'a', '\xE9'}) {
                    const QByteArray name = QByteArray::number(size) + " bytes, C1 byte at " + QByteArray::number(at)
                                            + (other == 'a' ? " among ASCII" : " among Latin-1");
                    QTest::newRow(name.constData()) << size << at << other;
                }
            }
        }
    }
    void patchedWherever()
    {
        QFETCH(int, size);
        QFETCH(int, at);
        QFETCH(char, other);
        QByteArray bytes(size, other);
        bytes[at] = '\x80';
        // Adds a second special byte at the end when there is room, so that finding the first
        // can't end the search. With size 9 and position 6, byte 6 is 80 and byte 8 is 9F, the two
        // ends of the range.
        if (at + 1 < size)
            bytes[size - 1] = '\x9F';
        QString expected(size, QChar::fromLatin1(other));
        expected[at] = QChar(0x20AC);
        if (at + 1 < size)
            expected[size - 1] = QChar(0x0178);
        QCOMPARE(fromCodePage(bytes), expected);
    }

    // Runs of ASCII go in one step: wherever they start and stop, and
    // whatever stops them (a control, a letter above ASCII, one the page
    // lacks, a surrogate paired or alone), the bytes are those of the page
    // character by character.
    void writesAsCharacterByCharacter()
    {
        static const char16_t others[] = {0x00, 0x09, 0x0A, 0x0D, 0x1F, 0x7F, 0x80, 0x81, 0x9F, 0xA0, 0xE9, 0xFF,
                                          0x20AC, 0x0178, 0x4E2D, 0xD83D, 0xDE00, 0xFFFF};
        // A fixed seed gives the same 2000 texts on each run, so a failure can be repeated.
        QRandomGenerator random(1252);
        for (int round = 0; round < 2000; ++round) {
            QString text;
            const int size = int(random.bounded(24));
            for (int i = 0; i < size; ++i) {
                // Three characters in four come from 20 to 7F, which makes runs of ASCII broken at
                // random places. The two surrogates in the list are drawn singly, so they turn up
                // both paired and alone.
                text += random.bounded(4) ? QChar(char16_t(0x20 + random.bounded(0x60)))
                                          : QChar(others[random.bounded(int(std::size(others)))]);
            }
            QByteArray expected;
            for (qsizetype i = 0; i < text.size(); ++i) {
                const char16_t c = text[i].unicode();
                // The pair has to be recognised before the table is searched, or it would give two
                // question marks. The extra step skips its second half.
                if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
                    expected += '?';
                    ++i;
                } else if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
                    expected += char(c);
                } else {
                    // The table starts at byte 80, so a character's byte is 80 plus its position:
                    // the euro at position 0 gives 80, and U+0178 at position 1F gives 9F.
                    const auto *const found = std::find(std::begin(CodePageHigh), std::end(CodePageHigh), c);
                    expected += found == std::end(CodePageHigh) ? '?' : char(0x80 + (found - std::begin(CodePageHigh)));
                }
            }
            QCOMPARE(toCodePage(text), expected);
        }
    }

    void appendKeepsWhatIsThere()
    {
        QByteArray out("ttl=");
        appendCodePage(out, QString::fromUtf16(u"caf\u00E9 \u20AC5"));
        // The literal is split because a hex escape takes in every hex digit after it: unsplit,
        // the 5 would become part of the escape.
        QCOMPARE(out, QByteArray("ttl=caf\xE9 \x80" "5"));
    }
};

QTEST_GUILESS_MAIN(tst_CodePage)
#include "tst_codepage.moc"
