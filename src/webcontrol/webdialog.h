#pragma once

#include <QDialog>

class Competition;
class Prompts;
class QCheckBox;
class QComboBox;
class QLabel;
class QSpinBox;
class WebService;

// "Resultat på webben": switches the results page on or off, with the address it is bound to
// and its port. OK applies and keeps the choice; a port that cannot be used is reported and
// the dialog stays open.
class WebDialog : public QDialog {
    Q_OBJECT
public:
    WebDialog(WebService& service, Prompts& prompts, QWidget* parent = nullptr);

    // Opens the dialog of the program's page over the given window.
    static void run(Competition& competition, QWidget* parent);

    QCheckBox* chkWebb;
    QComboBox* cmbAdress;
    QSpinBox* txtPort;
    QLabel* lblAdress;

    // OK: applies the choice; false (dialog stays open) when the page could not start.
    bool apply();

private:
    void showState();

    WebService& m_service;
    Prompts& m_prompts;
};
