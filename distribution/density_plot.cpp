#include "density_plot.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QPolygonF>
#include <QString>

#include "convert.h"
#include "decimal_separator.h"
#include "label.h"
#include "log_gamma.h"

namespace {

const QColor Curve_Colour(0x1f, 0x3a, 0x68);
const QColor Bound_Colour(0xb0, 0x20, 0x20);
const QColor Grid_Colour(0xe4, 0xe4, 0xe4);
const QColor Axis_Colour(0x30, 0x30, 0x30);

bool Has(Extended v) { return std::isfinite(v) && v >= 0; }

QString Number_Text(Extended v)
{
    return QString::fromStdString(
        Format_Label(Label_Of_Extended(v, Default_Digits), Locale_Decimal_Separator()));
}

// ln f(x) for x > 0. f(x) = (x/2)^n e^(-x/2) / (2 Gamma(n + 1)) with
// n = df/2 - 1. For n >= 16 Loader's saddle-point form, in which the large
// terms of n ln x cancel in the formula:
//   -sigma(n) - d - ln(2 pi n)/2 - ln 2,  d = -n (ln(1 + r) - r), r = (x - 2n)/(2n),
// sigma(n) Stirling's correction; below, the terms directly with ln Gamma(df/2).
Extended Log_Density(Extended x, Extended df)
{
    const Extended n = df / 2 - 1;
    if (n < 16)
        return n * std::log(x / 2) - x / 2 - std::log(2.0L) - special::Log_Gamma(df / 2).value;
    const Extended two_n = 2 * n;
    const Extended r = (x - two_n) / two_n;
    // Far below the mode r nears -1; there d is large and its direct form
    // loses nothing that matters.
    const Extended d = r > -0.5L ? -n * special::Log1p_Minus(r).value
                                 : n * (std::log(two_n) - std::log(x)) + x / 2 - n;
    return -special::Stirling_Correction(n).value - d - 0.5L * std::log(special::Two_Pi * n) -
           std::log(2.0L);
}

// A step of 1, 2 or 5 times a power of ten that cuts span into about count
// pieces.
double Nice_Step(double span, double count)
{
    const double raw = span / std::max(count, 1.0);
    const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
    const double r = raw / magnitude;
    const double m = r <= 1 ? 1 : r <= 2 ? 2 : r <= 5 ? 5 : 10;
    return m * magnitude;
}

std::vector<double> Ticks(double lo, double hi, double count)
{
    std::vector<double> out;
    if (!(hi > lo))
        return out;
    const double step = Nice_Step(hi - lo, count);
    for (double i = std::ceil(lo / step - 1e-9); i * step <= hi * (1 + 1e-12); i += 1)
        out.push_back(i * step);
    return out;
}

struct X_Range {
    double lo;
    double hi;
};

// The body of the density lies within a few standard deviations sqrt(2 df)
// of its mean df, a little further on the right where it is skewed. The
// range grows to take in a bound outside that, but only so far that the
// body stays visible; a bound beyond is marked at the edge.
X_Range Choose_Range(const Density_Picture& picture)
{
    const double k = double(picture.df);
    const double sd = std::sqrt(2 * k);
    double lo = std::max(0.0, k - 5 * sd);
    double hi = k + 5.5 * sd;
    const double lo_reach = std::max(0.0, k - 12 * sd);
    const double hi_reach = k + 14 * sd;
    for (const Extended bound : {picture.a, picture.b}) {
        if (!Has(bound))
            continue;
        const double v = double(bound);
        const double margin = 0.05 * (hi - lo);
        if (v < lo)
            lo = std::max(lo_reach, v - margin);
        if (v > hi)
            hi = std::min(hi_reach, v + margin);
    }
    // A range that almost reaches 0 starts there.
    if (lo < 0.1 * (hi - lo))
        lo = 0;
    return {lo, hi};
}

// The highest density to show: the mode's; for df 1, whose density has a
// pole at 0, the density a little way from 0, so that the curve is clipped
// there and the rest keeps its height.
double Choose_Top(const Density_Picture& picture, const X_Range& r)
{
    const double from = picture.df < 2 ? r.lo + 0.03 * (r.hi - r.lo) : r.lo;
    double top = 0;
    const double mode = std::max(0.0, double(picture.df - 2));
    if (mode >= from && mode <= r.hi)
        top = Chi2_Density(mode, picture.df);
    for (int i = 0; i <= 400; ++i)
        top = std::max(top, Chi2_Density(from + (r.hi - from) * i / 400, picture.df));
    return top > 0 ? top * 1.08 : 1;
}

double Widest(const QFontMetricsF& fm, const std::vector<double>& values)
{
    double w = 0;
    for (const double v : values)
        w = std::max(w, fm.horizontalAdvance(Number_Text(v)));
    return w;
}

// The curve's points from x0 to x1, a few per pixel.
QPolygonF Curve(const Plot_Frame& f, Extended df, double x0, double x1)
{
    QPolygonF points;
    const int n = std::max(2, int(std::ceil((f.Pixel_X(x1) - f.Pixel_X(x0)) * 2)));
    for (int i = 0; i <= n; ++i) {
        double x = x0 + (x1 - x0) * i / n;
        // The pole of df < 2 at 0 would be an infinite point.
        if (df < 2 && x <= 0)
            x = (x1 - x0) * 1e-6;
        const double y = std::min(Chi2_Density(x, df), f.y_hi * 4);
        points << QPointF(f.Pixel_X(x), f.Pixel_Y(y));
    }
    return points;
}

void Shade(QPainter& p, const Plot_Frame& f, Extended df, double x0, double x1)
{
    x0 = std::clamp(x0, f.x_lo, f.x_hi);
    x1 = std::clamp(x1, f.x_lo, f.x_hi);
    if (!(x1 > x0))
        return;
    QPolygonF shape = Curve(f, df, x0, x1);
    shape << QPointF(f.Pixel_X(x1), f.area.bottom()) << QPointF(f.Pixel_X(x0), f.area.bottom());
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromRgb(Shade_Rgb));
    p.drawPolygon(shape);
}

}  // namespace

