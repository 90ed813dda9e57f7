// The proportional layout of the main window, in twips, for the two trail types at two window
// sizes (1024 x 768 and 1920 x 1080 pixels at 15 twips per pixel).

#include "desklayout/layout.h"

#include <QTest>

class TestLayout : public QObject {
    Q_OBJECT
private slots:
    void pointFields_data();
    void pointFields();
    void framesAndCard_data();
    void framesAndCard();
    void startNumberFontShrinksAtThousand();
    void tinyWindowGivesNoNegativeSizes();
};

namespace {

// 1024 x 15 = 15360 and 768 x 15 = 11520; 1920 x 15 = 28800 and 1080 x 15 = 16200.
constexpr double small_W = 15360, small_H = 11520;
constexpr double large_W = 28800, large_H = 16200;

// An absolute tolerance of 0.01 twips.
bool near(double a, double b) {
    return qAbs(a - b) < 0.01;
}

// statusLabelLeft and dbnHeight are fixed for every row; dbnHeight 600 reappears in framesAndCard
// as H - 600 - 1000.
MainLayout layoutFor(bool hagel, double W, double H) {
    MainLayoutInput in;
    in.width = W;
    in.height = H;
    in.hagelstig = hagel;
    in.statusLabelLeft = 240;
    in.dbnHeight = 600;
    return MainLayout::compute(in);
}

} // namespace

void TestLayout::pointFields_data() {
    QTest::addColumn<bool>("hagel");
    QTest::addColumn<double>("W");
    QTest::addColumn<double>("H");
    QTest::addColumn<int>("index"); // pointEdits(index); 41 = totalEdit
    QTest::addColumn<double>("left");
    QTest::addColumn<double>("top");
    QTest::addColumn<double>("width");
    // Hagelstig: station 2's second field beside its first; the tie-break spans both columns.
    QTest::newRow("Hagel small Sum(3)")
        << true << small_W << small_H << 3 << 2800.584 << 1453.2 << 839.39328;
    QTest::newRow("Hagel small Sum(20)")
        << true << small_W << small_H << 20 << 1916.19072 << 7992.6 << 1723.78656;
    QTest::newRow("Hagel small SumTot")
        << true << small_W << small_H << 41 << 1916.19072 << 9144.78 << 1723.78656;
    QTest::newRow("Hagel large Sum(3)")
        << true << large_W << large_H << 3 << 5211.72 << 2108.4 << 1573.8624;
    QTest::newRow("Hagel large Sum(20)")
        << true << large_W << large_H << 20 << 3592.8576 << 11596.2 << 3192.7248;
    // Kulstig: four half-width fields per station row; the tie-break from 0.9 x0.
    QTest::newRow("Kul small Sum(6)")
        << false << small_W << small_H << 6 << 2755.584 << 1453.2 << 419.69664;
    QTest::newRow("Kul small Sum(40)")
        << false << small_W << small_H << 40 << 1724.571648 << 7992.6 << 1972.574208;
    QTest::newRow("Kul large Sum(6)")
        << false << large_W << large_H << 6 << 5166.72 << 2108.4 << 786.9312;
    QTest::newRow("Kul large Sum(40)")
        << false << large_W << large_H << 40 << 3233.57184 << 11596.2 << 3698.57664;
    QTest::newRow("Kul large SumTot")
        << false << large_W << large_H << 41 << 3233.57184 << 13267.86 << 3698.57664;
}

void TestLayout::pointFields() {
    QFETCH(bool, hagel);
    QFETCH(double, W);
    QFETCH(double, H);
    QFETCH(int, index);
    QFETCH(double, left);
    QFETCH(double, top);
    QFETCH(double, width);
    const MainLayout L = layoutFor(hagel, W, H);
    // index 41 selects totalEdit; any other index reads pointEdits at that position.
    const ControlGeometry& g = index == 41 ? L.totalEdit : L.pointEdits[size_t(index)];
    // The geometry members are dereferenced, so the layout must set left, top and width for this
    // control; a failure prints the computed value.
    QVERIFY2(near(*g.left, left), qPrintable(QString::number(*g.left)));
    QVERIFY2(near(*g.top, top), qPrintable(QString::number(*g.top)));
    QVERIFY2(near(*g.width, width), qPrintable(QString::number(*g.width)));
    // Every field's height is 0.051 of the points box height H - 1140, e.g. (11520 - 1140) x 0.051
    // = 529.38 for the small window.
    QVERIFY(near(*g.height, (H - 1140) * 0.051));
}

