// The distribution window: for one df and a region (upper tail, lower tail,
// both tails, an interval), a typed bound gives the probability and a typed
// probability gives the bound(s), live as the user types, beside the density
// with the region shaded, and the distribution's facts for the df typed;
// every answer to the number of digits chosen (桁数), a probability on the
// log scale on request (ln P) or where it lies below the extended range. On
// a second tab the table of critical values. Refused input marks its box and
// says why on the status line.
#pragma once

#include <cstdint>
#include <optional>

#include <QWidget>

#include "calculation.h"
#include "density_plot.h"

class QCheckBox;
class QComboBox;
class QFormLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QTimer;
class Table_Panel;

class Distribution_Window : public QWidget {
    Q_OBJECT

public:
    explicit Distribution_Window(QWidget* parent = nullptr);

    // Whether a box is marked as refused (its reason is its tool tip and
    // accessible description).
    static bool Is_Marked(const QLineEdit* edit);
    // True while a calculation is outstanding (the facts apart).
    bool Calculating() const;
    // True while the facts are still to come.
    bool Facts_Calculating() const;

    // Copies the picture to the clipboard; writes it to path (.png or
    // .svg), returning the reason it could not, else empty.
    void Copy_Picture();
    QString Save_Picture(const QString& path);

    QLineEdit* DF_Edit;
    QComboBox* Region_Box;
    QLineEdit* X_Edit;
    QLineEdit* A_Edit;
    QLineEdit* B_Edit;
    QLineEdit* P_Edit;
    QCheckBox* Log_Box;    // 確率 as ln P, both ways
    QSpinBox* Digits_Box;  // 桁数, 1 to 100
    QLabel* Status;
    // The facts, read-only and selectable: 平均, 分散, 標準偏差, 最頻値,
    // 中央値, 歪度, 尖度 (excess) and the density at the bound.
    QLineEdit* Mean_Edit;
    QLineEdit* Variance_Edit;
    QLineEdit* Deviation_Edit;
    QLineEdit* Mode_Edit;
    QLineEdit* Median_Edit;
    QLineEdit* Skewness_Edit;
    QLineEdit* Kurtosis_Edit;
    QLineEdit* Density_Edit;
    Density_Plot* Plot;
    QPushButton* Copy_Picture_Button;
    QPushButton* Save_Picture_Button;
    QTabWidget* Tabs;
    Table_Panel* Table;

private:
    enum class Source { Bound, Probability };
    Region Current_Region() const;
    void Region_Changed();
    void Recalculate();
    void Show_Result(const Calc_Result& result);
    void Refuse(QLineEdit* edit, const QString& why);
    void Clear_Outputs();
    void Log_Toggled();
    // The facts for df, with the density at bound when there is one.
    void Ask_Facts(const std::optional<Typed_Number>& df, const std::optional<Typed_Number>& bound);
    void Show_Facts(const Calc_Result& result);
    bool Log_Shown() const;

    QFormLayout* Form;
    QTimer* Busy_Timer;  // says 計算中 only when an answer is slow to come
    Calculator Calc;
    Calculator Facts_Calc;
    QLabel* Density_Caption;
    Source From = Source::Bound;
    bool Two_Sided_From_B = false;  // the bound typed last in 両側 is b
    // The probability typed before 区間, whose probability is only shown.
    std::optional<QString> Typed_P;
    std::uint64_t Generation = 0;
    std::uint64_t Facts_Generation = 0;
    Calc_Request Last_Request;
};
