// The main window's hook to the competition settings dialog.
#include "desk/jaktmain.h"

#include "platform/environment.h"
#include "settings/info.h"

void JaktMain::onTrailSettings() {
    LoadInfo();
    if (!m_infoDialog)
        m_infoDialog = new ::Info(
            m_info, *m_exchange, m_prompts, m_env.settings(), [this] { fillClassCombo(); }, this);
    m_infoDialog->showStore();
    m_infoDialog->open();
}
