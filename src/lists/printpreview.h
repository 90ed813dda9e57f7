#pragma once

#include <QImage>
#include <QWidget>

class QLabel;
class QPushButton;
class QScrollArea;

// The print preview "Förhandsgranska": the first page of a list as a picture, its page label,
// and buttons to change the printer set-up, print the list, or close.
class PrintPreview : public QWidget {
    Q_OBJECT
public:
    explicit PrintPreview(QWidget* parent = nullptr);

    void setPage(const QImage& page);
    QImage page() const { return m_page; }

    QLabel* Pic;
    QLabel* pageLabel;
    QPushButton* formatButton;
    QPushButton* printButton;
    QPushButton* closeButton;

signals:
    void formatRequested();
    void printRequested();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QImage m_page;
};
