#pragma once

#include "platform/prompts.h"

#include <QList>
#include <QString>
#include <QStringList>

// Prompts for tests: answers are prepared in advance and taken in order; every question asked is
// recorded so a test can assert the exact Swedish text. A prompt without a prepared answer stops
// the test at once with the question it could not answer. An answer still prepared when the
// prompts go (at the end of the test function that made them) fails the test: the question it
// was meant for never came.
class ScriptedPrompts : public Prompts {
public:
    ScriptedPrompts() = default;
    ~ScriptedPrompts() override;
    ScriptedPrompts(const ScriptedPrompts&) = delete;
    ScriptedPrompts& operator=(const ScriptedPrompts&) = delete;

    struct Asked {
        QString kind; // "message", "input", "open", "save"
        QString text;
        QString title;
        PromptIcon icon = PromptIcon::None;
        PromptButtons buttons = PromptButtons::OK;
        int defaultButton = 1;
    };

    // Answer for the next message box.
    void answer(PromptAnswer a) { m_answers.append(a); }
    // Answer for the next input box or file dialog.
    void answerText(const QString& text) { m_texts.append(text); }
    // Message boxes with only an OK button are answered OK without preparation.
    void setAutoOk(bool on) { m_autoOk = on; }

    PromptAnswer message(const QString& text, const QString& title, PromptIcon icon,
                         PromptButtons buttons, int defaultButton = 1) override;
    QString input(const QString& prompt, const QString& title,
                  const QString& defaultText = QString()) override;
    QString openFileName(const QString& title, const QString& folder,
                         const QString& filter) override;
    QString saveFileName(const QString& title, const QString& folder,
                         const QString& filter) override;
    void beep() override { ++m_beeps; }

    const QList<Asked>& asked() const { return m_asked; }
    QStringList texts() const; // the texts of all questions asked, in order
    int pendingAnswers() const { return int(m_answers.size() + m_texts.size()); }
    int beeps() const { return m_beeps; }
    void clear() { m_asked.clear(); }

private:
    QString nextText(const Asked& asked);

    QList<PromptAnswer> m_answers;
    QStringList m_texts;
    QList<Asked> m_asked;
    bool m_autoOk = true;
    int m_beeps = 0;
};
