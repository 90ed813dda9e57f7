#pragma once

// The desk window's controls, found by their object names: tests reach the card the way a
// user sees it, not through the window's members.

#include "desk/jaktmain.h"

#include <QAction>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <memory>
#include <vector>

struct DeskControls {
    explicit DeskControls(const JaktMain& w) {
        // The card's controls are in the client area, apart from the windows the desk owns.
        const QWidget& form = *w.centralWidget();
        const QMenuBar& bar = *w.menuBar();
        const auto edit = [&form](const QString& name) { return form.findChild<QLineEdit*>(name); };
        const auto label = [&form](const QString& name) { return form.findChild<QLabel*>(name); };
        const auto action = [&bar](const char* name) {
            return bar.findChild<QAction*>(QLatin1String(name));
        };
        const auto menu = [&bar](const char* name) {
            return bar.findChild<QMenu*>(QLatin1String(name));
        };
        lblM1 = label(QStringLiteral("lblM1"));
        lblM2 = label(QStringLiteral("lblM2"));
        lblM3 = label(QStringLiteral("lblM3"));
        lblM4 = label(QStringLiteral("lblM4"));
        lblM5 = label(QStringLiteral("lblM5"));
        lblM6 = label(QStringLiteral("lblM6"));
        lblM7 = label(QStringLiteral("lblM7"));
        lblM8 = label(QStringLiteral("lblM8"));
        startNumberEdit = edit(QStringLiteral("startNumberEdit"));
        classCombo = form.findChild<QComboBox*>(QStringLiteral("classCombo"));
        nameEdit = edit(QStringLiteral("nameEdit"));
        addressEdit = edit(QStringLiteral("addressEdit"));
        postalAddressEdit = edit(QStringLiteral("postalAddressEdit"));
        phoneEdit = edit(QStringLiteral("phoneEdit"));
        clubEdit = edit(QStringLiteral("clubEdit"));
        lblTid = label(QStringLiteral("lblTid"));
        cmdTimeIn = form.findChild<QPushButton*>(QStringLiteral("cmdTimeIn"));
        fraPoint = form.findChild<QGroupBox*>(QStringLiteral("fraPoint"));
        for (int i = 0; i <= 40; ++i)
            pointEdits.push_back(edit(QStringLiteral("Sum(%1)").arg(i)));
        totalEdit = edit(QStringLiteral("totalEdit"));
        for (int i = 0; i <= 11; ++i)
            lblS.push_back(label(QStringLiteral("lblS(%1)").arg(i)));
        fraStat = form.findChild<QGroupBox*>(QStringLiteral("fraStat"));
        Stat1 = edit(QStringLiteral("Stat1"));
        Stat2 = edit(QStringLiteral("Stat2"));
        Stat3 = edit(QStringLiteral("Stat3"));
        lblA1 = label(QStringLiteral("lblA1"));
        lblA2 = label(QStringLiteral("lblA2"));
        lblA3 = label(QStringLiteral("lblA3"));
        DBN = label(QStringLiteral("DBN"));
        lblStatus = label(QStringLiteral("lblStatus"));
        picUpdate = label(QStringLiteral("picUpdate"));
        focusParking = form.findChild<QFrame*>(QStringLiteral("focusParking"));
        // The exchange's timers are the desk's own competition's (a child of the window).
        TimerStartNr = w.findChild<QTimer*>(QStringLiteral("TimerStartNr"));
        TimerWriteDB = w.findChild<QTimer*>(QStringLiteral("TimerWriteDB"));
        TimerStatistik =
            w.findChild<QTimer*>(QStringLiteral("TimerStatistik"), Qt::FindDirectChildrenOnly);
        mArkiv = menu("mArkiv");
        mNydb = action("mNydb");
        mOpenURL = action("mOpenURL");
        mOppna = action("mOppna");
        mImportDB = action("mImportDB");
        mSkrivut = action("mSkrivut");
        mSkrivKort = action("mSkrivKort");
        mForhandsKort = action("mForhandsKort");
        mAvsluta = action("mAvsluta");
        mRedigera = menu("mRedigera");
        mNyskytt = action("mNyskytt");
        mPoang = action("mPoang");
        mUppdat = action("mUppdat");
        mSok = action("mSok");
        mTabort = action("mTabort");
        mNyTidIn = action("mNyTidIn");
        mVisa = menu("mVisa");
        mGalist = action("mGalist");
        mNextStig = action("mNextStig");
        mPrevStig = action("mPrevStig");
        mVisaKombStat = action("mVisaKombStat");
        mJaktInfo = action("mJaktInfo");
        mHjalp = menu("mHjalp");
        mHand = action("mHand");
        mOm = action("mOm");
        mDebug = action("mDebug");
    }

    QLabel *lblM1, *lblM2, *lblM3, *lblM4, *lblM5, *lblM6, *lblM7, *lblM8;
    QLineEdit* startNumberEdit;
    QComboBox* classCombo;
    QLineEdit *nameEdit, *addressEdit, *postalAddressEdit, *phoneEdit, *clubEdit;
    QLabel* lblTid;
    QPushButton* cmdTimeIn;
    QGroupBox* fraPoint;
    std::vector<QLineEdit*> pointEdits; // pointEdits(0) ... pointEdits(40)
    QLineEdit* totalEdit;
    std::vector<QLabel*> lblS; // lblS(0) ... lblS(11)
    QGroupBox* fraStat;
    QLineEdit *Stat1, *Stat2, *Stat3;
    QLabel *lblA1, *lblA2, *lblA3;
    QLabel *DBN, *lblStatus, *picUpdate;
    QFrame* focusParking;
    QTimer *TimerStartNr, *TimerWriteDB, *TimerStatistik;
    QMenu* mArkiv;
    QAction *mNydb, *mOpenURL, *mOppna, *mImportDB, *mSkrivut, *mSkrivKort, *mForhandsKort,
        *mAvsluta;
    QMenu* mRedigera;
    QAction *mNyskytt, *mPoang, *mUppdat, *mSok, *mTabort, *mNyTidIn;
    QMenu* mVisa;
    QAction *mGalist, *mNextStig, *mPrevStig, *mVisaKombStat, *mJaktInfo;
    QMenu* mHjalp;
    QAction *mHand, *mOm, *mDebug;
};

// The controls of a desk window, looked up once per window.
inline const DeskControls& controls(const JaktMain& w) {
    struct Entry {
        QPointer<QObject> window;
        std::shared_ptr<DeskControls> found;
    };
    static QHash<const JaktMain*, Entry> cache;
    Entry& e = cache[&w];
    if (!e.window || !e.found) // a window made at the address of one that is gone
        e = Entry{const_cast<JaktMain*>(&w), std::make_shared<DeskControls>(w)};
    return *e.found;
}
inline const DeskControls& controls(const std::unique_ptr<JaktMain>& w) {
    return controls(*w);
}
inline const DeskControls& controls(const JaktMain* w) {
    return controls(*w);
}
