// Stand-ins for the desk commands whose files do not exist yet. Each file that defines one of
// these (desk/registration.cpp, desk/scoring.cpp, desk/checkin.cpp, the list and admin rooms)
// removes its stand-in from here.
#include "desk/jaktmain.h"

#include <QKeyEvent>

void JaktMain::mSkrivKort_Click() {}
void JaktMain::mJaktInfo_Click() {}
void JaktMain::subSkrivKort() {}
