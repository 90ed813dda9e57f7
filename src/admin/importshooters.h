#pragma once

class JaktMain;

// "Importera skyttar (TXT)...": registers every shooter of a TAB-separated list that is not yet
// in the database, without start number, through the main window's card.
void importShooters(JaktMain& w);
