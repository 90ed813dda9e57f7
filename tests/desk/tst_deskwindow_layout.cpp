// The main window laid out for its trail type and number of stations.

#include "deskwindow_fixture.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

// Each case builds a desk on its own temporary folder, loads it, sets the trail type and station
// count through a Stig change, then checks which point fields show and where they sit.
class TestDeskWindowLayout : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { prepareTestRuntime(); }
    void hagelstigOfEightStations();
    void kulstigOfTenStations();
    void stationsOutsideRangeKeepFields();
    void minimisedChangesNothing();
    void pointFieldsFitTheirFrameInOrder_data();
    void pointFieldsFitTheirFrameInOrder();
};

namespace {

// Pixel geometry at 15 twips per pixel.
int px(double twips) {
    // Rounds to the nearest pixel by adding a half before truncating, e.g. 2800.584 twips / 15 =
    // 186.7 + 0.5 gives 187.
    return int(twips / 15 + 0.5);
}

// Gives the window this outer size, frame included.
void setOuterSize(QWidget& w, int width, int height) {
    // The frame is the outer size minus the client size, and resize() takes a client size.
    // Subtracting the frame gives the requested outer size, e.g. a 16 x 39 frame turns 1024 x 768
    // into resize(1008, 729).
    const QSize frame = w.frameGeometry().size() - w.size();
    w.resize(width - frame.width(), height - frame.height());
    // The short wait lets the window system apply the resize before the check. A failed QCOMPARE
    // here only returns from this helper, so the calling test records the failure and carries on.
    QTest::qWait(10);
    QCOMPARE(w.frameGeometry().size(), QSize(width, height));
}

} // namespace

void TestDeskWindowLayout::hagelstigOfEightStations() {
    TempDeskFixture desk;
    auto w = desk.load();
    // Stigtyp 0 with eight stations; trail 1's row holds the layout settings.
    changeStig(*w, 1, {"Stationer", "8", "Stigtyp", "0"});
    QCOMPARE(w->stationCount(), 8L);
    // The tie-break index divided by 10 gives the fields per station (2 here, 4 for Kulstig). The
    // tie-break maximum is the index times the per-station maximum: 20 x 10 = 200.
    QCOMPARE(w->tieBreakIndex(), 20L);
    QCOMPARE(w->maxPointsPerStation(), 10L);
    QCOMPARE(w->maxTieBreakPoints(), 200L);
    // With eight stations of two fields, edits 0 to 15 and the tie-break at 20 show. 16 to 19 and
    // 21 to 40 stay hidden.
    for (int i = 0; i <= 40; ++i)
        QVERIFY2(controls(w).pointEdits[size_t(i)]->isVisibleTo(w.get()) == (i <= 15 || i == 20),
                 qPrintable(QString::number(i)));
    // One caption per station, so caption 7 (the eighth) is the last one enabled.
    QVERIFY(controls(w).pointCaptions[7]->isEnabled());
    QVERIFY(!controls(w).pointCaptions[8]->isEnabled());

    // The twip values below hold only for this outer size.
    setOuterSize(*w, 1024, 768);
    // Station 2's second field, the tie-break across both columns, the point frame.
    QCOMPARE(controls(w).pointEdits[3]->geometry(),
             QRect(px(2800.584), px(1453.2), px(839.39328), px(529.38)));
    QCOMPARE(controls(w).pointEdits[20]->geometry().left(), px(1916.19072));
    QCOMPARE(controls(w).pointEdits[20]->width(), px(1723.78656));
    QCOMPARE(controls(w).pointsBox->geometry().left(), px(10760.64));
    // QCOMPARE on doubles is a fuzzy compare, so the fractional point size must match only
    // closely.
    QCOMPARE(controls(w).pointEdits[3]->font().pointSizeF(), 15.8295);
}

void TestDeskWindowLayout::kulstigOfTenStations() {
    TempDeskFixture desk;
    auto w = desk.load();
    // Ten stations of four fields use edits 0 to 39, and the tie-break sits at 40, so all 41 edits
    // show.
    changeStig(*w, 1, {"Stationer", "10", "Stigtyp", "1"});
    QCOMPARE(w->trailSettings().stigtyp(), QStringLiteral("Kulstig"));
    QCOMPARE(w->tieBreakIndex(), 40L);
    QCOMPARE(w->maxPointsPerStation(), 11L);
    // 40 x 11 = 440, the same rule as for Hagelstig.
    QCOMPARE(w->maxTieBreakPoints(), 440L);
    for (int i = 0; i <= 40; ++i)
        QVERIFY2(controls(w).pointEdits[size_t(i)]->isVisibleTo(w.get()),
                 qPrintable(QString::number(i)));
    QVERIFY(controls(w).pointCaptions[9]->isEnabled());

    setOuterSize(*w, 1920, 1080);
    QCOMPARE(controls(w).pointEdits[6]->geometry(),
             QRect(px(5166.72), px(2108.4), px(786.9312), px(768.06)));
    QCOMPARE(controls(w).pointEdits[40]->geometry().left(), px(3233.57184));
    QCOMPARE(controls(w).pointEdits[40]->width(), px(3698.57664));
    QCOMPARE(controls(w).totalEdit->geometry().top(), px(13267.86));
}

