// The calculator's one window: two edit boxes for p and df, the result line
// (whose text can be selected and copied), and the Calculate and Close
// buttons, laid out at fixed positions (designed at 96 pixels per inch) on a
// sheet that scrolls when the window is smaller.
#pragma once

#include <QWidget>

class QEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QString;

class TForm1 : public QWidget {
    Q_OBJECT

public:
    explicit TForm1(QWidget* parent = nullptr);

    // Reads p and df, shows the input message on a fault, otherwise writes
    // the critical value into MsgLabel. Errors of the calculation itself
    // are left to the caller (Run_Handler reports them).
    void CalcButtonClick();
    // Closes the window, which as the last one ends the application.
    void CloseButtonClick();

    QLabel* MsgLabel;
    QLabel* Label2;
    QLabel* Label1;
    QLineEdit* Edit1;
    QPushButton* CalcButton;
    QPushButton* CloseButton;
    QLineEdit* DFEdit;

protected:
    bool event(QEvent* event) override;

private:
    void Set_Label_Text(QLabel* label, const QString& text);
    void Update_Sheet_Size();
    void Fit_Outer_Size();

    QScrollArea* Scroller;
    QWidget* Sheet;
    bool Outer_Size_Fitted = false;
};
