// Stand-ins for the desk commands whose files do not exist yet. Each file that defines one of
// these (desk/registration.cpp, desk/scoring.cpp, desk/checkin.cpp, the list and admin rooms)
// removes its stand-in from here.
#include "desk/jaktmain.h"

#include <QKeyEvent>

void JaktMain::mSok_Click() {}
void JaktMain::mTabort_Click() {}
void JaktMain::mNydb_Click() {}
void JaktMain::mOpenURL_Click() {}
void JaktMain::mOppna_Click() {}
void JaktMain::mImportDB_Click() {}
void JaktMain::mSkrivKort_Click() {}
void JaktMain::mJaktInfo_Click() {}
void JaktMain::subSkrivKort() {}
