// The distribution window's tab of tests from counts: independence of a
// table, goodness of fit, or the variance of a sample. The counts are typed
// or pasted into a grid that grows and shrinks; each change is answered off
// the user-interface thread (Fisher's walk can take a second), the newest
// input winning, with the statistic, df, p-value, effect size, the warnings,
// the expected counts beside the observed ones, the library's report and the
// density with the statistic marked and its p-value's region shaded.
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <QString>
#include <QThreadPool>
#include <QWidget>

#include "density_plot.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;

// What one state of the tab asks for (copied to the worker).
struct Test_Request {
    std::uint64_t generation = 0;
    int kind = 0;                                 // Test_Panel::Kind
    std::vector<std::vector<std::string>> cells;  // the grid, row by row
    bool yates = false;
    bool fisher = false;
    std::string alpha, n, s2, sigma0_squared;
};

struct Test_Outcome {
    std::uint64_t generation = 0;
    // A refusal: the sentence and the place (Stat_Input_Error's); waiting
    // when cells are still empty (nothing marked).
    QString refusal;
    int row = -1, col = -1;
    std::string field;
    bool waiting = false;
    // The answer.
    QString statistic, df, p_value, effect;
    QString report;                              // the library's text, with the decision at alpha
    std::vector<std::vector<QString>> expected;  // beside the observed cells
    std::optional<Density_Picture> picture;
};

// The answer to one request, on the calling thread.
Test_Outcome Compute_Test(const Test_Request& request);

class Test_Panel : public QWidget {
    Q_OBJECT

public:
    enum Kind { Independence = 0, Goodness_Of_Fit = 1, Variance = 2 };

    explicit Test_Panel(QWidget* parent = nullptr);
    ~Test_Panel() override;

    // The report as copied (empty while there is no answer).
    QString Report_Text() const;
    // Whether a calculation is still to be answered.
    bool Busy() const { return Pending.load() > 0; }

signals:
    // Each time an answer (or a refusal) is shown.
    void Shown();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Kind_Changed();
    void Recalculate();
    void Show_Outcome(const Test_Outcome& outcome);
    void Paste_At_Current();
    void Clear_Marks();
    void Resize_Grid(int rows, int cols);
    void Label_Grid();

    QComboBox* Kind_Box;
    QTableWidget* Grid;
    QTableWidget* Expected_Grid;
    QPushButton *Add_Row_Button, *Remove_Row_Button, *Add_Column_Button, *Remove_Column_Button;
    QCheckBox *Yates_Box, *Fisher_Box;
    QLineEdit *Alpha_Edit, *Sigma_Edit, *N_Edit, *S2_Edit;
    QLabel *N_Label, *S2_Label, *Sigma_Label;
    QLineEdit *Statistic_Edit, *DF_Edit, *P_Edit, *Effect_Edit;
    QPlainTextEdit* Report;
    QPushButton* Copy_Button;
    Density_Plot* Plot;
    QLabel* Status;

    QThreadPool Pool;
    std::atomic<std::uint64_t> Latest{0};
    std::atomic<int> Pending{0};
    bool Filling = false;  // the grid is changed by the program, not the user
};
