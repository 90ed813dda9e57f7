#pragma once

#include <QComboBox>
#include <functional>

// An editable drop-down list whose typed text belongs to one entry: the dialog is told just
// before the list drops down, or the entry is changed by the arrow keys or the wheel, so that
// it can write the typed text back into its entry first.
class EntryCombo : public QComboBox {
public:
    explicit EntryCombo(QWidget* parent = nullptr);

    std::function<void()> onDropDown;

    void showPopup() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void dropDown();
};
