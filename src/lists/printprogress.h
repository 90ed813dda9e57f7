#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

// "Utskrift pågår...": the page being printed and "Avbryt", which stops the whole job after
// the page in progress.
class PrintProgress : public QWidget {
    Q_OBJECT
public:
    explicit PrintProgress(QWidget* parent = nullptr);

    QLabel* statusLabel;
    QPushButton* cancelButton;
    bool Term = false; // "Avbryt" was pressed

    void onCancel() { Term = true; }
};
