#pragma once

#include "exchange/exchangeview.h"
#include "platform/prompts.h"

#include <functional>

// What the exchange shows and asks of a person, for a server with no one in front of it:
// messages and status lines go to the log, every question gets the answer that changes
// nothing (No, Cancel, no file), and the log says which answer was given.
class UnattendedOwner : public ExchangeView, public Prompts {
public:
    // The exchange changes the start-number tick's interval (slower while contact is lost).
    std::function<void(int ms)> onStartNrInterval;
    // Debug trace lines go to the log too (very many: one set per tick).
    bool traceToLog = false;

    // ExchangeView
    void setStatus(const QString& text) override;
    void trace(const QString& message) override;
    void showContact(bool lost) override;
    void setStartNrInterval(int ms) override;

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
    bool m_contactLost = false;
};
