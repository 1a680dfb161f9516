// Label arrays and the system colours of the platform layer.

#include "labelarray.h"
#include "systemcolors.h"
#include "twips.h"

#include <QApplication>
#include <QImage>
#include <QLocale>
#include <QPaintEvent>
#include <QRegion>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

// Drives a LabelArray on a real, exposed panel and checks its labels through handles, mouse
// signals and grabbed pixels. Element 0 is the template from which load() makes further elements,
// one index at a time, and an ArrayLabel is a handle whose setters act on the array's element.
// Parts of a label can be deferred: a resolver supplies them when they are first read or painted,
// and the tests log its calls in a shared vector. init() builds a new panel and array for each
// test or data row, and cleanup() drops the panel.
class tst_LabelArray : public QObject {
    Q_OBJECT

    std::unique_ptr<QWidget> panel;
    // Not owned through this pointer: cleanup() resets only the panel, and the pointer must not be
    // used again until init() sets it anew.
    LabelArray *array = nullptr;

    // A template at 60, 30 twips, 900 x 255, bold blue text.
    void design()
    {
        ArrayLabel first = array->at(0);
        // At 15 twips to the pixel this is x 4, y 2, 60 x 17 pixels. The values divide evenly, so
        // tests can read them back in twips without rounding.
        twips::setGeometry(first, 60, 30, 900, 255);
        QFont font = first.font();
        font.setBold(true);
        first.setFont(font);
        first.setTextColor(Qt::blue);
        first.setText(QStringLiteral("template"));
    }

    // A resolver that says what it was asked for and supplies a late caption,
    // red text and bold weight.
    struct Asked {
        int index;
        // Bits of LabelArray's parts; one request can carry several.
        quint8 parts;
        // Lets whole request logs be compared as vectors, order and number of requests included.
        bool operator==(const Asked &other) const { return index == other.index && parts == other.parts; }
    };
    std::vector<Asked> asked;
    void installResolver()
    {
        // Requests made before this point don't count towards a test's expected log.
        asked.clear();
        array->setResolver([this](ArrayLabel label, quint8 parts) {
            asked.push_back({label.index(), parts});
            // Only the requested parts are set. Setting another would overwrite its value and
            // cancel its deferral, which the tests would see.
            if (parts & LabelArray::Text)
                label.setText(QStringLiteral("WWWW late"));
            if (parts & LabelArray::TextColor)
                label.setTextColor(QColor(255, 0, 0));
            if (parts & LabelArray::Weight)
                label.setBold(true);
        });
    }

    // Makes a visible row with its top in twips, 600 being 40 pixels. The index must be the next
    // free one, and "early" is the caption that a deferred one has to replace.
    ArrayLabel shownRow(int index, double top)
    {
        ArrayLabel row = array->load(index);
        twips::setTop(row, top);
        row.setVisible(true);
        row.setText(QStringLiteral("early"));
        return row;
    }

    QColor pixelAt(const QPoint &point)
    {
        // Handles pending events first; grab() then renders the panel anew, so the colour reflects
        // the changes made so far.
        QApplication::processEvents();
        return panel->grab().toImage().pixelColor(point);
    }

private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    void init()
    {
        // A new panel per row keeps labels, resolver and geometry of one test out of the next.
        panel = std::make_unique<QWidget>();
        panel->resize(200, 200);
        // The drawing tests take the palette's Base colour as "nothing drawn here", which relies
        // on this background.
        setSystemBackground(panel.get(), SystemColor::WindowBackground);
        array = new LabelArray(QStringLiteral("lblTest"), panel.get(), panel.get());
        panel->show();
        QVERIFY(QTest::qWaitForWindowExposed(panel.get()));
    }

    void cleanup() { panel.reset(); }

    void startsWithTheTemplate()
    {
        QCOMPARE(array->count(), 1);
        QCOMPARE(array->objectName(), QStringLiteral("lblTest"));
        QVERIFY(array->at(0).isValid());
        QVERIFY(array->at(0).isVisible());
        QVERIFY(!array->at(0).isOpaque());
        // An index past the end gives an invalid handle, which can be tested, rather than an
        // error.
        QVERIFY(!array->at(1).isValid());
    }

