/*
 * Maps the platform-neutral prompt enums onto Qt's message box, input dialog and file dialogs,
 * each shown over the stored parent widget. message turns the PromptButtons value into an ordered
 * list of Qt button and answer pairs. That order decides both which button defaultButton picks and
 * which answer a dismissal returns. input and the file dialogs give an empty string when they are
 * cancelled.
 */
#include "platform/widgets/qtprompts.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <vector>

namespace {

// PromptIcon::None and any value outside the enum fall through to NoIcon.
QMessageBox::Icon toQtIcon(PromptIcon icon) {
    switch (icon) {
    case PromptIcon::Critical:
        return QMessageBox::Critical;
    case PromptIcon::Question:
        return QMessageBox::Question;
    case PromptIcon::Exclamation:
        return QMessageBox::Warning;
    case PromptIcon::Information:
        return QMessageBox::Information;
    case PromptIcon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

// Pairs a Qt button with the answer it stands for; a list of these keeps the buttons in a fixed
// order.
struct ButtonChoice {
    QMessageBox::StandardButton qt;
    PromptAnswer answer;
};

// Order matters: the first entry is default button 1, and the last is the answer given when the
// box is dismissed. An unknown value gets a single OK.
std::vector<ButtonChoice> buttonsOf(PromptButtons buttons) {
    switch (buttons) {
    case PromptButtons::OK:
        return {{QMessageBox::Ok, PromptAnswer::OK}};
    case PromptButtons::OKCancel:
        return {{QMessageBox::Ok, PromptAnswer::OK}, {QMessageBox::Cancel, PromptAnswer::Cancel}};
    case PromptButtons::YesNo:
        return {{QMessageBox::Yes, PromptAnswer::Yes}, {QMessageBox::No, PromptAnswer::No}};
    case PromptButtons::YesNoCancel:
        return {{QMessageBox::Yes, PromptAnswer::Yes},
                {QMessageBox::No, PromptAnswer::No},
                {QMessageBox::Cancel, PromptAnswer::Cancel}};
    case PromptButtons::RetryCancel:
        return {{QMessageBox::Retry, PromptAnswer::Retry},
                {QMessageBox::Cancel, PromptAnswer::Cancel}};
    }
    return {{QMessageBox::Ok, PromptAnswer::OK}};
}

} // namespace

PromptAnswer QtPrompts::message(const QString& text, const QString& title, PromptIcon icon,
                                PromptButtons buttons, int defaultButton) {
    QMessageBox box(toQtIcon(icon), title, text, QMessageBox::NoButton, m_parent);
    const auto choices = buttonsOf(buttons);
    QMessageBox::StandardButtons all;
    for (const auto& c : choices)
        all |= c.qt;
    box.setStandardButtons(all);
    // defaultButton counts from 1. For YesNoCancel, 2 gives No, while 0 or 4 leaves Qt's own
    // default in place.
    const int index = defaultButton - 1;
    if (index >= 0 && index < int(choices.size()))
        box.setDefaultButton(choices[size_t(index)].qt);
    // For a box with only standard buttons, exec returns the StandardButton value of the button
    // that was pressed.
    const auto chosen = QMessageBox::StandardButton(box.exec());
    for (const auto& c : choices)
        if (c.qt == chosen)
            return c.answer;
    // Closed with Escape or the title bar: the last button (Cancel/No) where there is one.
    return choices.back().answer;
}

// An empty result stands for both a cancel and an empty entry, and callers cannot tell the two
// apart.
QString QtPrompts::input(const QString& prompt, const QString& title, const QString& defaultText) {
    bool ok = false;
    const QString text =
        QInputDialog::getText(m_parent, title, prompt, QLineEdit::Normal, defaultText, &ok);
    return ok ? text : QString();
}

QString QtPrompts::openFileName(const QString& title, const QString& folder,
                                const QString& filter) {
    return QFileDialog::getOpenFileName(m_parent, title, folder, filter);
}

QString QtPrompts::saveFileName(const QString& title, const QString& folder,
                                const QString& filter) {
    // Callers ask their own overwrite question: the dialog's would ask it twice.
    return QFileDialog::getSaveFileName(m_parent, title, folder, filter, nullptr,
                                        QFileDialog::DontConfirmOverwrite);
}

void QtPrompts::beep() {
    QApplication::beep();
}
