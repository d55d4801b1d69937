// The picture of the chi-square density for one df: the curve over a range
// that shows both its body and the region asked about, numbered axes, the
// region shaded and its bounds marked with their values. One painting
// function draws it for the screen, for images and for SVG files.
#pragma once

#include <cstdint>
#include <optional>

#include <QColor>
#include <QRectF>
#include <QWidget>

#include "real.h"
#include "region.h"

class QFont;
class QPainter;

struct Density_Picture {
    Density_Picture(Extended df, Region region, Extended a, Extended b)
        : df(df), region(region), a(a), b(b)
    {
    }
    // A whole df, as the pictures of whole-df questions give it.
    Density_Picture(std::int32_t df, Region region, Extended a, Extended b)
        : Density_Picture(Extended(df), region, a, b)
    {
    }
    Extended df;  // any real > 0
    Region region;
    // The bound x (Upper, Lower), the lower critical value (Two_Sided), a
    // (Interval); NaN while there is none.
    Extended a;
    // The upper critical value (Two_Sided), b (Interval); unused otherwise.
    Extended b;
};

// The fill of the shaded region. It is opaque and nothing is drawn over the
// inside of the region but the curve's edge and the bounds' lines, so a
// pixel of exactly this colour lies in the region.
inline constexpr QRgb Shade_Rgb = 0xff8ab6e8;

// Where the picture puts things: the plot area (inside the axes) and the x
// and density ranges it spans.
struct Plot_Frame {
    QRectF area;
    double x_lo = 0;
    double x_hi = 1;
    double y_hi = 1;
    double Pixel_X(double x) const
    {
        return area.left() + (x - x_lo) / (x_hi - x_lo) * area.width();
    }
    double Pixel_Y(double y) const { return area.bottom() - y / y_hi * area.height(); }
};

// The density at x for real df > 0, in double precision (enough for a
// picture), from its logarithm so that no df overflows; at x = 0 its limit.
double Chi2_Density(double x, Extended df);
// Its logarithm for x > 0, within about 1e-15 of itself plus a few units of
// 2^-64 times ln x and df (for pictures and estimates).
Extended Chi2_Log_Density(Extended x, Extended df);

// Whether the picture can be drawn: its x axis is in doubles, and the
// density's body, some ten standard deviations sqrt(2 df) wide, must span
// at least 64 of their steps near df (true up to about df 1e30).
bool Picture_Can_Show(Extended df);

// The frame of the picture painted into bounds with font.
Plot_Frame Plot_Layout(const QRectF& bounds, const Density_Picture& picture, const QFont& font);

// Paints the picture into bounds (white background included). Numbers are
// written with the locale's decimal separator.
void Paint_Density(QPainter& painter, const QRectF& bounds, const Density_Picture& picture,
                   const QFont& font);

// The picture on the screen, accessible name 「グラフ」; without a picture (no
// valid df yet) it says what it waits for.
class Density_Plot : public QWidget {
    Q_OBJECT

public:
    explicit Density_Plot(QWidget* parent = nullptr);

    void Set_Picture(const std::optional<Density_Picture>& picture);
    const std::optional<Density_Picture>& Picture() const { return Current; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<Density_Picture> Current;
};