    void loadCopiesTheTemplate()
    {
        design();
        const ArrayLabel copy = array->load(1);
        QVERIFY(copy.isValid());
        QCOMPARE(array->count(), 2);
        QCOMPARE(twips::left(copy), 60.0);
        QCOMPARE(twips::width(copy), 900.0);
        QCOMPARE(twips::height(copy), 255.0);
        QCOMPARE(copy.font(), array->at(0).font());
        QVERIFY(copy.isBold());
        QCOMPARE(copy.textColor(), QColor(Qt::blue));
        QVERIFY(!copy.isOpaque());
        // Visibility is the exception to the copy: the template is visible, yet a loaded label
        // starts hidden until it is shown.
        QVERIFY(!copy.isVisible());
        // The caption is not part of the copy.
        QCOMPARE(copy.text(), QString());
    }

    void loadsOnlyTheNextIndex_data()
    {
        QTest::addColumn<int>("index");
        // With only the template there, 1 is the one index that load() accepts.
        QTest::newRow("the template again") << 0;
        QTest::newRow("a gap") << 2;
        QTest::newRow("negative") << -1;
    }

    void loadsOnlyTheNextIndex()
    {
        QFETCH(int, index);
        QVERIFY(!array->load(index).isValid());
        // A refused load leaves the array as it was.
        QCOMPARE(array->count(), 1);
    }

    void unloadRemovesOnlyTheLast()
    {
        QVERIFY(array->load(1).isValid());
        QVERIFY(array->load(2).isValid());
        // Label 2 still stands behind it, so removing 1 would leave a gap in the indexes.
        QVERIFY(!array->unload(1));
        QVERIFY(!array->unload(0));
        QVERIFY(array->unload(2));
        QVERIFY(array->unload(1));
        QCOMPARE(array->count(), 1);
        // The template stays even when it is the last element left.
        QVERIFY(!array->unload(0));
        QVERIFY(array->at(0).isValid());
        // A handle to a removed label ignores changes.
        ArrayLabel gone = array->at(1);
        gone.setText(QStringLiteral("ignored"));
        QCOMPARE(gone.text(), QString());
    }

    void pressReportsIndexAndButton()
    {
        design();
        ArrayLabel row = array->load(1);
        row.setVisible(true);
        // Moves the row from the template's place, y 2 to 18, down to y 40. Left there it would
        // cover the template and take the second click too.
        twips::setTop(row, 600);
        QSignalSpy pressed(array, &LabelArray::mouseDown);
        QTest::mouseClick(panel.get(), Qt::RightButton, {}, row.geometry().center());
        // One click gives one signal; the release adds none.
        QCOMPARE(pressed.size(), 1);
        QCOMPARE(pressed.at(0).at(0).toInt(), 1);
        QCOMPARE(pressed.at(0).at(1).value<Qt::MouseButton>(), Qt::RightButton);
        // The reported position is global, not relative to the panel.
        QCOMPARE(pressed.at(0).at(2).toPoint(), panel->mapToGlobal(row.geometry().center()));

        QTest::mouseClick(panel.get(), Qt::LeftButton, {}, array->at(0).geometry().center());
        QCOMPARE(pressed.size(), 2);
        QCOMPARE(pressed.at(1).at(0).toInt(), 0);
    }

    void hiddenLabelsAndBackgroundTakeNoPress()
    {
        design();
        // Left hidden, as load() makes it, so the first click falls on a label that isn't shown.
        // The second one, at 190, 190, falls outside both labels.
        ArrayLabel row = array->load(1);
        twips::setTop(row, 600);
        QSignalSpy pressed(array, &LabelArray::mouseDown);
        QTest::mouseClick(panel.get(), Qt::LeftButton, {}, row.geometry().center());
        QTest::mouseClick(panel.get(), Qt::LeftButton, {}, QPoint(190, 190));
        QCOMPARE(pressed.size(), 0);
    }

