#pragma once

// Helpers for the registration-desk flows: one program instance with its window, driven by key
// strokes, and the transactions it drops read back from the database folder.

#include "deskwindow_fixture.h"
#include "platform/vbtext.h"

#include <QApplication>
#include <QDir>
#include <algorithm>

struct Desk : DeskFixture {
    // dbPath empty: the program folder's JaktDB (this instance is the server).
    Desk(const QString& root, const QString& comp, const QString& dbPath = QString(),
         const QString& shareRoot = QString())
        : DeskFixture(root, comp) {
        if (!dbPath.isEmpty())
            env.settings().SaveSetting(QStringLiteral("DB"), QStringLiteral("Path"), dbPath);
        if (!shareRoot.isEmpty())
            env.settings().SaveSetting(QStringLiteral("DB"), QStringLiteral("ShareRoot"),
                                       shareRoot);
        // The clock runs (drop-file names need it to move) from 07:05:00 on.
        env.advanceClock(QTime(7, 5).msecsSinceStartOfDay() / 1000.0 - env.secondsSinceMidnight());
    }

    // Opens the window, loads the database folder and waits until the window is active.
    bool start() {
        w = load();
        if (!QTest::qWaitForWindowActive(w.get(), 1000)) {
            // A window manager whose focus follows the pointer: the operator clicks the window.
            w->activateWindow();
            if (!QTest::qWaitForWindowActive(w.get()))
                return false;
        }
        controls(w).focusParking->setFocus();
        return x().databaseOk;
    }

    Exchange& x() { return w->exchange(); }
    // One tick of the apply timer: on the server the housekeeping too.
    void apply() { x().onApplyTick(); }
    QWidget* focus() const { return QApplication::focusWidget(); }

    // Types the text into whatever has the focus, one key stroke per character.
    void type(const QString& text) {
        for (const QChar c : text) {
            if (c.unicode() < 128)
                QTest::keyClick(focus(), c.toLatin1());
            else
                QTest::sendKeyEvent(QTest::Click, focus(), Qt::Key_unknown, QString(c),
                                    Qt::NoModifier);
        }
    }
    void key(Qt::Key k) { QTest::keyClick(focus(), k); }
    void enter() { key(Qt::Key_Return); }
    void escape() { key(Qt::Key_Escape); }
    // A start number typed at rest and Enter: the card of that number comes up.
    void lookUp(int nr) {
        type(QString::number(nr));
        enter();
    }

    // The change transactions this instance has dropped into RW and the server has not yet
    // taken, oldest first.
    QList<QStringList> dropped() {
        QDir rw(x().dbFile(QStringLiteral("RW")));
        QStringList names =
            rw.entryList({x().thisComputer + QStringLiteral(".*.trans")}, QDir::Files);
        // The time numbers pass 32 bits (a long on Windows): compared as 64-bit numbers.
        std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
            return a.section(QLatin1Char('.'), 1, 1).toLongLong() <
                   b.section(QLatin1Char('.'), 1, 1).toLongLong();
        });
        QList<QStringList> out;
        for (const QString& n : names) {
            QStringList fields;
            CompetitionDatabase().readTransFile(rw.filePath(n), x().SepChar, fields);
            out << fields;
        }
        return out;
    }

    bool edited() const { return w->cardEdited(); }

    std::unique_ptr<DeskWindow> w;
};

// The server desk "PC1" on a temporary folder of its own.
struct TempDesk : TempRoot, Desk {
    TempDesk() : Desk(root.path(), QStringLiteral("PC1")) {}
};

// The value of a column/value pair of a transaction; "<none>" where the column is not set.
inline QString columnValue(const QStringList& fields, const QString& column) {
    const int i = fields.indexOf(column, 2);
    return i >= 2 && i + 1 < fields.size() ? fields.at(i + 1) : QStringLiteral("<none>");
}

// The competition: number of trails, stations and trail type (0 "Hagelstig", 1 "Kulstig"),
// the trail names of the settings dialog's defaults; then the window is laid out anew.
inline void setCompetition(Desk& d, int trails, int stations, int stigtyp) {
    dropAndApply(d.x(),
                 {QStringLiteral("new"), QStringLiteral("SELECT * FROM Stig WHERE StigID=1"),
                  QStringLiteral("Stigar"), QString::number(trails), QStringLiteral("Stationer"),
                  QString::number(stations), QStringLiteral("Stigtyp"), QString::number(stigtyp),
                  QStringLiteral("*END")});
    nameTrails(*d.w, trails);
    d.w->LoadInfo();
    d.w->InitForm();
    controls(d.w).focusParking->setFocus();
}

// A shooter row on a trail; further column/value pairs (TidIn, Ptotalt, P1, ...) as given.
inline void addShooter(Desk& d, int stig, int nr, const QString& name, int klass,
                       const QStringList& more = {}) {
    QStringList f{
        QStringLiteral("new"),
        QStringLiteral("SELECT * FROM Viza WHERE StartNr=%1 AND StigID=%2").arg(nr).arg(stig),
        QStringLiteral("StartNr"),
        QString::number(nr),
        QStringLiteral("Klass"),
        QString::number(klass),
        QStringLiteral("Namn"),
        name,
        QStringLiteral("Adress"),
        QStringLiteral("Storgatan 1"),
        QStringLiteral("Postnummer"),
        QStringLiteral("901 87 Umeå"),
        QStringLiteral("Telefon"),
        QStringLiteral("-"),
        QStringLiteral("Jaktklubb"),
        QStringLiteral("UMEÅ JVK"),
        QStringLiteral("StigID"),
        QString::number(stig)};
    f << more << QStringLiteral("*END");
    dropAndApply(d.x(), f);
}

// A shooter on trail 1, as addShooter makes it, brought up on the card by its number.
inline void showShooter(Desk& d, int nr, const QString& name, int klass,
                        const QStringList& more = {}) {
    addShooter(d, 1, nr, name, klass, more);
    d.lookUp(nr);
}
