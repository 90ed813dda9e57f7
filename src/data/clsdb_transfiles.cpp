#include "data/clsdb.h"

long clsDB::fncWriteTrans(const QString&, const QString&, const QStringList&) { return -1; }
long clsDB::fncReadTrans(const QString&, const QString&, QStringList&) { return -1; }
