#pragma once

#include "exchange/exchangeview.h"
#include "platform/prompts.h"

// What the competition shows and asks of a person, for a server with no one in front of it:
// messages and status lines go to the log, every question gets the answer that changes
// nothing (No, Cancel, no file), and the log says which answer was given. The competition's
// own ticks, intervals and contact state do the rest.
class UnattendedOwner : public ExchangeView, public Prompts {
public:
    // Debug trace lines go to the log too (very many: one set per tick).
    bool traceToLog = false;

    // ExchangeView
    void setStatus(const QString& text) override;
    void trace(const QString& message) override;

    // Prompts
    PromptAnswer message(const QString& text, const QString& title, PromptIcon icon,
                         PromptButtons buttons, int defaultButton = 1) override;
    QString input(const QString& prompt, const QString& title,
                  const QString& defaultText = QString()) override;
    QString openFileName(const QString& title, const QString& folder,
                         const QString& filter) override;
    QString saveFileName(const QString& title, const QString& folder,
                         const QString& filter) override;
    void beep() override {}

    // The answer that changes nothing, for each set of buttons.
    static PromptAnswer safeAnswer(PromptButtons buttons);

private:
    QString m_status;
};
