#pragma once

#include <QMessageBox>
#include <QString>

// Clicks `button` of the next real message box with that text once it is shown. If none comes
// up within `timeoutMs`, the running test fails with the box's text and whatever modal window
// is up is closed, so the flow returns and the test ends with its failure instead of hanging
// until CTest's timeout (or aborting and leaving its children behind).
void answerMessageBox(const QString& text, QMessageBox::StandardButton button,
                      int timeoutMs = 10000);

// The same ending for a helper of its own: fails the running test with `why` and closes the
// modal window that is up.
void giveUpOnBox(const QString& why);
