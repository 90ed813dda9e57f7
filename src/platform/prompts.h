#pragma once

#include <QString>

// Every message box, input box and file dialog of the program goes through this interface.
// The window library shows real Qt dialogs; tests hand in prepared answers.
enum class PromptIcon { None, Critical, Question, Exclamation, Information };
enum class PromptButtons { OK, OKCancel, YesNo, YesNoCancel, RetryCancel };
enum class PromptAnswer { OK, Cancel, Yes, No, Retry };

class Prompts {
public:
    virtual ~Prompts() = default;

    // defaultButton is 1-based, counted in the order of the buttons (Yes=1, No=2).
    virtual PromptAnswer message(const QString& text, const QString& title, PromptIcon icon,
                                 PromptButtons buttons, int defaultButton = 1) = 0;
    // The typed text, or the empty text when the user cancels.
    virtual QString input(const QString& prompt, const QString& title,
                          const QString& defaultText = QString()) = 0;
    // The chosen file, or the empty text when the user cancels.
    virtual QString openFileName(const QString& title, const QString& folder,
                                 const QString& filter) = 0;
    virtual QString saveFileName(const QString& title, const QString& folder,
                                 const QString& filter) = 0;
    // The system's beep (limit messages).
    virtual void beep() = 0;
};

// A plain OK box: the common case of an error or warning message.
inline void showMessage(Prompts* prompts, const QString& text, const QString& title,
                        PromptIcon icon) {
    if (prompts)
        prompts->message(text, title, icon, PromptButtons::OK);
}
