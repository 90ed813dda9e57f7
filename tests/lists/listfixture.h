#pragma once

// A started desk with shooters written straight into its local database, and its list window.

#include "../desk/deskwindow_fixture.h"
#include "lists/listwindow.h"

#include <QApplication>
#include <QTableView>

struct Shooter {
    // klass: the stored class number (2 is the first class); total " " is not scored; an
    // empty tidIn is a shooter not checked in.
    Shooter(int nr, int klass, QString namn, QString total = QStringLiteral(" "),
            QString skilje = QStringLiteral(" "), long plista = 0,
            QString tidIn = QStringLiteral("08:00"), int stig = 1)
        : nr(nr), klass(klass), namn(std::move(namn)), total(std::move(total)),
          skilje(std::move(skilje)), plista(plista), tidIn(std::move(tidIn)), stig(stig) {}
    int nr;
    int klass;
    QString namn;
    QString total;
    QString skilje;
    long plista;
    QString tidIn;
    int stig;
    QString klubb = QStringLiteral("Umeå JVK");
    QString adress;
};

inline bool addShooter(Exchange& x, const Shooter& s) {
    CompetitionDatabase db = x.db();
    QStringList f{
        QStringLiteral("new"),
        QStringLiteral("SELECT * FROM Viza WHERE StartNr=%1 AND StigID=%2").arg(s.nr).arg(s.stig),
        QStringLiteral("StartNr"),
        QString::number(s.nr),
        QStringLiteral("Klass"),
        QString::number(s.klass),
        QStringLiteral("Namn"),
        s.namn,
        QStringLiteral("Jaktklubb"),
        s.klubb,
        QStringLiteral("Postnummer"),
        QStringLiteral("901 87 Umeå"),
        QStringLiteral("Telefon"),
        QStringLiteral("-"),
        QStringLiteral("Ptotalt"),
        s.total,
        QStringLiteral("Pskilje"),
        s.skilje,
        QStringLiteral("Plista"),
        QString::number(s.plista),
        QStringLiteral("StigID"),
        QString::number(s.stig)};
    if (!s.adress.isEmpty())
        f << QStringLiteral("Adress") << s.adress;
    if (!s.tidIn.isEmpty())
        f << QStringLiteral("TidIn") << s.tidIn;
    f << QStringLiteral("*END");
    const long r = db.batchUpdate(f);
    if (r != 0)
        qWarning("addShooter %d: %s", s.nr, qPrintable(db.lastError().description));
    return r == 0;
}

// n scored shooters in one class: totals 200, 199, ... and names Skytt 001 ...
inline void addClass(Exchange& x, int n, int klass = 2, int firstNr = 1, int stig = 1) {
    for (int i = 0; i < n; ++i) {
        Shooter s{firstNr + i, klass,
                  QStringLiteral("Skytt %1").arg(firstNr + i, 3, 10, QChar('0'))};
        s.total = QString::number(200 - i % 150);
        s.plista = (200 - i % 150) * 1000;
        s.stig = stig;
        addShooter(x, s);
    }
}

inline ::ListWindow* listOf(DeskWindow& w) {
    return w.findChild<::ListWindow*>(QStringLiteral("JaktList"));
}

// The desk started; then the list window opened through its menu item.
struct ListFixture : TempDeskFixture {
    std::unique_ptr<DeskWindow> w;
    ListFixture() {
        w = load();
        if (!QTest::qWaitForWindowExposed(w.get()))
            qWarning("the desk was not shown");
    }
    ::ListWindow* openList() {
        w->onShowList();
        return listOf(*w);
    }
    // The text of every grid row in the shown columns, joined by "|".
    static QStringList gridRows(::ListWindow* l) {
        QStringList rows;
        const auto* m = l->listGrid->model();
        for (int r = 0; r < m->rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < m->columnCount(); ++c)
                if (!l->listGrid->isColumnHidden(c))
                    cells << m->index(r, c).data().toString();
            rows << cells.join(QLatin1Char('|'));
        }
        return rows;
    }
    static QStringList places(::ListWindow* l) {
        QStringList p;
        const auto* m = l->DBPlac->model();
        for (int r = 0; r < m->rowCount(); ++r)
            p << m->index(r, 0).data().toString();
        return p;
    }
};
