/*
 * Answers prompts from prepared queues instead of showing dialogs, and records every question
 * asked for texts(). message() takes the next prepared answer, or OK for a plain OK box when
 * auto-OK is on, and otherwise aborts with qFatal. input and the two file-name prompts each take
 * the next prepared text. The destructor fails the test when prepared answers were left unused.
 */
#include "scriptedprompts.h"

#include <QTest>
#include <QtGlobal>

ScriptedPrompts::~ScriptedPrompts() {
    // After a failure the flow stopped early: its unused answers say nothing more.
    if (pendingAnswers() == 0 || QTest::currentTestFailed())
        return;
    // The leftovers are listed as the numeric values of unused button answers first, then the
    // unused texts.
    QStringList left;
    for (PromptAnswer a : std::as_const(m_answers))
        left << QString::number(int(a));
    left << m_texts;
    const QString message =
        QStringLiteral("Prepared answers no question took: ") + left.join(QStringLiteral(", "));
    // Prompts that outlive every test function (a test object's member) have no test to fail.
    if (QTest::currentTestFunction())
        QTest::qFail(qPrintable(message), __FILE__, __LINE__);
    else
        qCritical("%s", qPrintable(message));
}

PromptAnswer ScriptedPrompts::message(const QString& text, const QString& title, PromptIcon icon,
                                      PromptButtons buttons, int defaultButton) {
    m_asked.append({QStringLiteral("message"), text, title, icon, buttons, defaultButton});
    // A prepared answer is used even for an OK-only box; auto-OK applies only once the queue is
    // empty.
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
    // File prompts record their title as the asked text, so texts() shows titles for them.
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
