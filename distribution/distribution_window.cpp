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
#include "table_panel.h"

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
    Status->setWordWrap(true);
    Status->setTextInteractionFlags(Qt::TextSelectableByMouse);
    Plot = new Density_Plot(page);
    Copy_Picture_Button = new QPushButton(QStringLiteral("グラフをコピー"), page);
    Save_Picture_Button = new QPushButton(QStringLiteral("グラフを保存..."), page);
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
        QString filter;
        QString path = QFileDialog::getSaveFileName(
            this, QStringLiteral("グラフを保存"), QStringLiteral("chisquare.png"),
            QStringLiteral("PNG 画像 (*.png);;SVG 画像 (*.svg)"), &filter);
        if (path.isEmpty())
            return;
        if (QFileInfo(path).suffix().isEmpty())
            path += filter.startsWith(QLatin1String("SVG")) ? QStringLiteral(".svg")
                                                            : QStringLiteral(".png");
        const QString why = Save_Picture(path);
        Status->setText(why.isEmpty() ? QStringLiteral("%1 に保存しました").arg(path) : why);
    });
    // Enter goes on to the next box, as Tab does, among the boxes shown.
    for (QLineEdit* edit : {DF_Edit, X_Edit, A_Edit, B_Edit, P_Edit})
        connect(edit, &QLineEdit::returnPressed, this, [this] { focusNextChild(); });

    Busy_Timer = new QTimer(this);
    Busy_Timer->setSingleShot(true);
    Busy_Timer->setInterval(150);
    connect(Busy_Timer, &QTimer::timeout, this, [this] {
        if (Calc.Busy())
            Status->setText(QStringLiteral("計算中..."));
    });

    Region_Changed();
    DF_Edit->setFocus();
    // Room for the picture and a good part of the table, in the font's units.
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
    // An interval's probability is only ever computed.
    P_Edit->setReadOnly(region == Region::Interval);
    if (region == Region::Interval)
        From = Source::Bound;
    Recalculate();
}

void Distribution_Window::Refuse(QLineEdit* edit, const QString& why)
{
    Mark_Input(edit, true, why);
    Status->setText(why);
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

    if (DF_Edit->text().trimmed().isEmpty()) {
        Plot->Set_Picture(std::nullopt);
        Clear_Outputs();
        Status->setText(QStringLiteral("自由度を入れてください"));
        return;
    }
    const auto df = Str_To_Int(DF_Edit->text().toStdString());
    if (!df || *df < 1) {
        Plot->Set_Picture(std::nullopt);
        Refuse(DF_Edit, QStringLiteral("自由度は 1 から 2147483647 までの整数です"));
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
        if (P_Edit->text().trimmed().isEmpty()) {
            Clear_Outputs();
            Status->setText(QStringLiteral("確率か限界値を入れてください"));
            return;
        }
        const auto p = Str_To_Real(P_Edit->text().toStdString(), sep);
        // Both tails of 両側 must hold p / 2 within the extended range.
        const Extended smallest = region == Region::Two_Sided ? 2 * LDBL_MIN : Extended(LDBL_MIN);
        if (!p)
            return Refuse(P_Edit, QStringLiteral("確率が数として読めません"));
        if (!(*p >= smallest))
            return Refuse(P_Edit,
                          QStringLiteral("確率が範囲より小さすぎます: %1 以上で 1 より小さい数です")
                              .arg(Text(smallest)));
        if (!(*p < 1))
            return Refuse(P_Edit, QStringLiteral("確率が範囲より大きすぎます: 1 より小さい数です"));
        r.p = *p;
    } else {
        bool missing = false, refused = false;
        auto bound = [&](QLineEdit* edit) -> std::optional<Extended> {
            if (edit->text().trimmed().isEmpty()) {
                missing = true;
                return std::nullopt;
            }
            const auto v = Str_To_Real(edit->text().toStdString(), sep);
            if (!v || !(*v >= 0)) {
                refused = true;
                Refuse(edit,
                       QString::fromUtf8(!v ? "%1 が数として読めません" : "%1 は 0 以上の数です")
                           .arg(edit->accessibleName()));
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
            Status->setText(region == Region::Interval
                                ? QStringLiteral("a と b を入れてください")
                                : QStringLiteral("確率か限界値を入れてください"));
            return;
        }
        if (region == Region::Interval && *a > *b)
            return Refuse(B_Edit, QStringLiteral("b は a 以上の数です"));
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
        Status->clear();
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
    if (!res.error.isEmpty()) {
        Status->setText(res.error);
        return;
    }
    const QString p = r.from_probability ? Text(r.p) : Text(res.p);
    switch (r.region) {
    case Region::Upper:
        Status->setText(QStringLiteral("P(X > %1) = %2").arg(Text(picture.a), p));
        break;
    case Region::Lower:
        Status->setText(QStringLiteral("P(X ≤ %1) = %2").arg(Text(picture.a), p));
        break;
    case Region::Two_Sided:
        Status->setText(QStringLiteral("P(X ≤ %1) + P(X > %2) = %3")
                            .arg(Text(std::min(picture.a, picture.b)),
                                 Text(std::max(picture.a, picture.b)), p));
        break;
    case Region::Interval:
        Status->setText(
            QStringLiteral("P(%1 < X ≤ %2) = %3").arg(Text(picture.a), Text(picture.b), p));
        break;
    }
}

void Distribution_Window::Copy_Picture()
{
    if (!Plot->Picture()) {
        Status->setText(QStringLiteral("コピーするグラフがありません"));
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
    Status->setText(QStringLiteral("グラフをクリップボードにコピーしました"));
}

QString Distribution_Window::Save_Picture(const QString& path)
{
    if (!Plot->Picture())
        return QStringLiteral("保存するグラフがありません");
    return Write_Plot_File(*Plot->Picture(), path);
}
