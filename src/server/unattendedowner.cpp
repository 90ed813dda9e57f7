/*
 * Stands in for a person at a server. Status lines, enabled trace lines and every message go to
 * the log through serverLog. Each question is answered at once with safeAnswer's choice, and the
 * log line names that answer. Text input and file choices always come back empty.
 */
#include "server/unattendedowner.h"

#include "server/serverlog.h"

void UnattendedOwner::setStatus(const QString& text) {
    // The same line again each tick says nothing new.
    if (text == m_status)
        return;
    m_status = text;
    // An empty status is remembered but not logged, so the next non-empty line is logged even if
    // it repeats the one before.
    if (!text.isEmpty())
        serverLog(QStringLiteral("Status: ") + text);
}

void UnattendedOwner::trace(const QString& message) {
    if (traceToLog)
        serverLog(QStringLiteral("Spår:") + message);
}

PromptAnswer UnattendedOwner::safeAnswer(PromptButtons buttons) {
    // OK-only gets OK and Yes/No gets No; every set of buttons that includes Cancel gets Cancel.
    switch (buttons) {
    case PromptButtons::OK:
        return PromptAnswer::OK;
    case PromptButtons::YesNo:
        return PromptAnswer::No;
    case PromptButtons::OKCancel:
    case PromptButtons::YesNoCancel:
    case PromptButtons::RetryCancel:
        break;
    }
    return PromptAnswer::Cancel;
}

namespace {
QString answerName(PromptAnswer answer) {
    switch (answer) {
    case PromptAnswer::OK:
        return QStringLiteral("OK");
    case PromptAnswer::Cancel:
        return QStringLiteral("Avbryt");
    case PromptAnswer::Yes:
        return QStringLiteral("Ja");
    case PromptAnswer::No:
        return QStringLiteral("Nej");
    case PromptAnswer::Retry:
        return QStringLiteral("Försök igen");
    }
    return QString();
}
} // namespace

PromptAnswer UnattendedOwner::message(const QString& text, const QString& title, PromptIcon icon,
                                      PromptButtons buttons, int defaultButton) {
    (void)icon;
    (void)defaultButton;
    const PromptAnswer answer = safeAnswer(buttons);
    // Newlines become spaces so that each message stays on one log line.
    QString line = title + QStringLiteral(": ") + QString(text).replace(QLatin1Char('\n'), ' ');
    // A lone OK button only informs, so only boxes that offer a choice get the note naming the
    // answer.
    if (buttons != PromptButtons::OK)
        line += QStringLiteral(" [ingen användare: svarar ") + answerName(answer) +
                QStringLiteral(", ingenting ändras]");
    serverLog(line);
    return answer;
}

QString UnattendedOwner::input(const QString& prompt, const QString& title,
                               const QString& defaultText) {
    (void)defaultText;
    serverLog(title + QStringLiteral(": ") + prompt +
              QStringLiteral(" [ingen användare: avbryter, ingenting ändras]"));
    return QString();
}

QString UnattendedOwner::openFileName(const QString& title, const QString& folder,
                                      const QString& filter) {
    (void)folder;
    (void)filter;
    serverLog(title + QStringLiteral(" [ingen användare: ingen fil väljs]"));
    return QString();
}

QString UnattendedOwner::saveFileName(const QString& title, const QString& folder,
                                      const QString& filter) {
    // Saving is handled the same way as opening: it is logged, and no file is chosen.
    return openFileName(title, folder, filter);
}
