#pragma once

// Helpers for the registration-desk flows: one program instance with its window, driven by key
// strokes, and the transactions it drops read back from the database folder.

#include "data/clsdb.h"
#include "desk/jaktmain.h"
#include "exchange/exchange.h"
#include "platform/settingsstore.h"
#include "platform/vbtext.h"
#include "support/scriptedprompts.h"
#include "support/testenvironment.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QTest>
#include <algorithm>
#include <memory>

struct Desk {
    // dbPath empty: the program folder's JaktDB (this instance is the server).
    Desk(const QString& root, const QString& comp, const QString& dbPath = QString(),
         const QString& shareRoot = QString())
        : env(root, comp) {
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
        w = std::make_unique<JaktMain>(env, prompts, JaktMain::Timers::Stopped);
        w->Form_Load();
        if (!QTest::qWaitForWindowActive(w.get()))
            return false;
        w->Picture1->setFocus();
        return x().bDBOK;
    }

    Exchange& x() { return w->exchange(); }
    // One tick of the apply timer: on the server the housekeeping too.
    void apply() { x().TimerWriteDB_Timer(); }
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

    // The change transactions this instance has dropped into RW and the server has not yet
    // taken, oldest first.
    QList<QStringList> dropped() {
        QDir rw(x().dbFile(QStringLiteral("RW")));
        QStringList names = rw.entryList({x().sComp + QStringLiteral(".*.trans")}, QDir::Files);
        std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
            return ValLong(a.section(QLatin1Char('.'), 1, 1)) <
                   ValLong(b.section(QLatin1Char('.'), 1, 1));
        });
        QList<QStringList> out;
        for (const QString& n : names) {
            QStringList fields;
            clsDB().fncReadTrans(rw.filePath(n), x().SepChar, fields);
            out << fields;
        }
        return out;
    }

    bool edited() const { return w->cardEdited(); }

    TestEnvironment env;
    ScriptedPrompts prompts;
    std::unique_ptr<JaktMain> w;
};

// Drops one change as the program would and lets this (server) instance number and apply it.
inline void dropAndApply(Desk& d, const QStringList& fields) {
    const QString file = d.x().TempFile(QStringLiteral(".trans"));
    QVERIFY(!file.isEmpty());
    QCOMPARE(clsDB().fncWriteTrans(file, d.x().SepChar, fields), 0L);
    d.apply();
}

// The competition: number of trails, stations and trail type (0 "Hagelstig", 1 "Kulstig"),
// the trail names of the settings dialog's defaults; then the window is laid out anew.
inline void setCompetition(Desk& d, int trails, int stations, int stigtyp) {
    static const QStringList names{QStringLiteral("Gröna Stigen"), QStringLiteral("Gula Stigen"),
                                   QStringLiteral("Blåa Stigen"), QStringLiteral("Röda Stigen")};
    dropAndApply(d, {QStringLiteral("new"), QStringLiteral("SELECT * FROM Stig WHERE StigID=1"),
                     QStringLiteral("Stigar"), QString::number(trails), QStringLiteral("Stationer"),
                     QString::number(stations), QStringLiteral("Stigtyp"), QString::number(stigtyp),
                     QStringLiteral("*END")});
    for (int t = 2; t <= trails; ++t)
        dropAndApply(d, {QStringLiteral("new"),
                         QStringLiteral("SELECT * FROM Stig WHERE StigID=%1").arg(t),
                         QStringLiteral("StigID"), QString::number(t), QStringLiteral("Vodorave"),
                         names.at(t - 1), QStringLiteral("*END")});
    d.w->LoadInfo();
    d.w->InitForm();
    d.w->Picture1->setFocus();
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
    dropAndApply(d, f);
}
