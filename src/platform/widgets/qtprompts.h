/*
 * Declares the Qt implementation of the Prompts interface. Its only state is a parent widget, not
 * owned, that every dialog is shown over and that can be replaced after construction.
 */
#pragma once

#include "platform/prompts.h"

class QWidget;

// The real prompts: Qt message boxes, input boxes and file dialogs with the program's texts.
class QtPrompts : public Prompts {
public:
    explicit QtPrompts(QWidget* parent = nullptr) : m_parent(parent) {}
    void setParent(QWidget* parent) { m_parent = parent; }

    PromptAnswer message(const QString& text, const QString& title, PromptIcon icon,
                         PromptButtons buttons, int defaultButton = 1) override;
    QString input(const QString& prompt, const QString& title,
                  const QString& defaultText = QString()) override;
    QString openFileName(const QString& title, const QString& folder,
                         const QString& filter) override;
    QString saveFileName(const QString& title, const QString& folder,
                         const QString& filter) override;
    void beep() override;

private:
    // Not owned and not guarded; nullptr shows the dialogs without a parent. It has to be reset
    // before the widget it points to is destroyed.
    QWidget* m_parent;
};