    void laterLabelsLieOnTop()
    {
        design();
        // The copy has the template's geometry, so both lie under the click and the higher index
        // must win.
        ArrayLabel row = array->load(1);
        row.setVisible(true);
        QSignalSpy pressed(array, &LabelArray::mouseDown);
        QTest::mouseClick(panel.get(), Qt::LeftButton, {}, row.geometry().center());
        QCOMPARE(pressed.at(0).at(0).toInt(), 1);
    }

    void doubleClickIsAPressAndADoubleClick()
    {
        design();
        QSignalSpy pressed(array, &LabelArray::mouseDown);
        QSignalSpy doubled(array, &LabelArray::doubleClicked);
        QTest::mouseDClick(panel.get(), Qt::LeftButton, {}, array->at(0).geometry().center());
        QCOMPARE(doubled.size(), 1);
        QCOMPARE(doubled.at(0).at(0).toInt(), 0);
        // Only a lower bound, as the test doesn't settle how many presses make up a double click.
        QVERIFY(pressed.size() >= 1);
    }

    void drawsOpaqueAndTransparentLabels()
    {
        design();
        ArrayLabel row = array->load(1);
        twips::setTop(row, 600);
        // Blanks leave no ink, so the centre pixel shows the label's fill or the panel behind it,
        // never a glyph.
        row.setText(QStringLiteral("  "));
        const QPoint inside = row.geometry().center();
        const QColor base = panel->palette().color(QPalette::Base);
        QCOMPARE(pixelAt(inside), base);
        row.setVisible(true);
        row.setBackgroundColor(QColor(0, 0, 100));
        // A background colour alone changes nothing; it shows only once the label is opaque.
        QCOMPARE(pixelAt(inside), base);
        row.setOpaque(true);
        QCOMPARE(pixelAt(inside), QColor(0, 0, 100));
        row.setOpaque(false);
        QCOMPARE(pixelAt(inside), base);
        row.setOpaque(true);
        // Still opaque here, so this shows that hiding wins over the fill.
        row.setVisible(false);
        QCOMPARE(pixelAt(inside), base);
    }

    void drawsTheCaptionInItsColour()
    {
        design();
        ArrayLabel row = array->load(1);
        twips::setTop(row, 600);
        row.setVisible(true);
        row.setText(QStringLiteral("WWWWWWWW"));
        row.setTextColor(QColor(255, 0, 0));
        QApplication::processEvents();
        const QImage image = panel->grab().toImage();
        bool red = false;
        for (int y = row.geometry().top(); y <= row.geometry().bottom() && !red; ++y)
            for (int x = row.geometry().left(); x <= row.geometry().right() && !red; ++x) {
                const QColor c = image.pixelColor(x, y);
                // Smoothed glyph edges mix with the background, so a nearly red pixel counts. The
                // template's blue text can't pass, having too little red.
                red = c.red() > 200 && c.green() < 80 && c.blue() < 80;
            }
        QVERIFY(red);
    }

    // Two labels side by side with captions wider than they are: the
    // margin keeps a gap of background between the two texts.
    void textMarginKeepsCaptionsApart_data()
    {
        QTest::addColumn<int>("margin");
        QTest::newRow("no margin: the captions meet") << 0;
        QTest::newRow("a margin of 2 keeps them apart") << 2;
    }