Extended Chi2_Log_Density(Extended x, Extended df) { return Log_Density(x, df); }

bool Picture_Can_Show(Extended df)
{
    const double k = double(df);
    const double sd = std::sqrt(2 * k);
    return k > 0 && std::isfinite(k + 14 * sd) && 10.5 * sd >= k * 0x1p-46;
}

double Chi2_Density(double x, Extended df)
{
    if (!(x > 0))
        return df == 2 ? 0.5 : df < 2 ? INFINITY : 0;
    return double(std::exp(Log_Density(x, df)));
}

Plot_Frame Plot_Layout(const QRectF& bounds, const Density_Picture& picture, const QFont& font)
{
    const QFontMetricsF fm(font);
    const double em = fm.height();
    const X_Range r = Choose_Range(picture);
    Plot_Frame f;
    f.x_lo = r.lo;
    f.x_hi = r.hi;
    f.y_hi = Choose_Top(picture, r);
    const double height = bounds.height() - 4.2 * em;
    const double left = Widest(fm, Ticks(0, f.y_hi, height / (2.5 * em))) + 1.2 * em;
    f.area = QRectF(bounds.left() + left, bounds.top() + 2.2 * em,
                    std::max(1.0, bounds.width() - left - 2.2 * em), std::max(1.0, height));
    return f;
}

