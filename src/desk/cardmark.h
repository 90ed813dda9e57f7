#pragma once

// What a card handler leaves in DeskWindow::cardMark for the handlers that run after it: the key
// it handled (a character code, Qt::Key_Return or Qt::Key_Escape), the answer to its question,
// or a mark of the class list. The numbers are the ones the handlers have always compared.
namespace CardMark {
enum : long {
    ClassKeyDone = -1, // the class list's key handler has completed
    None = 0,
    AnsweredYes = 6,
    AnsweredNo = 7,
    ClassListLeft = 21, // the class list was left after its key handler completed
};
} // namespace CardMark
