#pragma once

#include <QStringList>
#include <memory>

class Competition;
class QWidget;

// The registration desk of a competition, the program's main window. The competition must
// outlive the window.
std::unique_ptr<QWidget> createDesk(Competition& competition);
// Shows the desk made by createDesk, obeys the command line after the program name ("/STIG:2",
// "/TID:15", "/V", "/WEB:8080") and loads the competition's database folder.
void startDesk(QWidget& desk, const QStringList& arguments);
