/*
 * Asks the server for start numbers and picks up its answers through two files named after this
 * computer: a request file dropped into the shared RW folder and an answer file in the database
 * folder. NyttNr writes a request unless one is already waiting or a usable answer is already
 * there. The start-number timer tick reads the answer once the start-number text has been set to
 * "-", which means that a number is awaited. A desk that uses the outbox routes every share call
 * through the share thread (via deskStartNrTick), while other setups call the files directly and
 * time the call themselves.
 */
#include "exchange/exchange.h"

#include "data/competitiondatabase.h"
#include "exchange/counterfile.h"
#include "exchange/exchangeview.h"
#include "exchange/outbox.h"
#include "exchange/shareio.h"
#include "platform/environment.h"
#include "platform/paths.h"
#include "platform/vbtext.h"

#include <QFile>
#include <QFileInfo>

QString Exchange::requestFile() const {
    return joinPath(dbFile(QStringLiteral("RW")), thisComputer + QStringLiteral(".req"));
}

QString Exchange::answerFile() const {
    return dbFile(thisComputer + QStringLiteral(".nr"));
}

// Writes no request while one is still pending, whether it sits in the outbox or on the share. An
// answer on the share that is still free is reused rather than asking again.
void Exchange::NyttNr() {
    const bool desk = usesOutbox();
    if (lostContact) {
        // Without the outbox there is nowhere for a request to wait, so nothing is asked while
        // contact is lost.
        if (!desk)
            return;
        // A request checks the contact at once rather than at the next slow re-check.
        QString why;
        if (shareReachable(&why))
            setContact(false, QString());
    }
    const QString request = requestFile();
    // A request queued in the outbox but not yet delivered would otherwise be written a second
    // time.
    if (desk && m_outbox->contains(QFileInfo(request).fileName())) {
        m_view.trace(QStringLiteral(" [NyttNr] REQ-fil väntar i utkorgen: ") +
                     joinPath(m_outbox->folder(), QFileInfo(request).fileName()));
        return;
    }
    bool requestLies = false;
    // With contact lost, the share is not touched and the request is simply written, so it waits
    // in the outbox.
    if (!lostContact) {
        if (desk) {
            auto lies = std::make_shared<bool>(false);
            m_share->run([lies, request] { *lies = QFileInfo::exists(request); }, kShareWaitMs);
            requestLies = *lies;
        } else {
            requestLies = QFileInfo::exists(request);
        }
    }
    if (requestLies) {
        m_view.trace(QStringLiteral(" [NyttNr] REQ-fil finns redan: ") + request);
        return;
    }
    CompetitionDatabase database = db();
    if (!lostContact) {
        const QString answer = answerFile();
        QStringList fields;
        DbError readError;
        bool unreachable = false;
        const long r = readShareTrans(answer, fields, readError, unreachable);
        m_view.trace(QStringLiteral(" [NyttNr] Läser fil: ") + answer + QStringLiteral(" (ret:") +
                     NumText(r) + QLatin1Char(')'));
        if (r == 0) {
            const QString first = fields.value(0);
            m_view.trace(QStringLiteral(" [NyttNr] Startnr: ") + first);
            long n = 0;
            CounterFile::counter(first, n);
            if (n > 0) {
                // An answer of 57 that no competitor holds sets the text to "-", and the next tick
                // then shows 57. This is not done when 57 equals lastCheckedInNumber, which falls
                // through to a fresh request.
                if (database.checkStartNumber(n, -1) == 0) {
                    m_view.trace(QStringLiteral(" [NyttNr] Startnr är ej upptaget: ") + first);
                    if (n != lastCheckedInNumber) {
                        m_view.setStartNrText(QStringLiteral("-"));
                        return;
                    }
                } else {
                    m_view.trace(QStringLiteral(" [NyttNr] Startnr var upptaget: ") + first);
                }
            }
        }
    }
    // Without contact the request waits in the outbox and goes to the server when it answers.
    m_view.trace(QStringLiteral(" [NyttNr] Skriver fil för startnrbegäran för datornamn: ") +
                 thisComputer);
    // The request carries "req", the computer name, trailId and the "*END" terminator.
    const DropOutcome out = dropFile(
        request, {QStringLiteral("req"), thisComputer, NumText(trailId), QStringLiteral("*END")});
    if (out.state == Drop::Failed) {
        const long e = out.error.number;
        m_view.trace(QStringLiteral(" [NyttNr] Kunde inte skriva startnrbegäran! (ret:") +
                     NumText(e) + QLatin1Char(')'));
        SaveLog(QStringLiteral("Kunde inte skapa startnrbegäran, fel ") + NumText(e) +
                QStringLiteral(" (") + out.error.description + QStringLiteral(") [NyttNr]"));
    }
}

// Fires on the start-number timer. It decides contact from how long the share calls took and fills
// in an awaited number from the answer file.
void Exchange::onStartNumberTick() {
    m_view.setTimerCaption(ExchangeView::TimerFrame::StartNr,
                           QStringLiteral("-> TimerStartNr_Timer"));
    m_view.setRuntime(QStringLiteral("Mäter..."));
    m_view.cutTrace();
    m_view.refreshDebugStatus();

    if (usesOutbox()) {
        deskStartNrTick();
        m_view.showWaiting(waitingChanges());
        m_view.setTimerCaption(ExchangeView::TimerFrame::StartNr, QString());
        m_view.refreshDebugStatus();
        return;
    }
    const double t0 = m_env.secondsSinceMidnight();
    const QString answer = answerFile();
    const QString marker = answer + QStringLiteral(".new");
    // The marker tells that a new number has been written. Removing it makes one marker set "-"
    // only once.
    if (QFileInfo::exists(marker)) {
        m_view.trace(QStringLiteral(" [TimerStartNr_Timer] Nytt startnr finns.") + marker);
        m_view.setStartNrText(QStringLiteral("-"));
        QFile::remove(marker);
    }
    const double elapsed = m_env.secondsSinceMidnight() - t0;
    m_view.setRuntime(QString::number(elapsed, 'f', 6));

    // A call slower than 5 seconds counts as lost contact. Checks then drop to once a minute until
    // a fast tick restores the one-second interval.
    if (elapsed > 5) {
        m_view.setStartNrInterval(60000);
        lostContact = true;
        m_view.showContact(true);
        m_view.trace(QStringLiteral(
            " [TimerStartNr_Timer] Tappade kontakt med server! Över 5 sek responstid."));
    } else {
        m_view.showContact(false);
        lostContact = false;
        m_view.setStartNrInterval(1000);
        m_view.checkWindowState();
        if (m_view.startNrText() == QLatin1String("-")) {
            if (!QFileInfo::exists(answer)) {
                m_view.trace(QStringLiteral(" [TimerStartNr_Timer] Hittade inte ") + answer);
            } else {
                CompetitionDatabase database = db();
                QStringList fields;
                if (database.readTransFile(answer, SepChar, fields) == 0) {
                    long n = 0;
                    CounterFile::counter(fields.value(0), n);
                    if (n > 0) {
                        // A number already used in the database is not shown, and a new one is
                        // requested at once.
                        if (database.checkStartNumber(n, -1) == 0) {
                            m_view.setStartNrText(NumText(n));
                        } else {
                            m_view.trace(QStringLiteral(" [TimerStartNr_Timer] Startnr var redan "
                                                        "använt! Begär nytt nr..."));
                            NyttNr();
                        }
                    }
                }
            }
        }
    }
    m_view.setTimerCaption(ExchangeView::TimerFrame::StartNr, QString());
    m_view.refreshDebugStatus();
}