void TestLayout::framesAndCard_data() {
    QTest::addColumn<double>("W");
    QTest::addColumn<double>("H");
    QTest::addColumn<double>("pointLeft");
    QTest::addColumn<double>("fontPt");
    QTest::addColumn<double>("skiljeLabelTop");
    QTest::addColumn<double>("statTop");
    QTest::addColumn<double>("comboLeft");
    QTest::newRow("1024x768") << small_W << small_H << 10760.64 << 15.8295 << 8052.6 << 7970.4
                              << 5560.32;
    QTest::newRow("1920x1080") << large_W << large_H << 20491.2 << 22.9665 << 11656.2 << 11574.0
                               << 10425.6;
}

void TestLayout::framesAndCard() {
    QFETCH(double, W);
    QFETCH(double, H);
    QFETCH(double, pointLeft);
    QFETCH(double, fontPt);
    QFETCH(double, skiljeLabelTop);
    QFETCH(double, statTop);
    QFETCH(double, comboLeft);
    const MainLayout L = layoutFor(true, W, H);
    QVERIFY(near(*L.pointsBox.left, pointLeft));
    // 10380 for the small window and 15060 for the large one.
    QVERIFY(near(*L.pointsBox.height, H - 1140));
    QVERIFY(near(*L.pointEdits[0].fontPt, fontPt));
    QVERIFY(near(*L.pointCaptions[10].top, skiljeLabelTop));
    // An unset member means the layout leaves this caption where the design put it.
    QVERIFY(!L.pointCaptions[10].left); // keeps its design position
    QVERIFY(near(*L.statisticsBox.top, statTop));
    QVERIFY(near(*L.classCombo.left, comboLeft));
    // For the small window 15360 x 0.064 = 983.04.
    QVERIFY(near(*L.identityCaptions[1].width,
                 W * 0.064)); // the class label is narrower than the others
    QVERIFY(near(*L.identityCaptions[2].width, W * 0.101));
    QVERIFY(!L.identityCaptions[0].fontPt); // startNumberCaption keeps its design font
    // For the small window 11520 - 1600 = 9920, and the status label sits 495 higher, at 9425.
    QVERIFY(near(*L.databaseCaption.top, H - 600 - 1000));
    QVERIFY(near(*L.statusLabel.top, H - 600 - 1000 - 495));
}

void TestLayout::startNumberFontShrinksAtThousand() {
    MainLayoutInput in;
    in.width = small_W;
    in.height = small_H;
    in.startedCount = 999;
    // Below a started count of 1000 the font is H / 350, about 32.91 for the small window; from
    // 1000 it is H / 450 = 25.6.
    QVERIFY(near(*MainLayout::compute(in).startNumberEdit.fontPt, small_H / 350));
    in.startedCount = 1000;
    QVERIFY(near(*MainLayout::compute(in).startNumberEdit.fontPt, small_H / 450));
}

// A 300 x 200 window is compared with one at minWidth x minHeight: the points box height must be
// the same and positive, and no size, font or top may go below its floor.
void TestLayout::tinyWindowGivesNoNegativeSizes() {
    for (const bool hagel : {true, false}) {
        const MainLayout L = layoutFor(hagel, 300, 200);
        const MainLayout atMin = layoutFor(hagel, MainLayout::minWidth, MainLayout::minHeight);
        QCOMPARE(*L.pointsBox.height, *atMin.pointsBox.height);
        QVERIFY(*L.pointsBox.height > 0);
        QVERIFY(*L.databaseCaption.width > 0);
        QVERIFY(*L.statusLabel.width > 0);
        QVERIFY(*L.pointEdits[0].fontPt >= MainLayout::minFontPt);
        QVERIFY(*L.focusParking.top >= 0);
        QVERIFY(*L.statusLabel.top >= 0);
    }
}

// The layout is pure computation, so the test runs without a QApplication.
QTEST_APPLESS_MAIN(TestLayout)
#include "tst_layout.moc"