void Paint_Density(QPainter& p, const QRectF& bounds, const Density_Picture& picture,
                   const QFont& font)
{
    p.save();
    p.fillRect(bounds, Qt::white);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setFont(font);
    const QFontMetricsF fm(font);
    const double em = fm.height();
    const double line = std::max(1.0, em / 12);
    const Plot_Frame f = Plot_Layout(bounds, picture, font);

    const std::vector<double> y_ticks = Ticks(0, f.y_hi, f.area.height() / (2.5 * em));
    const double x_label = Widest(fm, {f.x_lo, f.x_hi, (f.x_lo + f.x_hi) / 2}) + 2 * em;
    const std::vector<double> x_ticks = Ticks(f.x_lo, f.x_hi, f.area.width() / x_label);

    // Grid, then the region, then the curve over them.
    p.setPen(QPen(Grid_Colour, line));
    for (const double y : y_ticks)
        p.drawLine(QPointF(f.area.left(), f.Pixel_Y(y)), QPointF(f.area.right(), f.Pixel_Y(y)));

    p.save();
    p.setClipRect(f.area);
    const bool a = Has(picture.a), b = Has(picture.b);
    switch (picture.region) {
    case Region::Upper:
        if (a)
            Shade(p, f, picture.df, double(picture.a), f.x_hi);
        break;
    case Region::Lower:
        if (a)
            Shade(p, f, picture.df, f.x_lo, double(picture.a));
        break;
    case Region::Two_Sided:
        // Each tail that has its bound (the lower one may be too small to
        // hold).
        if (a && b) {
            Shade(p, f, picture.df, f.x_lo, double(std::min(picture.a, picture.b)));
            Shade(p, f, picture.df, double(std::max(picture.a, picture.b)), f.x_hi);
        } else if (b) {
            Shade(p, f, picture.df, double(picture.b), f.x_hi);
        }
        break;
    case Region::Interval:
        if (a && b)
            Shade(p, f, picture.df, double(picture.a), double(picture.b));
        break;
    }
    p.setPen(QPen(Curve_Colour, 2 * line, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPolyline(Curve(f, picture.df, f.x_lo, f.x_hi));
    p.restore();

    // Axes with numbered ticks.
    p.setPen(QPen(Axis_Colour, line));
    p.drawLine(f.area.bottomLeft(), f.area.bottomRight());
    p.drawLine(f.area.bottomLeft(), f.area.topLeft());
    const double tick = 0.35 * em;
    for (const double x : x_ticks) {
        const double px = f.Pixel_X(x);
        p.drawLine(QPointF(px, f.area.bottom()), QPointF(px, f.area.bottom() + tick));
        const QString text = Number_Text(x);
        const double w = fm.horizontalAdvance(text);
        p.drawText(QRectF(px - w / 2 - em, f.area.bottom() + tick, w + 2 * em, em), Qt::AlignCenter,
                   text);
    }
    for (const double y : y_ticks) {
        const double py = f.Pixel_Y(y);
        p.drawLine(QPointF(f.area.left() - tick, py), QPointF(f.area.left(), py));
        p.drawText(QRectF(bounds.left(), py - em / 2, f.area.left() - tick - 0.3 * em, em),
                   Qt::AlignRight | Qt::AlignVCenter, Number_Text(y));
    }
    p.drawText(QRectF(f.area.right() + 0.4 * em, f.area.bottom() - em / 2, 2 * em, em),
               Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("x"));
    p.drawText(QRectF(bounds.left(), bounds.top() + 0.2 * em, f.area.left(), em),
               Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("f(x)"));
    p.drawText(QRectF(f.area.left(), f.area.top() + 0.3 * em, f.area.width() - 0.5 * em, em),
               Qt::AlignRight | Qt::AlignVCenter,
               QStringLiteral("自由度 %1").arg(Number_Text(picture.df)));

    // The bounds: a line at each, its value above the plot; one beyond the
    // range is named at the edge with an arrow.
    std::vector<QRectF> placed;
    std::vector<Extended> bounds_shown{picture.a};
    if (picture.region == Region::Two_Sided || picture.region == Region::Interval)
        bounds_shown.push_back(picture.b);
    for (const Extended bound : bounds_shown) {
        if (!Has(bound))
            continue;
        const double v = double(bound);
        // The bound's own 9-digit text, not its double's: 1E+4000 and
        // 1.57079633E-600 are beyond a double's range.
        QString text = Number_Text(bound);
        const double px = std::clamp(f.Pixel_X(v), f.area.left(), f.area.right());
        if (v > f.x_hi)
            text += QStringLiteral(" →");
        else if (v < f.x_lo)
            text = QStringLiteral("← ") + text;
        else {
            p.setPen(QPen(Bound_Colour, 1.5 * line, Qt::DashLine));
            p.drawLine(QPointF(px, f.area.bottom()), QPointF(px, f.area.top()));
        }
        const double w = fm.horizontalAdvance(text) + 0.4 * em;
        // Right of 「f(x)」, which ends where the plot area begins.
        double left = std::max(f.area.left(), std::min(px - w / 2, bounds.right() - w));
        QRectF box(left, bounds.top() + 0.9 * em, w, em);
        for (const QRectF& other : placed)
            if (box.intersects(other))
                box.moveTop(other.bottom() + 0.1 * em);
        placed.push_back(box);
        p.setPen(Bound_Colour);
        p.drawText(box, Qt::AlignCenter, text);
    }
    p.restore();
}

Density_Plot::Density_Plot(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Plot"));
    setAccessibleName(QStringLiteral("グラフ"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void Density_Plot::Set_Picture(const std::optional<Density_Picture>& picture)
{
    Current = picture;
    if (picture) {
        QString d = QStringLiteral("自由度 %1 の密度").arg(Number_Text(picture->df));
        setAccessibleDescription(d);
    } else {
        setAccessibleDescription(QString());
    }
    update();
}

QSize Density_Plot::sizeHint() const
{
    const int em = fontMetrics().height();
    return {36 * em, 20 * em};
}

QSize Density_Plot::minimumSizeHint() const
{
    const int em = fontMetrics().height();
    return {20 * em, 11 * em};
}

void Density_Plot::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    if (Current && Picture_Can_Show(Current->df)) {
        Paint_Density(p, rect(), *Current, font());
        return;
    }
    p.fillRect(rect(), Qt::white);
    p.setPen(palette().color(QPalette::PlaceholderText));
    p.drawText(rect(), Qt::AlignCenter,
               Current ? QStringLiteral("自由度が大きすぎてグラフを描けません")
                       : QStringLiteral("自由度を入れるとグラフを描きます"));
}
