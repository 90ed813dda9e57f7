/*
 * Gives these Exchange methods empty bodies: fncTestRW returns -1, fncChkDB returns 53, TempFile
 * returns an empty string, and the rest do nothing.
 */
#include "exchange/exchange.h"

void Exchange::subLoadDB() {}
long Exchange::fncTestRW(const QString&) { return -1; }
long Exchange::fncChkDB(const QString&) { return 53; }
void Exchange::BackupMDB() {}
void Exchange::BackupTrans() {}
void Exchange::SaveLog(const QString&) {}
QString Exchange::TempFile(const QString&) { return QString(); }
void Exchange::subChkServerData() {}
void Exchange::TimerWriteDB_Timer() {}
void Exchange::NyttNr() {}
void Exchange::TimerStartNr_Timer() {}
