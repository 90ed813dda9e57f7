// The main window's hook to the competition settings dialog.
#include "desk/deskwindow.h"

#include "platform/environment.h"
#include "settings/settingsdialog.h"

void DeskWindow::onTrailSettings() {
    LoadInfo();
    if (!m_infoDialog)
        m_infoDialog = new ::SettingsDialog(
            m_info, *m_exchange, m_prompts, m_env.settings(), [this] { fillClassCombo(); }, this);
    m_infoDialog->showStore();
    m_infoDialog->open();
}
