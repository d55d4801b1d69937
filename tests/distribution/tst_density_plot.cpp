// The density picture rendered into images: the shaded pixels lie on the
// region's side of each bound and move with it, for every region, at small,
// moderate and the largest df; and the picture written as SVG and PNG files.
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QSvgGenerator>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

#include <cmath>
#include <limits>
#include <vector>

#include "density_plot.h"
#include "plot_file.h"

namespace {

constexpr Extended None = std::numeric_limits<Extended>::quiet_NaN();

struct Rendered {
    QImage image;
    Plot_Frame frame;
};

Rendered Render(const Density_Picture& picture, QSize size = Plot_File_Size)
{
    QImage image(size, QImage::Format_ARGB32);
    const QRectF bounds(QPointF(0, 0), QSizeF(size));
    {
        QPainter painter(&image);
        Paint_Density(painter, bounds, picture, Plot_File_Font());
    }
    return {image, Plot_Layout(bounds, picture, Plot_File_Font())};
}

// The pixel columns of the plot area holding a pixel of the shade's colour.
std::vector<bool> Shaded_Columns(const Rendered& r)
{
    std::vector<bool> shaded(r.image.width(), false);
    const QRect area = r.frame.area.toAlignedRect() & r.image.rect();
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(r.image.constScanLine(y));
        for (int x = area.left(); x <= area.right(); ++x)
            if (line[x] == Shade_Rgb)
                shaded[x] = true;
    }
    return shaded;
}

int Count(const std::vector<bool>& v) { return int(std::count(v.begin(), v.end(), true)); }

}  // namespace

class Tst_Density_Plot : public QObject {
    Q_OBJECT

private slots:
    void density_closed_forms();
    void shading_on_the_region_side_data();
    void shading_on_the_region_side();
    void shading_moves_with_the_bound_data();
    void shading_moves_with_the_bound();
    void range_shows_body_and_bounds();
    void plot_files();
    void plot_file_refusals();
    void bound_labels_data();
    void bound_labels();
};

void Tst_Density_Plot::density_closed_forms()
{
    // df 2: exp(-x/2)/2; df 4: x exp(-x/2)/4; df 1 has its pole at 0.
    for (const double x : {0.1, 1.0, 7.5, 40.0}) {
        QVERIFY(std::abs(Chi2_Density(x, 2) / (std::exp(-x / 2) / 2) - 1) < 1e-12);
        QVERIFY(std::abs(Chi2_Density(x, 4) / (x * std::exp(-x / 2) / 4) - 1) < 1e-12);
    }
    QVERIFY(std::isinf(Chi2_Density(0, 1)));
    QCOMPARE(Chi2_Density(0, 2), 0.5);
    QCOMPARE(Chi2_Density(0, 3), 0.0);
    // At the largest df the density near its mean is finite and near the
    // normal approximation 1 / sqrt(4 pi df).
    const double k = 2147483647.0;
    QVERIFY(std::abs(Chi2_Density(k, 2147483647) * std::sqrt(4 * M_PI * k) - 1) < 1e-3);
}

// For each region: x values that must lie in the shade and x values that
// must not (each well away from the bounds).
void Tst_Density_Plot::shading_on_the_region_side_data()
{
    QTest::addColumn<int>("df");
    QTest::addColumn<int>("region");
    QTest::addColumn<double>("a");
    QTest::addColumn<double>("b");
    QTest::addColumn<QList<double>>("inside");
    QTest::addColumn<QList<double>>("outside");
    const auto R = [](Region r) { return int(r); };
    QTest::newRow("upper df 5") << 5 << R(Region::Upper) << 11.0704977 << 0.0
                                << QList<double>{11.6, 13.0} << QList<double>{1.0, 4.0, 10.5};
    QTest::newRow("lower df 5") << 5 << R(Region::Lower) << 2.0 << 0.0 << QList<double>{0.5, 1.5}
                                << QList<double>{2.5, 4.0, 8.0};
    QTest::newRow("two-sided df 10")
        << 10 << R(Region::Two_Sided) << 3.24697278 << 20.4831774
        << QList<double>{1.5, 2.8, 21.0, 22.0} << QList<double>{4.0, 9.0, 15.0, 19.9};
    QTest::newRow("interval df 10")
        << 10 << R(Region::Interval) << 3.0 << 20.0 << QList<double>{4.0, 9.0, 19.0}
        << QList<double>{1.0, 2.5, 21.0, 23.0};
    QTest::newRow("lower df 1, pole") << 1 << R(Region::Lower) << 1.0 << 0.0
                                      << QList<double>{0.3, 0.8} << QList<double>{1.3, 3.0};
    QTest::newRow("upper df 2") << 2 << R(Region::Upper) << 3.0 << 0.0 << QList<double>{3.5, 6.0}
                                << QList<double>{0.5, 2.5};
    const double k = 2147483647.0, sd = std::sqrt(2 * k);
    QTest::newRow("upper largest df")
        << 2147483647 << R(Region::Upper) << k + sd << 0.0
        << QList<double>{k + 1.3 * sd, k + 2 * sd} << QList<double>{k - sd, k, k + 0.7 * sd};
}

