#pragma once

class QCoreApplication;

// Loads Qt's own Swedish texts (message-box buttons, file and print dialogs) into the
// application and makes Swedish the default locale. False when no translation was found.
bool installSwedishTranslations(QCoreApplication& app);