    void textMarginKeepsCaptionsApart()
    {
        QFETCH(int, margin);
        auto *right = new LabelArray(QStringLiteral("lblRight"), panel.get(), panel.get());
        const QString wide = QStringLiteral("WWWWWWWWWWWWWWWW");
        // The labels touch: this one covers x 10 to 69, the right one x 70 to 129.
        array->at(0).setGeometry(QRect(10, 10, 60, 17));
        right->at(0).setGeometry(QRect(70, 10, 60, 17));
        for (LabelArray *column : {array, right}) {
            column->setTextMargin(margin);
            column->at(0).setText(wide);
            column->at(0).setTextColor(Qt::black);
        }
        QCOMPARE(array->textMargin(), margin);
        // The margin moves only the text; the label's rectangle stays the same.
        QCOMPARE(array->at(0).geometry(), QRect(10, 10, 60, 17));
        QApplication::processEvents();
        const QImage image = panel->grab().toImage();
        const QColor base = panel->palette().color(QPalette::Base);
        // Ink in a pixel column of the labels' height.
        const auto inked = [&](int x) {
            for (int y = 10; y < 27; ++y)
                if (image.pixelColor(x, y) != base)
                    return true;
            return false;
        };
        // Both captions must have been drawn, or the search for a gap below would pass on an empty
        // panel.
        QVERIFY(inked(30) && inked(100));
        if (margin == 0) {
            // Ink on either side of the border is enough, since a glyph may leave a blank column
            // at its own edge.
            QVERIFY(inked(69) || inked(70));
        } else {
            // For a margin of 2 these are x 68 to 71, two columns in each label.
            for (int x = 70 - margin; x < 70 + margin; ++x)
                QVERIFY2(!inked(x), qPrintable(QStringLiteral("ink at x = %1").arg(x)));
            for (int x = 10; x < 10 + margin; ++x)
                QVERIFY2(!inked(x), qPrintable(QStringLiteral("ink at x = %1").arg(x)));
        }
    }

    void loadVisibleShowsTheCopyAtOnce()
    {
        design();
        installResolver();
        // The top is in pixels here, not twips, and the last argument names the parts to defer.
        // The caption is not among them, so "row" stands without asking the resolver.
        const ArrayLabel row = array->loadVisible(1, 40, QStringLiteral("row"), LabelArray::TextColor);
        QVERIFY(row.isValid());
        QVERIFY(row.isVisible());
        QCOMPARE(row.y(), 40);
        QCOMPARE(row.x(), array->at(0).x());
        QCOMPARE(row.width(), array->at(0).width());
        QCOMPARE(row.deferredParts(), quint8(LabelArray::TextColor));
        QCOMPARE(row.text(), QStringLiteral("row"));
        // Comes from the bold template, as the weight was not deferred.
        QVERIFY(row.isBold());
        // Two labels exist, so the next index is 2 and 3 would leave a gap.
        QVERIFY(!array->loadVisible(3, 0, QString()).isValid());
        QCOMPARE(array->count(), 2);
    }

