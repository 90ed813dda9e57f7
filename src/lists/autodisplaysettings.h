#pragma once

#include <QWidget>
#include <array>

class QCheckBox;
class QLineEdit;
class QPushButton;

// Settings of the unattended display: which classes to show, the trail name in the title, font
// sizes and seconds per class. They live while the program runs.
class AutoDisplaySettings : public QWidget {
    Q_OBJECT
public:
    explicit AutoDisplaySettings(QWidget* parent = nullptr);

    // The class names as the captions of the nine boxes.
    void setClassNames(const QStringList& names);
    std::array<bool, 9> ticked() const;

    std::array<QCheckBox*, 9> chkVisaKlass;
    QCheckBox* chkVisaNamn;
    QLineEdit* txtFontKlass;
    QLineEdit* txtFontList;
    QLineEdit* txtFontRub;
    QLineEdit* txtTimeDelay;
    QPushButton* okButton;

signals:
    void started(); // OK with at least one class ticked

private:
    void onOk();
};