void Tst_Density_Plot::shading_on_the_region_side()
{
    QFETCH(int, df);
    QFETCH(int, region);
    QFETCH(double, a);
    QFETCH(double, b);
    QFETCH(QList<double>, inside);
    QFETCH(QList<double>, outside);
    const Rendered r = Render({df, Region(region), a, b});
    const std::vector<bool> shaded = Shaded_Columns(r);
    for (const double x : inside)
        QVERIFY2(shaded.at(int(std::lround(r.frame.Pixel_X(x)))), qPrintable(QString::number(x)));
    for (const double x : outside)
        QVERIFY2(!shaded.at(int(std::lround(r.frame.Pixel_X(x)))), qPrintable(QString::number(x)));
    // No shade at all on the far side of a one-bound region's bound.
    const int bound = int(std::lround(r.frame.Pixel_X(a)));
    if (Region(region) == Region::Upper)
        QCOMPARE(Count({shaded.begin(), shaded.begin() + bound - 2}), 0);
    if (Region(region) == Region::Lower)
        QCOMPARE(Count({shaded.begin() + bound + 3, shaded.end()}), 0);
}

void Tst_Density_Plot::shading_moves_with_the_bound_data()
{
    QTest::addColumn<int>("region");
    QTest::addColumn<double>("from");
    QTest::addColumn<double>("to");
    QTest::newRow("upper") << int(Region::Upper) << 6.0 << 11.0;
    QTest::newRow("lower") << int(Region::Lower) << 2.0 << 7.0;
}

void Tst_Density_Plot::shading_moves_with_the_bound()
{
    // df 5, the bound moved right within the same range: the shade's edge
    // follows it column for column; an upper tail loses area, a lower one
    // gains it.
    QFETCH(int, region);
    QFETCH(double, from);
    QFETCH(double, to);
    const Rendered r1 = Render({5, Region(region), from, None});
    const Rendered r2 = Render({5, Region(region), to, None});
    QCOMPARE(r1.frame.area, r2.frame.area);
    QCOMPARE(r1.frame.x_hi, r2.frame.x_hi);
    const std::vector<bool> s1 = Shaded_Columns(r1), s2 = Shaded_Columns(r2);
    const auto edge = [region](const std::vector<bool>& s) {
        const auto first = std::find(s.begin(), s.end(), true) - s.begin();
        const auto last = s.rend() - std::find(s.rbegin(), s.rend(), true) - 1;
        return Region(region) == Region::Upper ? double(first) : double(last);
    };
    const double moved = edge(s2) - edge(s1);
    const double expected = r1.frame.Pixel_X(to) - r1.frame.Pixel_X(from);
    QVERIFY2(std::abs(moved - expected) <= 2,
             qPrintable(QStringLiteral("%1 vs %2").arg(moved).arg(expected)));
    QVERIFY(std::abs(edge(s1) - r1.frame.Pixel_X(from)) <= 2);
    if (Region(region) == Region::Upper)
        QVERIFY(Count(s2) < Count(s1));
    else
        QVERIFY(Count(s2) > Count(s1));
}

void Tst_Density_Plot::range_shows_body_and_bounds()
{
    const QRectF bounds(0, 0, 800, 500);
    const QFont font = Plot_File_Font();
    // A centred window for large df, from 0 for small.
    const Plot_Frame big = Plot_Layout(bounds, {1000000, Region::Upper, None, None}, font);
    QVERIFY(big.x_lo > 900000 && big.x_hi < 1100000 && big.x_lo < 1000000 && big.x_hi > 1000000);
    const Plot_Frame small = Plot_Layout(bounds, {3, Region::Upper, None, None}, font);
    QCOMPARE(small.x_lo, 0.0);
    // A bound beyond the body's range widens it; one far beyond stops at a
    // reach that keeps the body visible.
    const Plot_Frame wide = Plot_Layout(bounds, {5, Region::Upper, 40, None}, font);
    QVERIFY(wide.x_hi > 40 && wide.x_hi < 45);
    const Plot_Frame far = Plot_Layout(bounds, {5, Region::Upper, 1e6, None}, font);
    QVERIFY(far.x_hi < 60);
    // df 1: the pole is clipped, the curve keeps most of the height.
    const Plot_Frame one = Plot_Layout(bounds, {1, Region::Upper, None, None}, font);
    QVERIFY(std::isfinite(one.y_hi) && one.y_hi < 2 && one.y_hi > 0.5);
}

