// The results page in a real browser against a running desk: the rendered ranking equals the
// list window's, and a result applied while the page is open appears on it without a reload.

#include "chromium.h"
#include "support/realparts.h"
#include "webfixture.h"

#include <QRegularExpression>
#include <QSemaphore>
#include <atomic>

namespace {

// "plac|startnr|namn|poang" of every row of the page's result table.
QStringList renderedRows(const QString& dom) {
    QStringList rows;
    const int body = dom.indexOf(QStringLiteral("<tbody>"));
    const int end = dom.indexOf(QStringLiteral("</tbody>"), body);
    if (body < 0 || end < 0)
        return rows;
    static const QRegularExpression tr(QStringLiteral("<tr>(.*?)</tr>"));
    static const QRegularExpression td(QStringLiteral("<td class=\"(\\w+)\">(.*?)</td>"));
    auto it = tr.globalMatch(dom.mid(body, end - body));
    while (it.hasNext()) {
        QMap<QString, QString> cells;
        auto c = td.globalMatch(it.next().captured(1));
        while (c.hasNext()) {
            const auto m = c.next();
            cells.insert(m.captured(1), m.captured(2));
        }
        rows << QStringList{cells.value("plac"), cells.value("startnr"), cells.value("namn"),
                            cells.value("poang").section(QStringLiteral(" / "), 0, 0)}
                    .join('|');
    }
    return rows;
}

// The list window's rows in the same form (place, start number, name, points; the grid shows
// the tie-break in a column of its own, so the page's "85 / 7" is compared by its total).
QStringList windowRows(::ListWindow* l) {
    l->ShowList();
    QStringList rows;
    const QStringList places = ListFixture::places(l);
    const QStringList grid = ListFixture::gridRows(l); // Startnr|Namn|Postadress|Poäng
    for (int r = 0; r < grid.size(); ++r)
        rows << QStringList{places.value(r), grid.at(r).section('|', 0, 0),
                            grid.at(r).section('|', 1, 1).toHtmlEscaped(),
                            grid.at(r).section('|', 3, 3).trimmed().isEmpty()
                                ? QStringLiteral("-")
                                : grid.at(r).section('|', 3, 3).trimmed()}
                    .join('|');
    return rows;
}

void addField(WebFixture& f) {
    Exchange& x = f.w->exchange();
    addShooter(x, {1, 2, "Berg Bo", "85", "7", 85007});
    addShooter(x, {2, 2, "Andersson Anna", "85", "7", 85007});
    addShooter(x, {3, 2, "<script>document.title='x'</script>", "90", " ", 90000});
    addShooter(x, {4, 2, "Ek Eva"}); // still out
    addShooter(x, {5, 3, "Falk Fia", "99", " ", 99000});
}

} // namespace

class TestWebBrowser : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        prepareTestRuntime();
        if (!Chromium().available())
            VIZA_MISSING_PART(QStringLiteral(
                "chromium is not installed: the browser tests need Debian's chromium"));
    }

    void classPageShowsTheListWindowsRanking() {
        WebFixture f;
        addField(f);
        Chromium browser;
        const QString dom =
            browser.dumpDom(QStringLiteral("http://127.0.0.1:%1/stig/1/klass/1").arg(f.port), 4000);
        QVERIFY2(!dom.isEmpty(), qPrintable(QStringLiteral("chromium failed: ") + browser.error));
        ::ListWindow* l = f.openList();
        const QStringList shown = renderedRows(dom);
        QCOMPARE(shown.size(), 4);
        QCOMPARE(shown, windowRows(l));
        QCOMPARE(shown.at(1), QStringLiteral("2|2|Andersson Anna|85"));
        QVERIFY(dom.contains(QStringLiteral("<td class=\"poang\">85 / 7</td>")));
        QCOMPARE(shown.at(3), QStringLiteral("4|4|Ek Eva|-"));
        QVERIFY(dom.contains(QStringLiteral("Antal i listan: 4")));
        // The hostile name is text on the page, never a script of its own.
        QVERIFY(dom.contains(QStringLiteral("&lt;script&gt;document.title='x'&lt;/script&gt;")));
        QVERIFY(!dom.contains(QStringLiteral("<title>x</title>")));
    }

    void displayCyclesThroughClassesWithShooters() {
        WebFixture f;
        addField(f);
        Chromium browser;
        // One second a class: after 1.5 s the second class with shooters is up.
        const QString dom = browser.dumpDom(
            QStringLiteral("http://127.0.0.1:%1/stig/1/tavla?sek=1").arg(f.port), 1500);
        QVERIFY2(!dom.isEmpty(), qPrintable(QStringLiteral("chromium failed: ") + browser.error));
        const QStringList shown = renderedRows(dom);
        QCOMPARE(shown, QStringList({"1|5|Falk Fia|99"}));
        QVERIFY(dom.contains(QStringLiteral(" - GRÖNA STIGEN</h2>")));
    }

    void resultAppliedWhileOpenAppearsWithoutReload() {
        WebFixture f;
        addField(f);
        // The page's first poll waits until a result has been dropped into the database folder
        // and applied by the desk's own loop; the page was rendered before it.
        std::atomic<bool> polled{false};
        QSemaphore applied;
        f.web->setBeforeJson([&](const QString&) {
            if (!polled.exchange(true))
                applied.tryAcquire(1, 20000);
        });
        bool done = false;
        Chromium browser;
        const QString dom = browser.dumpDom(
            QStringLiteral("http://127.0.0.1:%1/stig/1/klass/1").arg(f.port), 8000, [&] {
                if (polled && !done) {
                    done = true;
                    dropAndApply(f.w->exchange(),
                                 {"new", "SELECT * FROM Viza WHERE StartNr=4 AND StigID=1",
                                  "Ptotalt", "99", "Pskilje", "4", "Plista", "99004", "*END"});
                    applied.release();
                }
            });
        f.web->setBeforeJson({});
        QVERIFY2(!dom.isEmpty(), qPrintable(QStringLiteral("chromium failed: ") + browser.error));
        QVERIFY2(done, "the page never polled its results");
        const QStringList shown = renderedRows(dom);
        QCOMPARE(shown.value(0), QStringLiteral("1|4|Ek Eva|99"));
        QVERIFY(dom.contains(QStringLiteral("<td class=\"poang\">99 / 4</td>")));
        QCOMPARE(shown, windowRows(f.openList()));
        QVERIFY(dom.contains(QStringLiteral("Uppdateras automatiskt")));
        QVERIFY(dom.contains(QStringLiteral("&lt;script&gt;document.title='x'&lt;/script&gt;")));
    }
};

VIZA_TEST_MAIN(TestWebBrowser)
#include "tst_webbrowser.moc"
