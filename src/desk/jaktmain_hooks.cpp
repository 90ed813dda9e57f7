// Stand-ins for the desk commands whose files do not exist yet. Each file that defines one of
// these (desk/registration.cpp, desk/scoring.cpp, desk/checkin.cpp, the list and admin rooms)
// removes its stand-in from here.
#include "desk/jaktmain.h"

#include <QKeyEvent>

void JaktMain::ClearTxt(bool bKeepName) {
    (void)bKeepName;
}
void JaktMain::SaveCard() {}
long JaktMain::fncChkChange() {
    return 0;
}
long JaktMain::ShowCardNr(const QString& StartNr) {
    (void)StartNr;
    return -1;
}
long JaktMain::CheckUpdate() {
    return 1;
}
void JaktMain::UpdateStat() {}
void JaktMain::cmdTimeIn_Click() {}
void JaktMain::mNyskytt_Click() {}
void JaktMain::mPoang_Click() {}
void JaktMain::mSok_Click() {}
void JaktMain::mTabort_Click() {}
void JaktMain::mVisaKombStat_Click() {
    mVisaKombStat->setChecked(!mVisaKombStat->isChecked());
}
void JaktMain::mNydb_Click() {}
void JaktMain::mOpenURL_Click() {}
void JaktMain::mOppna_Click() {}
void JaktMain::mImportDB_Click() {}
void JaktMain::mSkrivut_Click() {}
void JaktMain::mSkrivKort_Click() {}
void JaktMain::mGalist_Click() {}
void JaktMain::mJaktInfo_Click() {}
void JaktMain::startAutoDisplay() {}
bool JaktMain::Form_KeyPreview(QWidget* receiver, QKeyEvent* event) {
    (void)receiver;
    (void)event;
    return false;
}