    void setColumnPlacesTheFirstElements()
    {
        design();
        for (int i = 1; i <= 3; ++i)
            QVERIFY(array->load(i).isValid());
        // Counts elements from the template on: 0 to 2 are placed, and the fourth keeps its x of
        // 4, the template's 60 twips.
        array->setColumn(3, 7, 50);
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(array->at(i).x(), 7);
            QCOMPARE(array->at(i).width(), 50);
        }
        QCOMPARE(array->at(3).x(), 4);
        // No left keeps each one's own; no width is below nothing.
        array->setColumn(10, std::nullopt, -5);
        // The count of 10 exceeds the four elements and simply covers those there are.
        QCOMPARE(array->at(0).x(), 7);
        QCOMPARE(array->at(3).x(), 4);
        QCOMPARE(array->at(3).width(), 0);
    }

    void deferredPartsAreAskedForOnceWhenRead()
    {
        design();
        installResolver();
        ArrayLabel row = shownRow(1, 600);
        row.defer(LabelArray::AllParts);
        // Deferring asks for nothing by itself; the first read does.
        QVERIFY(asked.empty());
        QCOMPARE(row.text(), QStringLiteral("WWWW late"));
        QCOMPARE(row.text(), QStringLiteral("WWWW late"));
        QCOMPARE(row.textColor(), QColor(255, 0, 0));
        QVERIFY(row.isBold());
        // The weight was already settled by isBold(), so reading the font adds no request.
        QVERIFY(row.font().bold());
        // Reads ask for one part at a time, in the order of the reads. The caption was read twice
        // but appears once.
        const std::vector<Asked> expected{{1, LabelArray::Text}, {1, LabelArray::TextColor}, {1, LabelArray::Weight}};
        QVERIFY(asked == expected);
        QCOMPARE(row.deferredParts(), quint8(0));
    }

    void settingAPartCancelsItsDeferral_data()
    {
        QTest::addColumn<QString>("set");
        QTest::addColumn<int>("cancelled");
        QTest::newRow("caption") << "text" << int(LabelArray::Text);
        QTest::newRow("text colour") << "color" << int(LabelArray::TextColor);
        QTest::newRow("weight by setBold") << "bold" << int(LabelArray::Weight);
        // The font carries the weight, so setting it settles that part as well.
        QTest::newRow("weight by setFont") << "font" << int(LabelArray::Weight);
    }

    void settingAPartCancelsItsDeferral()
    {
        QFETCH(QString, set);
        QFETCH(int, cancelled);
        installResolver();
        ArrayLabel row = shownRow(1, 600);
        row.defer(LabelArray::AllParts);
        if (set == "text")
            row.setText(QStringLiteral("early"));
        else if (set == "color")
            row.setTextColor(QColor(0, 0, 255));
        else if (set == "bold")
            row.setBold(false);
        else
            row.setFont(array->at(0).font());
        // Must come before the reads below, since each of those resolves its part and clears its
        // bit.
        QCOMPARE(row.deferredParts(), quint8(LabelArray::AllParts & ~cancelled));
        QCOMPARE(row.text(), set == "text" ? QStringLiteral("early") : QStringLiteral("WWWW late"));
        QCOMPARE(row.textColor(), set == "color" ? QColor(0, 0, 255) : QColor(255, 0, 0));
        // design() isn't called here, so the template's font is not bold; bold can only come from
        // the resolver, in the rows that left the weight deferred.
        QCOMPARE(row.isBold(), cancelled != LabelArray::Weight);
        // A part set by hand must not be asked for later, or the resolver would overwrite it.
        for (const Asked &a : asked)
            QVERIFY(!(a.parts & cancelled));
    }

    void paintingAsksForTheLabelsItShows()
    {
        design();
        installResolver();
        ArrayLabel seen = shownRow(1, 600);
        // Lies exactly where the visible row does, so only its visibility can keep it from being
        // asked for.
        ArrayLabel hidden = shownRow(2, 600);
        hidden.setVisible(false);
        ArrayLabel below = shownRow(3, 9000); // beyond the panel's 200 pixels
        // The loop works on copies of the handles, which still act on the same labels.
        for (ArrayLabel label : {seen, hidden, below})
            label.defer(LabelArray::AllParts);
        const QImage image = panel->grab().toImage();
        // Painting asks for a label's deferred parts in one request, where reads ask part by part.
        const std::vector<Asked> expected{{1, LabelArray::AllParts}};
        QVERIFY(asked == expected);
        // Painted as the resolver said.
        bool red = false;
        for (int y = seen.geometry().top(); y <= seen.geometry().bottom() && !red; ++y)
            for (int x = seen.geometry().left(); x <= seen.geometry().right() && !red; ++x) {
                const QColor c = image.pixelColor(x, y);
                red = c.red() > 200 && c.green() < 80 && c.blue() < 80;
            }
        QVERIFY(red);
        // Labels that weren't painted keep their deferral for a later read or paint.
        QCOMPARE(hidden.deferredParts(), quint8(LabelArray::AllParts));
        QCOMPARE(below.deferredParts(), quint8(LabelArray::AllParts));
    }

    void loadCopiesWhatTheTemplateShows()
    {
        installResolver();
        // The template itself can have deferred parts. Loading must resolve them first, or the
        // copy would take outdated values.
        array->at(0).defer(LabelArray::TextColor | LabelArray::Weight);
        const ArrayLabel copy = array->load(1);
        QCOMPARE(copy.textColor(), QColor(255, 0, 0));
        QVERIFY(copy.isBold());
        // The copy holds the resolved values and has nothing of its own left to ask for.
        QCOMPARE(copy.deferredParts(), quint8(0));
    }

    // What the next paint of the panel covers, once the changes made so far
    // have been flushed; empty when none came.
    QRegion nextPaintedRegion()
    {
        struct Recorder : QObject {
            QRegion painted;
            bool eventFilter(QObject *, QEvent *event) override
            {
                if (event->type() == QEvent::Paint)
                    painted += static_cast<QPaintEvent *>(event)->region();
                // Lets the event go on to the panel, which still has to paint.
                return false;
            }
        } recorder;
        panel->installEventFilter(&recorder);
        (void)QTest::qWaitFor([&] { return !recorder.painted.isEmpty(); });
        panel->removeEventFilter(&recorder);
        // Still empty if the wait timed out, so the callers' contains() checks then fail.
        return recorder.painted;
    }

    // Changes to many labels are repainted in one update, which must cover
    // every visible label where it was and where it is now.
    void changesRepaintWhereLabelsWereAndAre_data()
    {
        QTest::addColumn<int>("left");
        QTest::addColumn<int>("width");
        QTest::newRow("moved right") << 120 << 40;
        QTest::newRow("moved left, narrower") << 0 << 10;
        QTest::newRow("wider in place") << 4 << 150;
    }

    void changesRepaintWhereLabelsWereAndAre()
    {
        QFETCH(int, left);
        QFETCH(int, width);
        design();
        std::vector<QRect> before;
        // Rows far apart, one hidden between them, and one beyond the panel.
        for (int i = 1; i <= 4; ++i) {
            // Tops are 30, 60, 90 and 400 pixels; the panel is 200 high, so row 4 is out of sight.
            // Row i is stored at before[i - 1].
            const ArrayLabel row = array->loadVisible(i, i == 4 ? 400 : 30 * i, QStringLiteral("row"));
            before.push_back(row.geometry());
        }
        array->at(2).setVisible(false);
        // Also uses up the repaint due from loading; otherwise it would mix with the one caused by
        // setColumn() and could hide a missing area.
        const QRegion loaded = nextPaintedRegion();
        for (int i : {1, 3})
            QVERIFY2(loaded.contains(before[size_t(i - 1)]), qPrintable(QString::number(i)));

        array->setColumn(array->count(), left, width);
        const QRegion moved = nextPaintedRegion();
        for (int i : {1, 3}) {
            // The old place must be repainted to erase the label. Moved right, a row leaves x 4 to
            // 63 and appears at 120 to 159, so neither area covers the other.
            QVERIFY2(moved.contains(before[size_t(i - 1)]), qPrintable(QString::number(i)));
            QVERIFY2(moved.contains(array->at(i).geometry()), qPrintable(QString::number(i)));
        }
        QVERIFY(moved.contains(array->at(0).geometry()));
        QCOMPARE(array->at(1).geometry(), QRect(left, 30, width, before[0].height()));
        // The hidden row is moved along with the others, though no repaint is required for it.
        QCOMPARE(array->at(2).geometry(), QRect(left, 60, width, before[1].height()));
    }

    void systemColoursMapToPaletteRoles_data()
    {
        QTest::addColumn<SystemColor>("color");
        QTest::addColumn<QPalette::ColorRole>("role");
        QTest::newRow("application workspace is Dark") << SystemColor::ApplicationWorkspace << QPalette::Dark;
        QTest::newRow("window background is Base") << SystemColor::WindowBackground << QPalette::Base;
        QTest::newRow("button face is Button") << SystemColor::ButtonFace << QPalette::Button;
    }

    void systemColoursMapToPaletteRoles()
    {
        QFETCH(SystemColor, color);
        QFETCH(QPalette::ColorRole, role);
        QCOMPARE(paletteRole(color), role);
        QWidget widget;
        setSystemBackground(&widget, color);
        QCOMPARE(widget.backgroundRole(), role);
        // The role alone isn't enough: a child widget fills its background only with this switched
        // on.
        QVERIFY(widget.autoFillBackground());
    }
};

QTEST_MAIN(tst_LabelArray)
#include "tst_labelarray.moc"
