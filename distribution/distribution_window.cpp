#include "distribution_window.h"

#include <cfloat>
#include <cmath>
#include <limits>
#include <string>

#include <QClipboard>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "app.h"
#include "convert.h"
#include "input_mark.h"
#include "plot_file.h"
#include "save_dialog.h"
#include "table_panel.h"
#include "test_panel.h"

namespace {

constexpr Extended None = std::numeric_limits<Extended>::quiet_NaN();

QString Text(Extended v) { return QString::fromStdString(Format_General(v, Decimal_Separator())); }

QLineEdit* Make_Edit(QWidget* parent, const char* name, const QString& accessible)
{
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
        if (c == u'e' || c == u'E')
            break;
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
    const QString hint = Full_Width_Hint(text);
    return hint.isEmpty() ? why : QStringLiteral("%1が読めません: %2").arg(what, hint);
}

// What a failed calculation means for the user, and what to type instead.
QString Fault_Message(const Calc_Request& r, const Calc_Result& res)
{
    const QString typed = r.from_probability        ? QStringLiteral("確率")
                          : r.region == Region::Interval ? QStringLiteral("a と b")
                          : r.region == Region::Two_Sided
                              ? (r.typed_in_b ? QStringLiteral("b") : QStringLiteral("a"))
                              : QStringLiteral("x");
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
        return text + (r.region == Region::Upper && *res.fault == Fault::Underflow
                           ? QStringLiteral(": 確率をもっと小さくしてください")
                           : QStringLiteral(": 確率をもっと大きくしてください"));
    case Fault::Undecided:
        return text + QStringLiteral(": 別の値を入れてください");
    case Fault::Overflow:
        return QStringLiteral("値が大きすぎて計算できません: %1 を変えてください").arg(typed);
    case Fault::Zero_Divide:
    case Fault::Invalid_Op:
    case Fault::Invalid_Value:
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
    for (QPushButton* b : {Copy_Picture_Button, Save_Picture_Button})
        b->setAutoDefault(true);

    Form = new QFormLayout;
    auto row = [this, page](const QString& caption, QWidget* field) {
        auto* label = new QLabel(caption, page);
        label->setBuddy(field);
        Form->addRow(label, field);
    };
    row(QStringLiteral("自由度(&D):"), DF_Edit);
    row(QStringLiteral("範囲(&R):"), Region_Box);
    row(QStringLiteral("&x:"), X_Edit);
    row(QStringLiteral("&a:"), A_Edit);
    row(QStringLiteral("&b:"), B_Edit);
    row(QStringLiteral("確率(&P):"), P_Edit);

    auto* left = new QVBoxLayout;
    left->addLayout(Form);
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

    setTabOrder(DF_Edit, Region_Box);
    setTabOrder(Region_Box, X_Edit);
    setTabOrder(X_Edit, A_Edit);
    setTabOrder(A_Edit, B_Edit);
    setTabOrder(B_Edit, P_Edit);
    setTabOrder(P_Edit, Copy_Picture_Button);
    setTabOrder(Copy_Picture_Button, Save_Picture_Button);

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
    connect(Region_Box, &QComboBox::currentIndexChanged, this, [this] { Region_Changed(); });
    connect(&Calc, &Calculator::Finished, this, [this](const Calc_Result& r) { Show_Result(r); });
    connect(Copy_Picture_Button, &QPushButton::clicked, this, [this] { Copy_Picture(); });
    connect(Save_Picture_Button, &QPushButton::clicked, this, [this] {
        if (!Plot->Picture())
            return Set_Status(Status, QStringLiteral("保存するグラフがありません: 自由度を入れてください"));
        const QString path = Ask_Save_Path(this, QStringLiteral("グラフを保存"),
                                           QStringLiteral("chisquare.png"),
                                           {{QStringLiteral("PNG 画像 (*.png)"), QStringLiteral("png")},
                                            {QStringLiteral("SVG 画像 (*.svg)"), QStringLiteral("svg")}});
        if (path.isEmpty())
            return;
        const QString why = Save_Picture(path);
        Set_Status(Status, why.isEmpty() ? QStringLiteral("%1 に保存しました").arg(path) : why);
    });
    // Enter goes on to the next box, as Tab does, among the boxes shown.
    for (QWidget* w : std::initializer_list<QWidget*>{DF_Edit, Region_Box, X_Edit, A_Edit, B_Edit,
                                                      P_Edit})
        Move_On_Enter(w);

    Busy_Timer = new QTimer(this);
    Busy_Timer->setSingleShot(true);
    Busy_Timer->setInterval(150);
    connect(Busy_Timer, &QTimer::timeout, this, [this] {
        if (Calc.Busy())
            Set_Status(Status, QStringLiteral("計算中..."));
    });

    Region_Changed();
    DF_Edit->setFocus();
    // Room for the picture and the whole width of the default table (its
    // size hint, in the font's units); as high as the table's rows allow.
    const int em = fontMetrics().height();
    resize(QSize(64 * em, 38 * em).expandedTo(sizeHint()));
}

bool Distribution_Window::Is_Marked(const QLineEdit* edit)
{
    return edit->property("refused").toBool();
}

bool Distribution_Window::Calculating() const { return Calc.Busy(); }

Region Distribution_Window::Current_Region() const
{
    return static_cast<Region>(std::clamp(Region_Box->currentIndex(), 0, 3));
}

void Distribution_Window::Region_Changed()
{
    const Region region = Current_Region();
    const bool one_bound = region == Region::Upper || region == Region::Lower;
    Form->setRowVisible(X_Edit, one_bound);
    Form->setRowVisible(A_Edit, !one_bound);
    Form->setRowVisible(B_Edit, !one_bound);
    // An interval's probability is only ever computed: the typed one is
    // kept to come back with the next region.
    P_Edit->setReadOnly(region == Region::Interval);
    P_Edit->setPlaceholderText(region == Region::Interval ? QStringLiteral("a と b から計算します")
                                                          : QString());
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
    Mark_Input(edit, true, why);
    Set_Status(Status, why);
    Clear_Outputs();
}

void Distribution_Window::Clear_Outputs()
{
    // The boxes that show answers; what the user typed stays.
    if (From == Source::Probability) {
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
    Calc.Drop_All();
    bool was_refused = false;
    for (QLineEdit* edit : {DF_Edit, X_Edit, A_Edit, B_Edit, P_Edit}) {
        was_refused = was_refused || Is_Marked(edit);
        Mark_Input(edit, false, {});
    }
    const std::string sep = Decimal_Separator();
    const Region region = Current_Region();

    const QString df_text = DF_Edit->text().trimmed();
    if (df_text.isEmpty()) {
        Plot->Set_Picture(std::nullopt);
        Clear_Outputs();
        Set_Status(Status, QStringLiteral("自由度を入れてください"));
        return;
    }
    // Spaces around the number are taken, as in the other boxes.
    const auto df = Str_To_Int(df_text.toStdString());
    if (!df || *df < 1) {
        Plot->Set_Picture(std::nullopt);
        Refuse(DF_Edit, Unless_Full_Width(
                            QStringLiteral("自由度には 1 から 2147483647 までの整数を入れてください"),
                            QStringLiteral("自由度"), df_text));
        return;
    }

    Calc_Request r;
    r.generation = Generation;
    r.df = *df;
    r.region = region;
    r.from_probability = From == Source::Probability;
    Density_Picture picture{*df, region, None, None};
    Plot->Set_Picture(picture);

    if (From == Source::Probability) {
        const QString p_text = P_Edit->text().trimmed();
        if (p_text.isEmpty()) {
            Clear_Outputs();
            Set_Status(Status, QStringLiteral("確率か限界値を入れてください"));
            return;
        }
        const auto p = Str_To_Real(p_text.toStdString(), sep);
        // Both tails of 両側 must hold p / 2 within the extended range.
        const Extended smallest = region == Region::Two_Sided ? 2 * LDBL_MIN : Extended(LDBL_MIN);
        const QString digits = Significant_Digits(p_text);
        if (!p)
            return Refuse(P_Edit, Unless_Full_Width(
                                      QStringLiteral("確率が数として読めません: %1 のように、0 より"
                                                     "大きく 1 より小さい数を入れてください")
                                          .arg(Text(0.05L)),
                                      QStringLiteral("確率"), p_text));
        if (*p < 0 || (*p == 0 && digits.isEmpty()))
            return Refuse(P_Edit, QStringLiteral("確率には 0 より大きく 1 より小さい数を入れて"
                                                 "ください (小さい方は %1 まで計算できます)")
                                      .arg(Text(smallest)));
        if (*p < smallest)
            return Refuse(P_Edit, QStringLiteral("確率 %1 は小さすぎて計算できません: %2 以上で 1 "
                                                 "より小さい数を入れてください")
                                      .arg(p_text, Text(smallest)));
        if (*p == 1 && digits != QLatin1String("1"))
            return Refuse(P_Edit, QStringLiteral("確率 %1 は 1 と読まれます (1 に近すぎます): もっと"
                                                 "小さい、1 より小さい数を入れてください")
                                      .arg(p_text));
        if (!(*p < 1))
            return Refuse(P_Edit,
                          QStringLiteral("確率には 1 より小さい数を入れてください (0 より大きく "
                                         "1 より小さい数です)"));
        r.p = *p;
    } else {
        bool missing = false, refused = false;
        auto bound = [&](QLineEdit* edit) -> std::optional<Extended> {
            if (edit->text().trimmed().isEmpty()) {
                missing = true;
                return std::nullopt;
            }
            const QString text = edit->text().trimmed();
            const auto v = Str_To_Real(text.toStdString(), sep);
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
            if (!(*v >= 0)) {
                refused = true;
                Refuse(edit, QStringLiteral("%1 には 0 以上の数を入れてください").arg(name));
                return std::nullopt;
            }
            return v;
        };
        std::optional<Extended> a, b;
        switch (region) {
        case Region::Upper:
        case Region::Lower:
            a = bound(X_Edit);
            break;
        case Region::Two_Sided:
            a = bound(Two_Sided_From_B ? B_Edit : A_Edit);
            break;
        case Region::Interval:
            a = bound(A_Edit);
            if (!refused)
                b = bound(B_Edit);
            break;
        }
        if (refused)
            return;
        if (missing) {
            Clear_Outputs();
            Set_Status(Status, region == Region::Interval
                                ? QStringLiteral("a と b を入れてください")
                                : QStringLiteral("確率か限界値を入れてください"));
            return;
        }
        if (region == Region::Interval && *a > *b)
            return Refuse(B_Edit, QStringLiteral("b には a 以上の数を入れてください"));
        // P(X <= 0) = 0: both tails' probability is 0 and no bound of the
        // other tail has it.
        if (region == Region::Two_Sided && *a == 0) {
            QLineEdit* typed = Two_Sided_From_B ? B_Edit : A_Edit;
            return Refuse(typed, QStringLiteral("%1 = 0 では両側確率が 0 になり、反対側の限界値が"
                                                "ありません: 0 より大きい数を入れてください")
                                     .arg(typed->accessibleName()));
        }
        r.a = *a;
        r.b = b.value_or(0);
        r.typed_in_b = region == Region::Two_Sided && Two_Sided_From_B;
        if (region == Region::Two_Sided)
            (r.typed_in_b ? picture.b : picture.a) = *a;
        else
            picture.a = *a;
        if (region == Region::Interval)
            picture.b = *b;
        Plot->Set_Picture(picture);
    }
    // The line keeps what it said until the answer comes, unless that takes
    // long enough to be seen.
    // A refusal, though, goes at once with its mark.
    if (was_refused)
        Set_Status(Status, QString());
    Last_Request = r;
    Calc.Submit(r);
    Busy_Timer->start();
}

void Distribution_Window::Show_Result(const Calc_Result& res)
{
    if (res.generation != Generation)
        return;
    const Calc_Request& r = Last_Request;
    Density_Picture picture{r.df, r.region, None, None};
    const auto shown = [](Extended v) { return std::isfinite(v) ? Text(v) : QString(); };
    if (r.from_probability) {
        if (r.region == Region::Two_Sided) {
            A_Edit->setText(shown(res.a));
            B_Edit->setText(shown(res.b));
        } else {
            X_Edit->setText(shown(res.a));
        }
        picture.a = res.a;
        picture.b = res.b;
    } else {
        P_Edit->setText(shown(res.p));
        if (r.region == Region::Two_Sided) {
            (r.typed_in_b ? A_Edit : B_Edit)->setText(shown(r.typed_in_b ? res.a : res.b));
            picture.a = res.a;
            picture.b = res.b;
            if (!std::isfinite(res.a) || !std::isfinite(res.b))
                (r.typed_in_b ? picture.b : picture.a) = r.a;
        } else {
            picture.a = r.a;
            picture.b = r.region == Region::Interval ? r.b : None;
        }
    }
    Plot->Set_Picture(picture);
    // 両側 from p: the one bound that exists, and why the other box is empty.
    if (r.from_probability && r.region == Region::Two_Sided && !res.error.isEmpty() &&
        std::isfinite(res.b)) {
        Set_Status(Status, QStringLiteral("P(X > %1) = %2 です。a は 0 に近すぎて表示できません: "
                                          "a も見るには確率を大きくしてください")
                               .arg(Text(res.b), Text(r.p / 2)));
        return;
    }
    if (!res.error.isEmpty()) {
        Set_Status(Status, Fault_Message(r, res));
        return;
    }
    const QString p = r.from_probability ? Text(r.p) : Text(res.p);
    switch (r.region) {
    case Region::Upper:
        Set_Status(Status, QStringLiteral("P(X > %1) = %2").arg(Text(picture.a), p));
        break;
    case Region::Lower:
        Set_Status(Status, QStringLiteral("P(X ≤ %1) = %2").arg(Text(picture.a), p));
        break;
    case Region::Two_Sided:
        Set_Status(Status, QStringLiteral("P(X ≤ %1) + P(X > %2) = %3")
                            .arg(Text(std::min(picture.a, picture.b)),
                                 Text(std::max(picture.a, picture.b)), p));
        break;
    case Region::Interval:
        Set_Status(
            Status, QStringLiteral("P(%1 < X ≤ %2) = %3").arg(Text(picture.a), Text(picture.b), p));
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
    QImage image(Plot->size() * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    {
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
    const QString why = Write_Plot_File(*Plot->Picture(), path);
    return why.isEmpty() ? why : QStringLiteral("%1 に保存できませんでした (%2)").arg(path, why);
}
