/*
 * Builds the chi-square window: a form of boxes for df, region, bounds, probability, log scale and
 * digits, a read-only group of the distribution's facts, the density picture, and tabs for the
 * table and the tests. Each user edit sets From (whether the user last typed the probability or a
 * bound) and, for two-sided, Two_Sided_From_B, and then calls Recalculate. Recalculate reads and
 * checks the boxes, refuses bad input with a mark and a status message, and submits a Calc_Request
 * to Calc and a facts request to Facts_Calc. Show_Result and Show_Facts fill the boxes that were
 * not typed, the status line and the picture, and drop answers whose generation is not the newest.
 * Show_Result reads the request from Last_Request, so that field must be stored together with the
 * Generation it carries.
 */
#include "distribution_window.h"

#include <cfloat>
#include <cmath>
#include <limits>
#include <string>

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QStyle>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "convert.h"
#include "decimal_separator.h"
#include "input_mark.h"
#include "label.h"
#include "plot_file.h"
#include "save_dialog.h"
#include "table_panel.h"
#include "test_panel.h"
#include "typed_number.h"

namespace {

// NaN leaves a bound of the picture unmarked.
constexpr Extended None = std::numeric_limits<Extended>::quiet_NaN();

// A number of the window's own (a limit, an example) as its 9 digits.
QString Text(Extended v)
{
    // The window's own numbers use the same nine-digit labels and the locale's separator as the
    // answers, so hints look like what the user types.
    return QString::fromStdString(
        Format_Label(Label_Of_Extended(v, Default_Digits), Locale_Decimal_Separator()));
}

QString Shown(const Label& l)
{
    return QString::fromStdString(Format_Label(l, Locale_Decimal_Separator()));
}

// A number as typed, to the digits shown.
QString Shown(const Typed_Number& t, int digits) { return Shown(Exact_Label(t.exact, digits)); }

// A probability below the extended range (or asked for on the log scale)
// written from its logarithm: exp(-23025.9), for 両側 twice that.
QString Exp_Text(const Label& log_p, bool doubled)
{
    // A doubled text puts "2·" in front, for the two-sided sum of two equal tails.
    return (doubled ? QStringLiteral("2·exp(") : QStringLiteral("exp(")) + Shown(log_p) + u')';
}

// "exp(...)" typed for a probability: the logarithm inside, else nullopt.
std::optional<QString> Exp_Inside(const QString& text)
{
    // The "exp(" test ignores case, and a closing parenthesis is required.
    const QString t = text.trimmed();
    if (t.startsWith(QLatin1String("exp("), Qt::CaseInsensitive) && t.endsWith(u')'))
        return t.mid(4, t.size() - 5).replace(QChar(0x2212), u'-');
    return std::nullopt;
}

QLineEdit* Make_Edit(QWidget* parent, const char* name, const QString& accessible)
{
    // The object name lets code find the box, and the accessible name is what screen readers
    // announce.
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setAccessibleName(accessible);
    return edit;
}

// The digits of a number's mantissa without leading and trailing zeros:
// "1" for any text of exactly one, "" for any text of zero.
QString Significant_Digits(const QString& text)
{
    QString digits;
    for (const QChar c : text) {
        // Digits of the exponent are not counted, so "1e5" gives "1".
        if (c == u'e' || c == u'E')
            break;
        // Signs and separators are skipped: "0.0100" collects "00100", and trimming leaves "1".
        if (c >= u'0' && c <= u'9')
            digits += c;
    }
    while (digits.startsWith(u'0'))
        digits.remove(0, 1);
    while (digits.endsWith(u'0'))
        digits.chop(1);
    return digits;
}

// A refusal's text, or with full-width characters in text the hint to type
// them half-width.
QString Unless_Full_Width(const QString& why, const QString& what, const QString& text)
{
    // An empty hint means that the text has no full-width characters, and the refusal is kept as
    // given.
    const QString hint = Full_Width_Hint(text);
    return hint.isEmpty() ? why : QStringLiteral("%1が読めません: %2").arg(what, hint);
}

// What a failed calculation means for the user, and what to type instead.
QString Fault_Message(const Calc_Request& r, const Calc_Result& res)
{
    // The name of the box the user typed goes into the messages that ask for a different value.
    const QString typed = r.from_probability             ? QStringLiteral("確率")
                          : r.region == Region::Interval ? QStringLiteral("a と b")
                          : r.region == Region::Two_Sided
                              ? (r.typed_in_b ? QStringLiteral("b") : QStringLiteral("a"))
                              : QStringLiteral("x");
    // A failure without a fault kind, such as another exception, is shown with the calculation's
    // own text.
    if (!res.fault)
        return QStringLiteral("計算できませんでした (%1): 別の値を入れてください").arg(res.error);
    const QString text = QString::fromUtf8(Fault_Text(*res.fault));
    switch (*res.fault) {
    case Fault::Q_Too_Small:
        return text + QStringLiteral(": %1 をもっと小さくしてください").arg(typed);
    case Fault::Lower_Too_Small:
        return text + QStringLiteral(": %1 をもっと大きくしてください").arg(typed);
    case Fault::Interval_Too_Small:
        return text + QStringLiteral(": a と b の間を広げてください");
    case Fault::Underflow:
    case Fault::P_Too_Small:
        // Underflow in the upper region asks for a smaller probability; every other case here asks
        // for a larger one.
        return text + (r.region == Region::Upper && *res.fault == Fault::Underflow
                           ? QStringLiteral(": 確率をもっと小さくしてください")
                           : QStringLiteral(": 確率をもっと大きくしてください"));
    case Fault::Undecided:
        return text + QStringLiteral(": 別の値を入れてください");
    case Fault::Density_Too_Small:
        return text + QStringLiteral(": %1 を変えてください").arg(typed);
    case Fault::Overflow:
        // Overflow gets a message of its own in place of the fault text.
        return QStringLiteral("値が大きすぎて計算できません: %1 を変えてください").arg(typed);
    case Fault::Zero_Divide:
    case Fault::Invalid_Op:
    case Fault::Invalid_Value:
        // These three fall through to the general message below.
        break;
    }
    return QStringLiteral("この値では計算できません: %1 を変えてください").arg(typed);
}

}  // namespace