void Tst_Density_Plot::plot_files()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const Density_Picture picture{5, Region::Upper, 11.0704977, None};

    const QString svg_path = dir.filePath(QStringLiteral("tail.svg"));
    QCOMPARE(Write_Plot_File(picture, svg_path), QString());
    QFile svg(svg_path);
    QVERIFY(svg.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&svg);
    bool root_is_svg = false, has_text = false;
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement) {
            root_is_svg |= xml.name() == QLatin1String("svg") && xml.lineNumber() < 10;
            has_text |= xml.name() == QLatin1String("text");
        }
    }
    QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
    QVERIFY(root_is_svg && has_text);
    QSvgRenderer renderer(svg_path);
    QVERIFY(renderer.isValid());
    QCOMPARE(renderer.viewBoxF(), QRectF(QPointF(0, 0), QSizeF(Plot_File_Size)));

    // The extension in any case; the PNG's pixels are the picture's.
    const QString png_path = dir.filePath(QStringLiteral("tail.PNG"));
    QCOMPARE(Write_Plot_File(picture, png_path), QString());
    const QImage png(png_path, "PNG");
    QCOMPARE(png.size(), Plot_File_Size);
    QCOMPARE(png.convertToFormat(QImage::Format_ARGB32), Render(picture).image);
}

void Tst_Density_Plot::plot_file_refusals()
{
    QTemporaryDir dir;
    const Density_Picture picture{5, Region::Upper, 12, None};
    for (const QString& path :
         {QStringLiteral("/nonexistent-dir/tail.png"), dir.path() + "/",
          dir.filePath(QStringLiteral("tail.pdf")), dir.filePath(QStringLiteral("tail"))}) {
        const QString why = Write_Plot_File(picture, path);
        QVERIFY2(!why.isEmpty() && !why.contains(u'\n'), qPrintable(path));
    }
    QVERIFY(QDir(dir.path()).isEmpty());
}

// A bound's label is its own 9-digit text, whatever a double makes of it,
// and it stays right of 「f(x)」 (which ends where the plot area begins).
void Tst_Density_Plot::bound_labels_data()
{
    QTest::addColumn<int>("df");
    QTest::addColumn<int>("region");
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<QStringList>("labels");
    QTest::newRow("x beyond a double") << 5 << int(Region::Upper) << "1e4000"
                                       << "" << QStringList{"1E4000 →"};
    QTest::newRow("two-sided below a double")
        << 1 << int(Region::Two_Sided) << "1.57079633E-600"
        << "18411.7946" << QStringList{"1.57079633E-600", "18411.7946 →"};
    QTest::newRow("interval from 1e-4000") << 3 << int(Region::Interval) << "1e-4000"
                                           << "2" << QStringList{"1E-4000", "2"};
    QTest::newRow("lower at 0") << 1 << int(Region::Lower) << "0"
                                << "" << QStringList{"0"};
}

void Tst_Density_Plot::bound_labels()
{
    QFETCH(int, df);
    QFETCH(int, region);
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(QStringList, labels);
    const auto value = [](const QString& t) {
        return t.isEmpty() ? None : std::strtold(t.toUtf8().constData(), nullptr);
    };
    const Density_Picture picture{df, Region(region), value(a), value(b)};
    QBuffer svg;
    svg.open(QIODevice::WriteOnly);
    const QRectF bounds(QPointF(0, 0), QSizeF(Plot_File_Size));
    {
        QSvgGenerator generator;
        generator.setOutputDevice(&svg);
        generator.setSize(Plot_File_Size);
        generator.setViewBox(bounds);
        QPainter painter(&generator);
        Paint_Density(painter, bounds, picture, Plot_File_Font());
    }
    const Plot_Frame frame = Plot_Layout(bounds, picture, Plot_File_Font());
    // The texts drawn, with where each begins.
    QStringList texts;
    std::vector<double> lefts;
    QXmlStreamReader xml(svg.data());
    while (!xml.atEnd())
        if (xml.readNext() == QXmlStreamReader::StartElement &&
            xml.name() == QLatin1String("text")) {
            const double x = xml.attributes().value(QLatin1String("x")).toDouble();
            texts << xml.readElementText().trimmed();
            lefts.push_back(x);
        }
    for (const QString& label : labels) {
        const qsizetype i = texts.lastIndexOf(label);  // the bounds come last
        QVERIFY2(i >= 0, qPrintable(label + QStringLiteral(" not among ") + texts.join(u'|')));
        QVERIFY2(lefts[i] >= frame.area.left() - 0.5,
                 qPrintable(QStringLiteral("%1 at %2, plot from %3")
                                .arg(label)
                                .arg(lefts[i])
                                .arg(frame.area.left())));
    }
    for (const QString& t : texts)
        QVERIFY2(!t.contains(QLatin1String("INF")), qPrintable(t));
}

QTEST_MAIN(Tst_Density_Plot)
#include "tst_density_plot.moc"
