#include "scriptedprompts.h"

#include <QtGlobal>

PromptAnswer ScriptedPrompts::message(const QString& text, const QString& title, PromptIcon icon,
                                      PromptButtons buttons, int defaultButton) {
    m_asked.append({QStringLiteral("message"), text, title, icon, buttons, defaultButton});
    if (!m_answers.isEmpty())
        return m_answers.takeFirst();
    if (m_autoOk && buttons == PromptButtons::OK)
        return PromptAnswer::OK;
    qFatal("Unexpected message box without a prepared answer: \"%s\" (%s)", qPrintable(text),
           qPrintable(title));
    return PromptAnswer::Cancel;
}

QString ScriptedPrompts::nextText(const Asked& asked) {
    m_asked.append(asked);
    if (m_texts.isEmpty())
        qFatal("Unexpected %s prompt without a prepared answer: \"%s\"", qPrintable(asked.kind),
               qPrintable(asked.text));
    return m_texts.takeFirst();
}

QString ScriptedPrompts::input(const QString& prompt, const QString& title, const QString&) {
    return nextText({QStringLiteral("input"), prompt, title});
}

QString ScriptedPrompts::openFileName(const QString& title, const QString&, const QString&) {
    return nextText({QStringLiteral("open"), title, title});
}

QString ScriptedPrompts::saveFileName(const QString& title, const QString&, const QString&) {
    return nextText({QStringLiteral("save"), title, title});
}

QStringList ScriptedPrompts::texts() const {
    QStringList out;
    for (const auto& a : m_asked)
        out << a.text;
    return out;
}