void TestDeskWindowLayout::stationsOutsideRangeKeepFields() {
    TempDeskFixture desk;
    auto w = desk.load();
    // Nine stations of two fields show edits 0 to 17 and hide 18. This is the layout the next
    // change must leave in place.
    changeStig(*w, 1, {"Stationer", "9"});
    QVERIFY(controls(w).pointEdits[17]->isVisibleTo(w.get()));
    QVERIFY(!controls(w).pointEdits[18]->isVisibleTo(w.get()));
    // A Stig row with 5 stations: InitForm leaves the point fields alone.
    changeStig(*w, 1, {"Stationer", "5"});
    QCOMPARE(w->stationCount(), 5L);
    QVERIFY(controls(w).pointEdits[17]->isVisibleTo(w.get()));
    QVERIFY(!controls(w).pointEdits[18]->isVisibleTo(w.get()));
}

void TestDeskWindowLayout::minimisedChangesNothing() {
    TempDeskFixture desk;
    auto w = desk.load();
    setOuterSize(*w, 1024, 768);
    const QRect before = controls(w).pointEdits[3]->geometry();
    w->setWindowState(Qt::WindowMinimized);
    // A deliberately wrong geometry, so any relayout that ran while minimised would show up.
    controls(w).pointEdits[3]->setGeometry(1, 1, 1, 1);
    w->relayout();
    QCOMPARE(controls(w).pointEdits[3]->geometry(), QRect(1, 1, 1, 1));
    w->setWindowState(Qt::WindowNoState);
    // After the restore, relayout must recompute the geometry from scratch and reach the same
    // rectangle as before.
    w->relayout();
    QCOMPARE(controls(w).pointEdits[3]->geometry(), before);
}

// Three sizes x two trail types x three station counts give 18 rows, named e.g. "Kulstig 10
// stations 800x600".
void TestDeskWindowLayout::pointFieldsFitTheirFrameInOrder_data() {
    QTest::addColumn<int>("stigtyp");
    QTest::addColumn<int>("stations");
    QTest::addColumn<QSize>("size");
    for (const QSize& size : {QSize(1024, 768), QSize(1920, 1080), QSize(800, 600)})
        for (int stigtyp : {0, 1})
            for (int stations : {6, 8, 10})
                QTest::addRow("%s %d stations %dx%d", stigtyp ? "Kulstig" : "Hagelstig", stations,
                              size.width(), size.height())
                    << stigtyp << stations << size;
}

// Whatever the trail and the window size: every field in use lies inside the point frame, no
// two overlap, and they follow in reading order (the order Enter leads through them), the
// tie-break and the total last.
void TestDeskWindowLayout::pointFieldsFitTheirFrameInOrder() {
    QFETCH(int, stigtyp);
    QFETCH(int, stations);
    QFETCH(QSize, size);
    TempDeskFixture desk;
    auto w = desk.load();
    changeStig(*w, 1,
               {"Stationer", QString::number(stations), "Stigtyp", QString::number(stigtyp)});
    setOuterSize(*w, size.width(), size.height());
    // Fields and the point frame can have different parents, so every rectangle is mapped into
    // window coordinates before being compared.
    auto place = [&](const QWidget* field) {
        return QRect(field->mapTo(w.get(), QPoint(0, 0)), field->size());
    };
    // Fields per station times stations, e.g. Kulstig with six stations: 40 / 10 x 6 = 24.
    const int inUse = int(w->tieBreakIndex() / 10 * w->stationCount());
    QCOMPARE(inUse, (stigtyp ? 4 : 2) * stations);
    QList<const QWidget*> fields;
    for (int i = 0; i < inUse; ++i)
        fields << controls(w).pointEdits[size_t(i)];
    // The tie-break and the total go last, so the order check also requires them to follow every
    // station field.
    fields << controls(w).pointEdits[size_t(w->tieBreakIndex())] << controls(w).totalEdit;
    const QRect frame = place(controls(w).pointsBox);
    for (int i = 0; i < fields.size(); ++i) {
        const QRect r = place(fields.at(i));
        QVERIFY2(fields.at(i)->isVisibleTo(w.get()), qPrintable(QString::number(i)));
        QVERIFY2(!r.isEmpty() && frame.contains(r), qPrintable(QString::number(i)));
        // Each field is checked against all earlier ones; at most 42 fields (Kulstig, ten
        // stations) make this pairwise loop cheap.
        for (int j = 0; j < i; ++j)
            QVERIFY2(!place(fields.at(j)).intersects(r),
                     qPrintable(QStringLiteral("%1 %2").arg(j).arg(i)));
        if (i > 0) {
            const QRect before = place(fields.at(i - 1));
            // A field either shares the previous field's top and starts at or beyond its right
            // edge, or starts at or below its bottom edge. Touching edges are already ruled out by
            // the overlap check above.
            const bool sameRowRightOf = r.top() == before.top() && r.left() >= before.right();
            QVERIFY2(sameRowRightOf || r.top() >= before.bottom(), qPrintable(QString::number(i)));
        }
    }
}

QTEST_MAIN(TestDeskWindowLayout)
#include "tst_deskwindow_layout.moc"