Distribution_Window::Distribution_Window(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Distribution"));
    setWindowTitle(QStringLiteral("カイ二乗分布 (分布と表)"));

    auto* page = new QWidget;
    DF_Edit = Make_Edit(page, "DF_Edit", QStringLiteral("自由度"));
    Region_Box = new QComboBox(page);
    Region_Box->setObjectName(QStringLiteral("Region_Box"));
    Region_Box->setAccessibleName(QStringLiteral("範囲"));
    Region_Box->addItem(QStringLiteral("上側 P(X > x)"));
    Region_Box->addItem(QStringLiteral("下側 P(X ≤ x)"));
    Region_Box->addItem(QStringLiteral("両側 (両裾に半分ずつ)"));
    Region_Box->addItem(QStringLiteral("区間 P(a < X ≤ b)"));
    X_Edit = Make_Edit(page, "X_Edit", QStringLiteral("x"));
    A_Edit = Make_Edit(page, "A_Edit", QStringLiteral("a"));
    B_Edit = Make_Edit(page, "B_Edit", QStringLiteral("b"));
    P_Edit = Make_Edit(page, "P_Edit", QStringLiteral("確率"));
    Log_Box = new QCheckBox(QStringLiteral("確率を対数 ln P で(&L)"), page);
    Log_Box->setObjectName(QStringLiteral("Log_Box"));
    Log_Box->setAccessibleName(QStringLiteral("確率を対数 ln P で"));
    Digits_Box = new QSpinBox(page);
    Digits_Box->setObjectName(QStringLiteral("Digits_Box"));
    Digits_Box->setAccessibleName(QStringLiteral("桁数"));
    Digits_Box->setRange(Min_Digits, Max_Digits);
    Digits_Box->setValue(Default_Digits);
    Status = new QLabel(page);
    Status->setObjectName(QStringLiteral("Status"));
    Status->setAccessibleName(QStringLiteral("状態"));
    Status->setFocusPolicy(Qt::NoFocus);
    Status->setWordWrap(true);
    Status->setTextInteractionFlags(Qt::TextSelectableByMouse);
    Plot = new Density_Plot(page);
    Copy_Picture_Button = new QPushButton(QStringLiteral("グラフをコピー(&C)"), page);
    Copy_Picture_Button->setAccessibleName(QStringLiteral("グラフをコピー"));
    Save_Picture_Button = new QPushButton(QStringLiteral("グラフを保存(&S)..."), page);
    Save_Picture_Button->setAccessibleName(QStringLiteral("グラフを保存..."));
    // autoDefault lets Enter press whichever of the two buttons has focus.
    for (QPushButton* b : {Copy_Picture_Button, Save_Picture_Button})
        b->setAutoDefault(true);

    Form = new QFormLayout;
    auto row = [this, page](const QString& caption, QWidget* field) {
        auto* label = new QLabel(caption, page);
        // The buddy makes each caption's & mnemonic move focus to its field.
        label->setBuddy(field);
        Form->addRow(label, field);
    };
    row(QStringLiteral("自由度(&D):"), DF_Edit);
    row(QStringLiteral("範囲(&R):"), Region_Box);
    row(QStringLiteral("&x:"), X_Edit);
    row(QStringLiteral("&a:"), A_Edit);
    row(QStringLiteral("&b:"), B_Edit);
    row(QStringLiteral("確率(&P):"), P_Edit);
    // The check box carries its own text, so its row has no caption.
    Form->addRow(QString(), Log_Box);
    row(QStringLiteral("桁数(&G):"), Digits_Box);

    // The facts of the distribution for the df typed, each selectable.
    auto* facts = new QGroupBox(QStringLiteral("分布の性質"), page);
    facts->setObjectName(QStringLiteral("Facts"));
    auto* facts_form = new QFormLayout(facts);
    auto fact = [facts, facts_form](const char* name, const QString& caption,
                                    const QString& accessible) {
        QLineEdit* edit = Make_Edit(facts, name, accessible);
        edit->setReadOnly(true);
        Mark_Input(edit, false);
        auto* label = new QLabel(caption, facts);
        label->setBuddy(edit);
        facts_form->addRow(label, edit);
        return edit;
    };
    Mean_Edit = fact("Mean_Edit", QStringLiteral("平均 df:"), QStringLiteral("平均"));
    Variance_Edit = fact("Variance_Edit", QStringLiteral("分散 2df:"), QStringLiteral("分散"));
    Deviation_Edit = fact("Deviation_Edit", QStringLiteral("標準偏差 √(2df):"),
                          QStringLiteral("標準偏差"));
    Mode_Edit = fact("Mode_Edit", QStringLiteral("最頻値 max(df−2, 0):"), QStringLiteral("最頻値"));
    Median_Edit = fact("Median_Edit", QStringLiteral("中央値:"), QStringLiteral("中央値"));
    Skewness_Edit = fact("Skewness_Edit", QStringLiteral("歪度 √(8/df):"), QStringLiteral("歪度"));
    Kurtosis_Edit = fact("Kurtosis_Edit", QStringLiteral("尖度 12/df:"), QStringLiteral("尖度"));
    Density_Edit = fact("Density_Edit", QStringLiteral("密度 f(x):"), QStringLiteral("密度"));
    // The density caption is kept so that Recalculate can name x, a or b to match the region.
    Density_Caption = static_cast<QLabel*>(facts_form->labelForField(Density_Edit));

    auto* left = new QVBoxLayout;
    left->addLayout(Form);
    left->addWidget(facts);
    left->addStretch(1);
    left->addWidget(Copy_Picture_Button);
    left->addWidget(Save_Picture_Button);
    auto* top = new QHBoxLayout;
    top->addLayout(left);
    top->addWidget(Plot, 1);
    auto* page_layout = new QVBoxLayout(page);
    page_layout->addLayout(top, 1);
    page_layout->addWidget(Status);

    Table = new Table_Panel;
    Tabs = new QTabWidget(this);
    Tabs->addTab(page, QStringLiteral("確率と限界値(&1)"));
    Tabs->addTab(Table, QStringLiteral("分布表(&2)"));
    Tabs->addTab(new Test_Panel, QStringLiteral("検定(&3)"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Tabs);

    // Tab order follows the form from top to bottom, then the facts, then the buttons.
    setTabOrder(DF_Edit, Region_Box);
    setTabOrder(Region_Box, X_Edit);
    setTabOrder(X_Edit, A_Edit);
    setTabOrder(A_Edit, B_Edit);
    setTabOrder(B_Edit, P_Edit);
    setTabOrder(P_Edit, Log_Box);
    setTabOrder(Log_Box, Digits_Box);
    setTabOrder(Digits_Box, Mean_Edit);
    setTabOrder(Mean_Edit, Variance_Edit);
    setTabOrder(Variance_Edit, Deviation_Edit);
    setTabOrder(Deviation_Edit, Mode_Edit);
    setTabOrder(Mode_Edit, Median_Edit);
    setTabOrder(Median_Edit, Skewness_Edit);
    setTabOrder(Skewness_Edit, Kurtosis_Edit);
    setTabOrder(Kurtosis_Edit, Density_Edit);
    setTabOrder(Density_Edit, Copy_Picture_Button);
    setTabOrder(Copy_Picture_Button, Save_Picture_Button);

    // textEdited fires only on user edits, not on setText, so writing answers into the boxes does
    // not start another calculation. Editing df leaves From as it was.
    connect(DF_Edit, &QLineEdit::textEdited, this, [this] { Recalculate(); });
    connect(X_Edit, &QLineEdit::textEdited, this, [this] {
        From = Source::Bound;
        Recalculate();
    });
    connect(A_Edit, &QLineEdit::textEdited, this, [this] {
        From = Source::Bound;
        Two_Sided_From_B = false;
        Recalculate();
    });
    connect(B_Edit, &QLineEdit::textEdited, this, [this] {
        From = Source::Bound;
        Two_Sided_From_B = true;
        Recalculate();
    });
    connect(P_Edit, &QLineEdit::textEdited, this, [this] {
        From = Source::Probability;
        Recalculate();
    });
    // A change of region also runs Recalculate, through Region_Changed.
    connect(Region_Box, &QComboBox::currentIndexChanged, this, [this] { Region_Changed(); });
    connect(Log_Box, &QCheckBox::toggled, this, [this] { Log_Toggled(); });
    // The digits setting goes to the table as well as to this page.
    connect(Digits_Box, &QSpinBox::valueChanged, this, [this](int digits) {
        Table->Set_Digits(digits);
        Recalculate();
    });
    // Questions and facts have separate calculators, so a facts request never supersedes a
    // question or the other way round.
    connect(&Calc, &Calculator::Finished, this, [this](const Calc_Result& r) { Show_Result(r); });
    connect(&Facts_Calc, &Calculator::Finished, this,
            [this](const Calc_Result& r) { Show_Facts(r); });
    connect(Copy_Picture_Button, &QPushButton::clicked, this, [this] { Copy_Picture(); });
    connect(Save_Picture_Button, &QPushButton::clicked, this, [this] {
        if (!Plot->Picture())
            return Set_Status(Status,
                              QStringLiteral("保存するグラフがありません: 自由度を入れてください"));
        const QString path = Ask_Save_Path(
            this, QStringLiteral("グラフを保存"), QStringLiteral("chisquare.png"),
            {{QStringLiteral("PNG 画像 (*.png)"), QStringLiteral("png")},
             {QStringLiteral("SVG 画像 (*.svg)"), QStringLiteral("svg")}});
        // An empty path means that the dialog was cancelled.
        if (path.isEmpty())
            return;
        const QString why = Save_Picture(path);
        Set_Status(Status, why.isEmpty() ? QStringLiteral("%1 に保存しました").arg(path) : why);
    });
    // Enter goes on to the next box, as Tab does, among the boxes shown.
    for (QWidget* w : std::initializer_list<QWidget*>{DF_Edit, Region_Box, X_Edit, A_Edit, B_Edit,
                                                      P_Edit, Log_Box, Digits_Box})
        Move_On_Enter(w);

    Busy_Timer = new QTimer(this);
    Busy_Timer->setSingleShot(true);
    // Single-shot after 150 ms: the busy text appears only if the answer is still pending, so
    // quick answers do not flash it.
    Busy_Timer->setInterval(150);
    connect(Busy_Timer, &QTimer::timeout, this, [this] {
        if (Calc.Busy())
            Set_Status(Status, QStringLiteral("計算中..."));
    });

    // Sets the rows for the first region and runs the first Recalculate.
    Region_Changed();
    DF_Edit->setFocus();
    // Room for the picture and the whole width of the default table (its
    // size hint, in the font's units); as high as the table's rows allow.
    const int em = fontMetrics().height();
    // The window never starts smaller than its layout's size hint.
    resize(QSize(64 * em, 44 * em).expandedTo(sizeHint()));
}

bool Distribution_Window::Is_Marked(const QLineEdit* edit)
{
    // Reads the edit's "refused" property.
    return edit->property("refused").toBool();
}

bool Distribution_Window::Calculating() const { return Calc.Busy(); }

bool Distribution_Window::Facts_Calculating() const { return Facts_Calc.Busy(); }

bool Distribution_Window::Log_Shown() const
{
    // The check box is ignored for two-sided, where it is also disabled.
    return Log_Box->isChecked() && Current_Region() != Region::Two_Sided;
}

void Distribution_Window::Log_Toggled()
{
    // A typed probability is written the other way (its logarithm to the
    // digits shown, or the probability of a typed logarithm), and that
    // text is then what is asked; a computed one is computed again.
    if (From == Source::Probability && Current_Region() != Region::Two_Sided) {
        const std::string sep = Locale_Decimal_Separator();
        const QString text = P_Edit->text().trimmed();
        const std::optional<QString> inside = Exp_Inside(text);
        const int digits = Digits_Box->value();
        // On checking, text typed as "exp(...)" becomes its inside, and a positive p becomes ln p:
        // 0.05 becomes -2.99573227 at 9 digits.
        if (Log_Box->isChecked()) {
            if (inside) {
                P_Edit->setText(*inside);
            } else if (const auto p = Typed_From_Text(text.toStdString(), sep); p && p->value > 0) {
                P_Edit->setText(Shown(Label_Of_Extended(std::log(p->value), digits)));
            }
        } else if (const auto lp = Typed_From_Text(text.toStdString(), sep); lp && lp->value < 0) {
            const Extended p = std::exp(lp->value);
            P_Edit->setText(p >= LDBL_MIN ? Shown(Label_Of_Extended(p, digits))
                                          : Exp_Text(Exact_Label(lp->exact, digits), false));
        }
    }
    // Recalculate runs even when no text was rewritten, because a computed probability has to be
    // asked for on the other scale.
    Recalculate();
}

Region Distribution_Window::Current_Region() const
{
    // The cast takes the items' order as the Region order; a missing index of -1 becomes Upper.
    return static_cast<Region>(std::clamp(Region_Box->currentIndex(), 0, 3));
}

void Distribution_Window::Region_Changed()
{
    const Region region = Current_Region();
    // Upper and Lower use the x box, and the other two regions use a and b.
    const bool one_bound = region == Region::Upper || region == Region::Lower;
    Form->setRowVisible(X_Edit, one_bound);
    Form->setRowVisible(A_Edit, !one_bound);
    Form->setRowVisible(B_Edit, !one_bound);
    // An interval's probability is only ever computed: the typed one is
    // kept to come back with the next region.
    P_Edit->setReadOnly(region == Region::Interval);
    P_Edit->setPlaceholderText(region == Region::Interval ? QStringLiteral("a と b から計算します")
                                                          : QString());
    // 両側's probability is two tails' sum: it is never typed as a logarithm.
    Log_Box->setEnabled(region != Region::Two_Sided);
    // Entering Interval saves the typed probability once and switches to the bounds; leaving it
    // restores that text and goes back to the probability.
    if (region == Region::Interval) {
        if (From == Source::Probability && !Typed_P)
            Typed_P = P_Edit->text();
        From = Source::Bound;
    } else if (Typed_P) {
        P_Edit->setText(*Typed_P);
        Typed_P.reset();
        From = Source::Probability;
    }
    Recalculate();
}

void Distribution_Window::Refuse(QLineEdit* edit, const QString& why)
{
    // Refuse marks the box, shows why, and clears the answers, so that stale numbers never sit
    // beside a refused input.
    Mark_Input(edit, true, why);
    Set_Status(Status, why);
    Clear_Outputs();
}

void Distribution_Window::Clear_Outputs()
{
    // The boxes that show answers; what the user typed stays.
    if (From == Source::Probability) {
        // From the probability, every bound box is an output.
        X_Edit->clear();
        A_Edit->clear();
        B_Edit->clear();
        return;
    }
    P_Edit->clear();
    if (Current_Region() == Region::Two_Sided)
        (Two_Sided_From_B ? A_Edit : B_Edit)->clear();
}

void Distribution_Window::Recalculate()
{
    // Any answer still to come belongs to what was typed before.
    ++Generation;
    // A question still queued is skipped, and Show_Result drops any answer that still arrives by
    // its generation.
    Calc.Drop_All();
    bool was_refused = false;
    // Every mark is cleared first, and whether one was set is remembered so that its stale refusal
    // text can be cleared before submitting.
    for (QLineEdit* edit : {DF_Edit, X_Edit, A_Edit, B_Edit, P_Edit}) {
        was_refused = was_refused || Is_Marked(edit);
        Mark_Input(edit, false, {});
    }
    const std::string sep = Locale_Decimal_Separator();
    const Region region = Current_Region();
    const int digits = Digits_Box->value();
    const bool log_shown = Log_Shown();
    // The density in the facts is taken at the typed bound, which is b only for two-sided typed in
    // b.
    Density_Caption->setText(
        region == Region::Upper || region == Region::Lower ? QStringLiteral("密度 f(x):")
        : region == Region::Interval || !Two_Sided_From_B  ? QStringLiteral("密度 f(a):")
                                                           : QStringLiteral("密度 f(b):"));

    const QString df_text = DF_Edit->text().trimmed();
    // Without a df there is nothing to picture or ask; an older facts answer is dropped by
    // Ask_Facts' generation.
    if (df_text.isEmpty()) {
        Plot->Set_Picture(std::nullopt);
        Ask_Facts(std::nullopt, std::nullopt);
        Clear_Outputs();
        Set_Status(Status, QStringLiteral("自由度を入れてください"));
        return;
    }
    // Spaces around the number are taken, as in the other boxes; any
    // finite df above 0, exactly as typed.
    const auto df = Typed_From_Text(df_text.toStdString(), sep);
    // The negated comparison also refuses NaN.
    if (!df || !(df->value > 0)) {
        Plot->Set_Picture(std::nullopt);
        Ask_Facts(std::nullopt, std::nullopt);
        Refuse(DF_Edit, Unless_Full_Width(
                            QStringLiteral("自由度には 0 より大きい数を入れてください (%1, %2, "
                                           "1e-3 のように)")
                                .arg(Text(5), Text(2.5L)),
                            QStringLiteral("自由度"), df_text));
        return;
    }

    Calc_Request r;
    r.generation = Generation;
    r.df = *df;
    r.region = region;
    r.from_probability = From == Source::Probability;
    r.digits = digits;
    r.log_result = log_shown;
    // The picture shows the curve without bounds at once, so it stays even when the bounds are
    // missing or refused.
    Density_Picture picture{df->value, region, None, None};
    Plot->Set_Picture(picture);

    if (From == Source::Probability) {
        // From the probability, facts are asked without a bound; Show_Result asks again with the
        // computed bound.
        Ask_Facts(df, std::nullopt);
        const QString p_text = P_Edit->text().trimmed();
        if (p_text.isEmpty()) {
            Clear_Outputs();
            Set_Status(Status, QStringLiteral("確率か限界値を入れてください"));
            return;
        }
        // ln P: typed in the box with ln P checked, or as exp(...).
        const std::optional<QString> inside = Exp_Inside(p_text);
        // The log path is used only for the one-bound regions; a two-sided p is always read as a
        // plain probability.
        if ((log_shown || inside) && region != Region::Two_Sided) {
            const QString ln_text = inside.value_or(p_text);
            const auto lp = Typed_From_Text(ln_text.toStdString(), sep);
            if (!lp)
                return Refuse(
                    P_Edit,
                    Unless_Full_Width(QStringLiteral("ln P が数として読めません: %1 のように、0 "
                                                     "より小さい数を入れてください")
                                          .arg(Text(-20000)),
                                      QStringLiteral("確率"), ln_text));
            // A value of 0 passes only when the exact number carries a minus sign, as with
            // -1e-6000, whose Extended value is 0.
            if (!(lp->value < 0) && !(lp->value == 0 && lp->exact.numerator.front() == '-'))
                return Refuse(P_Edit, QStringLiteral("ln P には 0 より小さい数を入れてください "
                                                     "(P = 1 は ln P = 0 です)"));
            r.p = *lp;
            r.log_p = true;
        } else {
            const auto p = Typed_From_Text(p_text.toStdString(), sep);
            // Both tails of 両側 must hold p / 2 within the extended range.
            const Extended smallest = region == Region::Two_Sided ? 2 * LDBL_MIN
                                                                  : Extended(LDBL_MIN);
            const QString significant = Significant_Digits(p_text);
            const Extended v = p ? p->value : Extended(0);
            // Sign and zero are taken from the exact text, not from the rounded value.
            const bool negative = p && p->exact.numerator.front() == '-';
            const bool zero = p && p->exact.numerator == "0";
            // Text that reads as a decimal but not as a typed number gets the below-1 refusal
            // rather than the unreadable one.
            if (!p && Decimal_From_Text(p_text.toStdString(), sep))
                return Refuse(
                    P_Edit, QStringLiteral("確率には 1 より小さい数を入れてください (0 より大きく "
                                           "1 より小さい数です)"));
            if (!p)
                return Refuse(
                    P_Edit,
                    Unless_Full_Width(QStringLiteral("確率が数として読めません: %1 のように、0 より"
                                                     "大きく 1 より小さい数を入れてください")
                                          .arg(Text(0.05L)),
                                      QStringLiteral("確率"), p_text));
            if (negative || zero)
                return Refuse(P_Edit, QStringLiteral("確率には 0 より大きく 1 より小さい数を入れて"
                                                     "ください (小さい方は %1 まで計算できます)")
                                          .arg(Text(smallest)));
            // One-tail regions add a hint to use the ln P box for smaller probabilities; two-sided
            // has no such box.
            if (v < smallest) {
                const QString hint = region == Region::Two_Sided
                                         ? QString()
                                         : QStringLiteral(
                                               " (もっと小さい確率は「確率を対数 ln P で」"
                                               "にして ln P で入れてください)");
                return Refuse(P_Edit,
                              QStringLiteral("確率 %1 は小さすぎて計算できません: %2 以上で 1 "
                                             "より小さい数を入れてください%3")
                                  .arg(p_text, Text(smallest), hint));
            }
            // A p that is not 1 but rounds to exactly 1 gets its own message:
            // "0.99999999999999999999999" has value 1 but significant digits of 9s. A typed
            // "1.000" passes here and is refused just below.
            if (v == 1 && significant != QLatin1String("1"))
                return Refuse(P_Edit,
                              QStringLiteral("確率 %1 は 1 と読まれます (1 に近すぎます): もっと"
                                             "小さい、1 より小さい数を入れてください")
                                  .arg(p_text));
            if (!(v < 1))
                return Refuse(
                    P_Edit, QStringLiteral("確率には 1 より小さい数を入れてください (0 より大きく "
                                           "1 より小さい数です)"));
            r.p = *p;
        }
    } else {
        bool missing = false, refused = false;
        // missing and refused are kept apart: a blank box only waits for input, while an
        // unreadable one is marked and stops the request.
        auto bound = [&](QLineEdit* edit) -> std::optional<Typed_Number> {
            if (edit->text().trimmed().isEmpty()) {
                missing = true;
                return std::nullopt;
            }
            const QString text = edit->text().trimmed();
            const auto v = Typed_From_Text(text.toStdString(), sep);
            const QString name = edit->accessibleName();
            if (!v) {
                refused = true;
                Refuse(edit, Unless_Full_Width(
                                 QStringLiteral("%1 が数として読めません: %2 や 1e-3 のような 0 "
                                                "以上の数を入れてください")
                                     .arg(name, Text(12.5L)),
                                 name, text));
                return std::nullopt;
            }
            // The sign of the exact text decides, so "-1e-6000" is refused although its value is
            // 0; "-0" is taken as 0.
            if (v->exact.numerator.front() == '-' && v->exact.numerator != "-0") {
                refused = true;
                Refuse(edit, QStringLiteral("%1 には 0 以上の数を入れてください").arg(name));
                return std::nullopt;
            }
            return v;
        };
        std::optional<Typed_Number> a, b;
        switch (region) {
        case Region::Upper:
        case Region::Lower:
            a = bound(X_Edit);
            break;
        case Region::Two_Sided:
            // For two-sided, whichever box was typed is sent as a.
            a = bound(Two_Sided_From_B ? B_Edit : A_Edit);
            break;
        case Region::Interval:
            a = bound(A_Edit);
            // b is read only when a was not refused, so only one refusal shows at a time.
            if (!refused)
                b = bound(B_Edit);
            break;
        }
        // The facts get the bound only when it is readable, so the density is asked at the typed
        // bound.
        Ask_Facts(df, refused || !a ? std::nullopt : a);
        if (refused)
            return;
        if (missing) {
            Clear_Outputs();
            Set_Status(Status, region == Region::Interval
                                   ? QStringLiteral("a と b を入れてください")
                                   : QStringLiteral("確率か限界値を入れてください"));
            return;
        }
        // The comparison is exact, so two bounds typed with more digits than Extended holds are
        // still ordered correctly.
        if (region == Region::Interval && Compare_Exact(a->exact, b->exact) > 0)
            return Refuse(B_Edit, QStringLiteral("b には a 以上の数を入れてください"));
        // P(X <= 0) = 0: both tails' probability is 0 and no bound of the
        // other tail has it.
        if (region == Region::Two_Sided && a->value == 0) {
            QLineEdit* typed = Two_Sided_From_B ? B_Edit : A_Edit;
            return Refuse(typed, QStringLiteral("%1 = 0 では両側確率が 0 になり、反対側の限界値が"
                                                "ありません: 0 より大きい数を入れてください")
                                     .arg(typed->accessibleName()));
        }
        r.a = *a;
        if (b)
            r.b = *b;
        r.typed_in_b = region == Region::Two_Sided && Two_Sided_From_B;
        // The typed two-sided bound goes on its own side of the picture until the other bound
        // arrives.
        if (region == Region::Two_Sided)
            (r.typed_in_b ? picture.b : picture.a) = a->value;
        else
            picture.a = a->value;
        if (region == Region::Interval)
            picture.b = b->value;
        Plot->Set_Picture(picture);
    }
    // The line keeps what it said until the answer comes, unless that takes
    // long enough to be seen.
    // A refusal, though, goes at once with its mark.
    if (was_refused)
        Set_Status(Status, QString());
    // Stored with its generation, so that Show_Result reads the request that its answer belongs
    // to.
    Last_Request = r;
    Calc.Submit(r);
    // Restarting the timer measures the busy delay from this newest request.
    Busy_Timer->start();
}

void Distribution_Window::Ask_Facts(const std::optional<Typed_Number>& df,
                                    const std::optional<Typed_Number>& bound)
{
    // Facts requests keep their own generation, so Show_Facts drops older answers just as
    // Show_Result does.
    ++Facts_Generation;
    Facts_Calc.Drop_All();
    // With no df, every facts box is cleared and nothing is submitted.
    if (!df) {
        for (QLineEdit* e : {Mean_Edit, Variance_Edit, Deviation_Edit, Mode_Edit, Median_Edit,
                             Skewness_Edit, Kurtosis_Edit, Density_Edit})
            e->clear();
        return;
    }
    Calc_Request r;
    r.generation = Facts_Generation;
    r.kind = Calc_Request::Kind::Facts;
    r.df = *df;
    r.digits = Digits_Box->value();
    // Without a bound, Facts skips the density.
    r.has_bound = bound.has_value();
    if (bound)
        r.a = *bound;
    Facts_Calc.Submit(r);
}

void Distribution_Window::Show_Facts(const Calc_Result& res)
{
    // An answer to an older facts request is dropped.
    if (res.generation != Facts_Generation)
        return;
    const Distribution_Facts& f = res.facts;
    const auto put = [](QLineEdit* edit, const std::optional<Label>& l) {
        edit->setText(l ? Shown(*l) : QString());
        // Cursor at 0, so long labels show their first digits.
        edit->setCursorPosition(0);
    };
    put(Mean_Edit, f.mean);
    put(Variance_Edit, f.variance);
    put(Deviation_Edit, f.deviation);
    put(Mode_Edit, f.mode);
    put(Median_Edit, f.median);
    put(Skewness_Edit, f.skewness);
    put(Kurtosis_Edit, f.kurtosis);
    put(Density_Edit, f.density);
    // When the density was not asked, its empty box shows the three-digit ln f estimate as a
    // placeholder.
    Density_Edit->setPlaceholderText(
        f.log_density_estimate
            ? QStringLiteral("小さすぎて表示しません (ln f ≈ %1)")
                  .arg(QString::fromStdString(Format_Label(
                      Label_Of_Extended(*f.log_density_estimate, 3), Locale_Decimal_Separator())))
            : QString());
    // The facts' error, if any, is shown as the density box's tool tip; an empty text removes it.
    Density_Edit->setToolTip(f.error);
}

void Distribution_Window::Show_Result(const Calc_Result& res)
{
    if (res.generation != Generation)
        return;
    // The result carries only its generation, so the request is taken from Last_Request, which the
    // generation check above matches.
    const Calc_Request& r = Last_Request;
    const int digits = r.digits;
    const bool two = r.region == Region::Two_Sided;
    Density_Picture picture{r.df.value, r.region, None, None};
    const auto shown = [](const std::optional<Label>& l) { return l ? Shown(*l) : QString(); };
    // The probability as the box shows it: P, ln P, or exp(ln P) where it
    // lies below the range.
    QString p_text;
    // A log label is shown as it is when ln P was asked; otherwise as exp(...), doubled for
    // two-sided.
    if (res.p_label)
        p_text = !res.p_is_log  ? Shown(*res.p_label)
                 : r.log_result ? Shown(*res.p_label)
                                : Exp_Text(*res.p_label, two);
    if (r.from_probability) {
        if (two) {
            A_Edit->setText(shown(res.a_label));
            B_Edit->setText(shown(res.b_label));
        } else {
            X_Edit->setText(shown(res.a_label));
            // The density at the bound shown.
            if (res.a_label)
                Ask_Facts(r.df, Typed_From_Text(Format_Label(*res.a_label, "."), "."));
        }
        picture.a = res.a;
        picture.b = res.b;
    } else {
        P_Edit->setText(p_text);
        if (two) {
            (r.typed_in_b ? A_Edit : B_Edit)
                ->setText(shown(r.typed_in_b ? res.a_label : res.b_label));
            picture.a = res.a;
            picture.b = res.b;
            // If a bound did not come back, the typed value is put on its side, so the picture
            // still marks it.
            if (!std::isfinite(res.a) || !std::isfinite(res.b))
                (r.typed_in_b ? picture.b : picture.a) = r.a.value;
        } else {
            picture.a = r.a.value;
            picture.b = r.region == Region::Interval ? r.b.value : None;
        }
    }
    Plot->Set_Picture(picture);
    // 両側 from p: the one bound that exists, and why the other box is empty.
    if (r.from_probability && two && !res.error.isEmpty() && res.b_label) {
        Set_Status(Status, QStringLiteral("P(X > %1) = %2 です。a は 0 に近すぎて表示できません: "
                                          "a も見るには確率を大きくしてください")
                               .arg(Shown(*res.b_label),
                                    Shown(Exact_Label(Exact_Half(r.p.exact), digits))));
        return;
    }
    // 両側 from a bound whose tail lies below the range: P from its
    // logarithm, and no bound of the other tail.
    if (!r.from_probability && two && res.p_label && !res.error.isEmpty()) {
        Set_Status(Status,
                   QStringLiteral("両側確率 = %1 (%2 より小さいので対数で示します)。反対側の"
                                  "限界値は範囲外です: %3 を %4 に近づけてください")
                       .arg(p_text, Text(LDBL_MIN),
                            r.typed_in_b ? QStringLiteral("b") : QStringLiteral("a"),
                            Shown(Exact_Label(r.df.exact, digits))));
        return;
    }
    if (!res.error.isEmpty()) {
        Set_Status(Status, Fault_Message(r, res));
        return;
    }
    // The probability on the status line as in its box, and a note where
    // it is shown from its logarithm only because it is below the range.
    QString p;
    // From the probability, the status repeats the typed p rounded from its exact value, not a
    // computed one.
    if (r.from_probability)
        p = Shown(r.p, digits);
    else
        p = p_text;
    const bool ln = r.from_probability ? r.log_p : r.log_result;
    const QString lhs = ln ? QStringLiteral("ln P") : QStringLiteral("P");
    // The note appears only when the logarithm was forced by the range, not asked for.
    const QString note =
        !r.from_probability && res.p_is_log && !r.log_result
            ? QStringLiteral(" (%1 より小さいので対数で示します)").arg(Text(LDBL_MIN))
            : QString();
    // Typed boxes show the exact typed value to the digits; boxes that were answered show the
    // computed labels.
    const auto bound_text = [&](bool b_box) {
        if (r.from_probability)
            return shown(b_box ? res.b_label : res.a_label);
        if (!two)
            return Shown(b_box ? r.b : r.a, digits);
        if (b_box == r.typed_in_b)
            return Shown(r.a, digits);
        return shown(b_box ? res.b_label : res.a_label);
    };
    switch (r.region) {
    case Region::Upper:
        Set_Status(Status,
                   QStringLiteral("%1(X > %2) = %3%4").arg(lhs, bound_text(false), p, note));
        break;
    case Region::Lower:
        Set_Status(Status,
                   QStringLiteral("%1(X ≤ %2) = %3%4").arg(lhs, bound_text(false), p, note));
        break;
    case Region::Two_Sided: {
        // The smaller of a and b belongs to the lower tail; a typed b of 1 with df 10 has a larger
        // a, so the b box goes first.
        const bool a_lower = res.a <= res.b;
        Set_Status(Status, QStringLiteral("P(X ≤ %1) + P(X > %2) = %3")
                               .arg(bound_text(!a_lower), bound_text(a_lower), p));
        break;
    }
    case Region::Interval:
        Set_Status(Status, QStringLiteral("%1(%2 < X ≤ %3) = %4%5")
                               .arg(lhs, bound_text(false), bound_text(true), p, note));
        break;
    }
}

void Distribution_Window::Copy_Picture()
{
    if (!Plot->Picture()) {
        Set_Status(Status, QStringLiteral("コピーするグラフがありません: 自由度を入れてください"));
        return;
    }
    const qreal ratio = Plot->devicePixelRatioF();
    // The image is sized in device pixels with the same ratio, so the copy is as sharp as the
    // screen.
    QImage image(Plot->size() * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    {
        // The painter's scope ends before the clipboard takes the image, so the painting is
        // finished by then.
        QPainter painter(&image);
        Paint_Density(painter, QRectF(QPointF(0, 0), QSizeF(Plot->size())), *Plot->Picture(),
                      Plot->font());
    }
    QGuiApplication::clipboard()->setImage(image);
    Set_Status(Status, QStringLiteral("グラフをクリップボードにコピーしました"));
}

QString Distribution_Window::Save_Picture(const QString& path)
{
    if (!Plot->Picture())
        return QStringLiteral("保存するグラフがありません: 自由度を入れてください");
    // An empty text from Write_Plot_File means success and is passed on as it is.
    const QString why = Write_Plot_File(*Plot->Picture(), path);
    return why.isEmpty() ? why : QStringLiteral("%1 に保存できませんでした (%2)").arg(path, why);
}
