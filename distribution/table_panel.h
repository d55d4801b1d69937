// The table of critical values: a df list (whole ranges and any real df) and
// a p list (the command line's default table to begin with), upper or lower
// tail, each cell the correctly rounded label of the digits chosen, computed row by row on
// a thread of its own with a progress bar and a cancel button, recomputed
// as the lists are edited (the newest lists win). Cells copy as
// tab-separated text and the table saves as CSV; copying and saving the
// whole table are offered only for a finished table of the lists shown.
#pragma once

#include <memory>
#include <vector>

#include <QString>
#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTableWidget;
class QThread;

class Table_Panel : public QWidget {
    Q_OBJECT

public:
    explicit Table_Panel(QWidget* parent = nullptr);
    ~Table_Panel() override;

    // Reads the lists and starts the table, cancelling one still running.
    void Start();
    // Stops the running table; the rows done so far stay.
    void Cancel();
    bool Running() const;
    // The number of significant digits of the cells (1 to 100); starts
    // the table again when it changes.
    void Set_Digits(int digits);
    int Digits() const { return Digits_Shown; }

    // Whether the table is complete and of the lists and tail shown: what
    // 表をコピー and 「CSV で保存...」 need.
    bool Finished() const;

    // The selected cells (the rectangle around them, each row a line, tabs
    // between cells), or with nothing selected the whole table: Ctrl+C.
    QString Copy_Text() const;
    // The whole table with its header row (the tail, then the p values) and
    // df column, tab-separated: 表をコピー.
    QString Table_Text() const;
    // The same as comma-separated values with "." as decimal point.
    QString Csv_Text() const;
    // Writes Csv_Text to path (a temporary file renamed over it once
    // written); the reason it could not, else empty.
    QString Save_Csv(const QString& path) const;
    // The header's first field: "df \ " and the tail as the list shows it.
    QString Corner_Text() const;

    QSize sizeHint() const override;

    QLineEdit* DF_List;
    QLineEdit* P_List;
    QComboBox* Tail;
    QTableWidget* Table;
    QProgressBar* Progress;
    QPushButton* Cancel_Button;
    QPushButton* Copy_Button;
    QPushButton* Save_Button;
    QLabel* Status;

signals:
    // The table is complete, cancelled or refused.
    void Stopped();

private:
    struct Job;
    void Finish(const QString& text);
    void Refuse(QLineEdit* list, const QString& why);
    void Update_Buttons();
    QString Joined(QChar separator, bool plain) const;
    void Fill_Row(int row, const std::vector<QString>& shown, const std::vector<QString>& plain,
                  const QString& error);

    std::shared_ptr<Job> Current;
    std::vector<QThread*> Threads;
    int Rows_Done = 0;
    QString First_Error;
    // What the table in view was computed for, and whether it is complete.
    QString Table_DF, Table_P;
    int Table_Tail = -1;
    int Table_Digits = 0;
    int Digits_Shown = 9;
    bool Complete = false;
    std::vector<int> Column_Width;  // grown as cells arrive
};

// The default lists (default_table.h, the command line's table's too) as
// the boxes show them, the probabilities with the decimal separator sep.
QString Default_DF_List();
QString Default_P_List(const QString& sep);
