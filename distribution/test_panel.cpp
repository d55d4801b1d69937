/*
 * Runs chi-square tests of independence, goodness of fit and a variance against σ0² in one panel,
 * recomputed on every edit. Each edit to the grid, boxes or option edits calls Recalculate, which
 * copies all inputs into a Test_Request stamped with a new generation from Latest and queues it on
 * a one-thread pool. Compute_Test turns it into a Test_Outcome off the GUI thread, and only an
 * outcome whose generation still equals Latest reaches Show_Outcome, which fills the answers,
 * expected counts, plot and report and tints refused inputs. The Filling flag stops the panel's
 * own writes to grid cells from counting as user edits.
 */
#include "test_panel.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QEvent>
#include <QFontDatabase>
#include <QFormLayout>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMetaObject>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRunnable>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

#include "engine.h"
#include "exact_rational.h"
#include "input_mark.h"
#include "stat_tests.h"

namespace {

// Stands for the absent second bound of a one-tailed Density_Picture.
constexpr Extended None = std::numeric_limits<Extended>::quiet_NaN();
// The tint of a refused box (input_mark.cpp's), for a refused cell.
const QColor Refused_Tint(0xff, 0xe0, 0xe0);

QString Q(const std::string& s) { return QString::fromStdString(s); }
// Labels are always formatted with "." as the decimal point, whatever the locale.
QString Num(const Label& l) { return Q(Format_Label(l, ".")); }
// A p-value under the extended range shows a fixed bound text instead of its label, and an
// uncertified one keeps its label with a note appended.
QString P_Text(const P_Value& p)
{
    if (p.below_range)
        return QStringLiteral("3.36210314E-4932 未満");
    return Num(p.label) + (p.certified ? QString() : QStringLiteral(" (末尾の桁は未確定)"));
}

// A cell's editor keeps what the user typed: the model tells an open editor
// of every change of its cell's data (a mark set or cleared when an answer
// arrives), and the editor would get the cell's old text back.
class Cell_Delegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // The "typed" property is set on the editor widget itself at its first user edit, so it lasts
    // as long as that editor stays open.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override
    {
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        if (auto* line = qobject_cast<QLineEdit*>(editor))
            QObject::connect(line, &QLineEdit::textEdited, line,
                             [line] { line->setProperty("typed", true); });
        return editor;
    }
    // Before any key is typed, the cell's text is loaded as usual; after that, model refreshes no
    // longer overwrite the editor.
    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        if (!editor->property("typed").toBool())
            QStyledItemDelegate::setEditorData(editor, index);
    }
};

// Also true for an empty string, since find_first_not_of then returns npos; only space, tab and
// carriage return count as blank.
bool Blank(const std::string& s) { return s.find_first_not_of(" \t\r") == std::string::npos; }

// The shaded region of a p-value P(X > x), or of a two-sided one: the tail
// of x and the other tail of the same probability.
Density_Picture Upper_Picture(std::int32_t df, Extended x) { return {df, Region::Upper, x, None}; }

// The smaller of the two tail probabilities decides which tail x lies in. If lower.value <
// upper.value, x is the left edge and the right edge is the upper quantile of lower.value.
// Otherwise x is the right edge and the left edge is the lower quantile of upper.value.
Density_Picture Two_Sided_Picture(std::int32_t df, Extended x, const P_Value& upper,
                                  const P_Value& lower)
{
    try {
        if (lower.value < upper.value)
            return {df, Region::Two_Sided, x, Chi2_Upper_Quantile(lower.value, df)};
        return {df, Region::Two_Sided, Chi2_Lower_Quantile(upper.value, df), x};
    } catch (const std::exception&) {
        // The other tail beyond the extended range: this one alone.
        return lower.value < upper.value ? Density_Picture{df, Region::Lower, x, None}
                                         : Upper_Picture(df, x);
    }
}

// v is row-major: with rows 2 and cols 3, cell (1, 2) is v[1*3+2] = v[5]. v must hold at least
// rows*cols entries.
std::vector<std::vector<QString>> Matrix(const std::vector<Shown>& v, int rows, int cols)
{
    std::vector<std::vector<QString>> out(static_cast<std::size_t>(rows));
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < cols; ++j)
            out[static_cast<std::size_t>(i)].push_back(
                Num(v[static_cast<std::size_t>(i * cols + j)].label));
    return out;
}

// Yates is applied only to a 2×2 table even when its box is ticked. Fisher always runs for 2×2 but
// for larger tables only on request. The statistic and p shown follow r.yates_applied rather than
// the request.
Test_Outcome Independence_Outcome(const Test_Request& q, const Shown& alpha)
{
    Text_Table text;
    text.cells = q.cells;
    const Count_Table table = Read_Count_Table(text);
    Independence_Options options;
    options.yates = q.yates && table.rows == 2 && table.cols == 2;
    options.fisher = q.fisher || (table.rows == 2 && table.cols == 2);
    const Independence_Result r = Test_Independence(table, options);
    Test_Outcome o;
    const bool yates = r.yates_applied;
    const Shown& stat = yates ? r.yates_statistic : r.statistic;
    const P_Value& p = yates ? r.yates_p_value : r.p_value;
    o.statistic = QStringLiteral("X² = ") + Num(stat.label) +
                  (yates ? QStringLiteral(" (補正あり)") : QString());
    o.df = QString::number(r.df);
    o.p_value = P_Text(p);
    // Both labels carry the same cramers_v value; only the symbol depends on whether the table is
    // 2×2.
    o.effect = (r.rows == 2 && r.cols == 2 ? QStringLiteral("φ = ") : QStringLiteral("V = ")) +
               Num(r.cramers_v.label);
    o.report = Q(Independence_Text(r) + Decision_Text(p, alpha, "独立") + "\n");
    o.expected = Matrix(r.expected, r.rows, r.cols);
    o.picture = Upper_Picture(r.df, stat.value);
    return o;
}

// Row 0 holds the observed counts. Row 1 is passed as expected values only when at least one of
// its cells is non-blank, so an all-blank row leaves expected empty for Expected_Kind_Of to judge.
Test_Outcome Fit_Outcome(const Test_Request& q, const Shown& alpha)
{
    std::vector<std::string> observed, expected;
    if (!q.cells.empty())
        observed = q.cells[0];
    if (q.cells.size() > 1 && !std::all_of(q.cells[1].begin(), q.cells[1].end(), Blank))
        expected = q.cells[1];
    Fit_Options options;
    options.kind = Expected_Kind_Of(expected);
    options.expected = expected;
    const Fit_Result r = Test_Goodness_Of_Fit(observed, options);
    Test_Outcome o;
    o.statistic = QStringLiteral("X² = ") + Num(r.statistic.label);
    o.df = QString::number(r.df);
    o.p_value = P_Text(r.p_value);
    // Cohen's w = sqrt(X^2 / N), its label the library's (exact).
    o.effect = QStringLiteral("w = ") + Num(r.cohens_w.label);
    o.report = Q(Fit_Text(r) + Decision_Text(r.p_value, alpha, "期待どおり") + "\n");
    // The expected counts fill a single row of r.classes cells, matching the one-row Expected_Grid
    // that Label_Grid sets up for this kind.
    o.expected = Matrix(r.expected, 1, r.classes);
    o.picture = Upper_Picture(r.df, r.statistic.value);
    return o;
}

Test_Outcome Variance_Outcome(const Test_Request& q, const Shown& alpha)
{
    Variance_Input input;
    input.n = q.n;
    input.s2 = q.s2;
    input.sigma0_squared = q.sigma0_squared;
    input.alpha = q.alpha;
    const Variance_Result r = Test_Variance(input);
    Test_Outcome o;
    o.statistic = QStringLiteral("(n − 1)s²/σ0² = ") + Num(r.statistic.label);
    o.df = QString::number(r.df);
    // Only the two-sided p is shown and judged against alpha; the one-sided p values are used only
    // to draw the shaded tails.
    o.p_value = P_Text(r.p_two_sided) + QStringLiteral(" (両側)");
    o.effect = QStringLiteral("s²/σ0² = ") + Num(r.variance_ratio.label);
    o.report = Q(Variance_Text(r) + Decision_Text(r.p_two_sided, alpha, "σ² = σ0²") + "\n");
    o.picture = Two_Sided_Picture(r.df, r.statistic.value, r.p_upper, r.p_lower);
    return o;
}

}  // namespace

// Runs on the pool thread, so it reads only q and touches no widget. Blank inputs give a waiting
// outcome with a hint instead of a refusal, so cells that are still empty are not tinted.
Test_Outcome Compute_Test(const Test_Request& q)
{
    Test_Outcome o;
    try {
        if (q.kind != Test_Panel::Variance) {
            // Empty cells are still to be typed: nothing is refused yet.
            const std::size_t rows = q.kind == Test_Panel::Goodness_Of_Fit ? 1 : q.cells.size();
            for (std::size_t i = 0; i < rows && i < q.cells.size(); ++i)
                for (std::size_t j = 0; j < q.cells[i].size(); ++j)
                    if (Blank(q.cells[i][j])) {
                        o.waiting = true;
                        o.refusal = QStringLiteral("度数を入れてください (%1 行 %2 列が空です)")
                                        .arg(i + 1)
                                        .arg(j + 1);
                        o.generation = q.generation;
                        return o;
                    }
        } else if (Blank(q.n) || Blank(q.s2)) {
            o.waiting = true;
            o.refusal = QStringLiteral("n と s² を入れてください");
            o.generation = q.generation;
            return o;
        }
        // α is read first for every kind, so a bad α refuses the request before any table is read.
        const Shown alpha = Read_Alpha(q.alpha);
        if (q.kind == Test_Panel::Independence)
            o = Independence_Outcome(q, alpha);
        else if (q.kind == Test_Panel::Goodness_Of_Fit)
            o = Fit_Outcome(q, alpha);
        else
            o = Variance_Outcome(q, alpha);
    } catch (const Stat_Input_Error& e) {
        // Resetting drops any partly built answer, so a refusal never shows alongside old numbers.
        o = {};
        o.refusal = Q(e.what());
        o.row = e.row();
        o.col = e.col();
        o.field = e.field();
        // An error naming no field, row or column is assigned to the whole table. Show_Outcome
        // then tints every grid cell, because both row and col are negative.
        if (o.field.empty() && o.row < 0 && o.col < 0)
            o.field = "table";
    } catch (const std::exception& e) {
        o = {};
        o.refusal = QStringLiteral("計算できません: ") + Q(e.what());
    }
    // Set on every path, because the catches reset o and the generation with it.
    o.generation = q.generation;
    return o;
}

Test_Panel::Test_Panel(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Test_Panel"));
    // With a single thread and Recalculate clearing the queue, at most one request runs and one
    // waits at any time.
    Pool.setMaxThreadCount(1);

    Kind_Box = new QComboBox(this);
    Kind_Box->setObjectName(QStringLiteral("Kind_Box"));
    Kind_Box->setAccessibleName(QStringLiteral("検定の種類"));
    Kind_Box->addItem(QStringLiteral("独立性"));
    Kind_Box->addItem(QStringLiteral("適合度"));
    Kind_Box->addItem(QStringLiteral("分散"));

    Grid = new QTableWidget(2, 2, this);
    Grid->setObjectName(QStringLiteral("Counts_Grid"));
    Grid->setAccessibleName(QStringLiteral("度数"));
    // Lets eventFilter take Paste and Delete on the grid before the view handles them.
    Grid->installEventFilter(this);
    Grid->setItemDelegate(new Cell_Delegate(Grid));
    Expected_Grid = new QTableWidget(2, 2, this);
    Expected_Grid->setObjectName(QStringLiteral("Expected_Grid"));
    Expected_Grid->setAccessibleName(QStringLiteral("期待度数"));
    Expected_Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Expected_Grid->setFocusPolicy(Qt::NoFocus);
    // Room for a count of 7 digits, and for an expected count's 9 digits
    // with its point.
    const int digit = fontMetrics().horizontalAdvance(u'0');
    Grid->horizontalHeader()->setDefaultSectionSize(7 * digit + 12);
    Expected_Grid->horizontalHeader()->setDefaultSectionSize(11 * digit + 12);
    for (QTableWidget* t : {Grid, Expected_Grid}) {
        t->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
        t->setWordWrap(false);
    }

    auto button = [this](const char* name, const QString& text, const QString& accessible) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QLatin1String(name));
        b->setAccessibleName(accessible);
        // autoDefault lets Enter press the button that has focus.
        b->setAutoDefault(true);
        return b;
    };
    Add_Row_Button = button("Add_Row", QStringLiteral("行を追加"), QStringLiteral("行を追加"));
    Remove_Row_Button = button("Remove_Row", QStringLiteral("行を削除"),
                               QStringLiteral("行を削除"));
    Add_Column_Button = button("Add_Column", QStringLiteral("列を追加"),
                               QStringLiteral("列を追加"));
    Remove_Column_Button = button("Remove_Column", QStringLiteral("列を削除"),
                                  QStringLiteral("列を削除"));
    Copy_Button = button("Copy_Results", QStringLiteral("結果をコピー(&Y)"),
                         QStringLiteral("結果をコピー"));

    Yates_Box = new QCheckBox(QStringLiteral("イェイツの補正 (2×2)"), this);
    Yates_Box->setObjectName(QStringLiteral("Yates_Box"));
    Fisher_Box = new QCheckBox(QStringLiteral("フィッシャーの正確検定 (2×2 より大きい表でも)"),
                               this);
    Fisher_Box->setObjectName(QStringLiteral("Fisher_Box"));
    auto edit = [this](const char* name, const QString& accessible, const QString& text) {
        auto* e = new QLineEdit(text, this);
        e->setObjectName(QLatin1String(name));
        e->setAccessibleName(accessible);
        Move_On_Enter(e);
        return e;
    };
    Alpha_Edit = edit("Alpha_Edit", QStringLiteral("有意水準"), QStringLiteral("0.05"));
    N_Edit = edit("N_Edit", QStringLiteral("標本の大きさ"), QString());
    S2_Edit = edit("S2_Edit", QStringLiteral("標本分散"), QString());
    Sigma_Edit = edit("Sigma_Edit", QStringLiteral("σ0²"), QStringLiteral("1"));
    auto answer = [this](const char* name, const QString& accessible) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        e->setAccessibleName(accessible);
        e->setReadOnly(true);
        // Starts each answer box with no refusal mark.
        Mark_Input(e, false);
        return e;
    };
    Statistic_Edit = answer("Statistic_Edit", QStringLiteral("統計量"));
    DF_Edit = answer("Test_DF_Edit", QStringLiteral("自由度"));
    P_Edit = answer("P_Value_Edit", QStringLiteral("p 値"));
    Effect_Edit = answer("Effect_Edit", QStringLiteral("効果量"));

    Report = new QPlainTextEdit(this);
    Report->setObjectName(QStringLiteral("Report"));
    Report->setAccessibleName(QStringLiteral("結果"));
    Report->setReadOnly(true);
    Report->setLineWrapMode(QPlainTextEdit::NoWrap);
    Report->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    Plot = new Density_Plot(this);
    Plot->setObjectName(QStringLiteral("Test_Plot"));
    Status = new QLabel(this);
    Status->setObjectName(QStringLiteral("Test_Status"));
    Status->setAccessibleName(QStringLiteral("状態"));
    Status->setWordWrap(true);
    Status->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto* options = new QFormLayout;
    auto row = [this, options](const QString& caption, QWidget* field) {
        auto* label = new QLabel(caption, this);
        label->setBuddy(field);
        options->addRow(label, field);
        return label;
    };
    row(QStringLiteral("検定(&K):"), Kind_Box);
    options->addRow(Yates_Box);
    options->addRow(Fisher_Box);
    row(QStringLiteral("有意水準 α(&L):"), Alpha_Edit);
    N_Label = row(QStringLiteral("標本の大きさ n(&N):"), N_Edit);
    S2_Label = row(QStringLiteral("標本分散 s²(&V):"), S2_Edit);
    Sigma_Label = row(QStringLiteral("σ0²(&G):"), Sigma_Edit);
    auto* answers = new QFormLayout;
    answers->addRow(QStringLiteral("統計量:"), Statistic_Edit);
    answers->addRow(QStringLiteral("自由度:"), DF_Edit);
    answers->addRow(QStringLiteral("p 値:"), P_Edit);
    answers->addRow(QStringLiteral("効果量:"), Effect_Edit);

    auto* grid_buttons = new QHBoxLayout;
    for (QPushButton* b :
         {Add_Row_Button, Remove_Row_Button, Add_Column_Button, Remove_Column_Button})
        grid_buttons->addWidget(b);
    grid_buttons->addStretch(1);
    auto* grids = new QGridLayout;
    auto* observed_label = new QLabel(QStringLiteral("観測度数(&O):"), this);
    observed_label->setBuddy(Grid);
    grids->addWidget(observed_label, 0, 0);
    grids->addWidget(new QLabel(QStringLiteral("期待度数:"), this), 0, 1);
    grids->addWidget(Grid, 1, 0);
    grids->addWidget(Expected_Grid, 1, 1);

    auto* left = new QVBoxLayout;
    left->addLayout(options);
    left->addLayout(grids, 1);
    left->addLayout(grid_buttons);
    left->addLayout(answers);
    auto* right = new QVBoxLayout;
    right->addWidget(Plot, 3);
    right->addWidget(Report, 2);
    right->addWidget(Copy_Button, 0, Qt::AlignLeft);
    auto* top = new QHBoxLayout;
    top->addLayout(left, 1);
    top->addLayout(right, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addWidget(Status);

    // Cells the panel writes itself (resize, paste, Delete, marks) are wrapped in Filling. Those
    // writers call Recalculate once afterward. Without the guard, tinting a refused cell would
    // start a new request whose outcome tints it again, over and over.
    connect(Grid, &QTableWidget::itemChanged, this, [this] {
        if (!Filling)
            Recalculate();
    });
    connect(Kind_Box, &QComboBox::currentIndexChanged, this, [this] { Kind_Changed(); });
    for (QCheckBox* b : {Yates_Box, Fisher_Box})
        connect(b, &QCheckBox::toggled, this, [this] { Recalculate(); });
    for (QLineEdit* e : {Alpha_Edit, N_Edit, S2_Edit, Sigma_Edit})
        connect(e, &QLineEdit::textEdited, this, [this] { Recalculate(); });
    connect(Add_Row_Button, &QPushButton::clicked, this,
            [this] { Resize_Grid(Grid->rowCount() + 1, Grid->columnCount()); });
    // The table keeps at least two rows. The current row is removed, or the last row when no cell
    // is current. Labels and the result are refreshed even when nothing was removed.
    connect(Remove_Row_Button, &QPushButton::clicked, this, [this] {
        if (Grid->rowCount() > 2)
            Grid->removeRow(Grid->currentRow() >= 0 ? Grid->currentRow() : Grid->rowCount() - 1);
        Label_Grid();
        Recalculate();
    });
    connect(Add_Column_Button, &QPushButton::clicked, this,
            [this] { Resize_Grid(Grid->rowCount(), Grid->columnCount() + 1); });
    connect(Remove_Column_Button, &QPushButton::clicked, this, [this] {
        if (Grid->columnCount() > 2)
            Grid->removeColumn(Grid->currentColumn() >= 0 ? Grid->currentColumn()
                                                          : Grid->columnCount() - 1);
        Label_Grid();
        Recalculate();
    });
    // With an empty report the clipboard is left untouched and only the status says so.
    connect(Copy_Button, &QPushButton::clicked, this, [this] {
        const QString text = Report_Text();
        if (text.isEmpty())
            return Set_Status(Status, QStringLiteral("コピーする結果がありません"));
        QGuiApplication::clipboard()->setText(text);
        Set_Status(Status, QStringLiteral("結果をコピーしました"));
    });

    setTabOrder(Kind_Box, Yates_Box);
    setTabOrder(Yates_Box, Fisher_Box);
    setTabOrder(Fisher_Box, Alpha_Edit);
    setTabOrder(Alpha_Edit, N_Edit);
    setTabOrder(N_Edit, S2_Edit);
    setTabOrder(S2_Edit, Sigma_Edit);
    setTabOrder(Sigma_Edit, Grid);
    // Sets visibility and the grid shape for the first kind, and starts the first computation.
    Kind_Changed();
}

// Max generation makes a running worker's check fail, so it posts nothing. clear drops any queued
// request, and waitForDone blocks until the running lambda, which captures this, has returned.
// Calls already posted use this as context, so Qt drops them once the panel is gone.
Test_Panel::~Test_Panel()
{
    // A walk still running posts nothing once it is done here.
    Latest = ~std::uint64_t{0};
    Pool.clear();
    Pool.waitForDone();
}

QString Test_Panel::Report_Text() const { return Report->toPlainText(); }

// The grid and expected grid are hidden for the variance test. Row buttons and the Yates and
// Fisher boxes show only for independence. The n, s² and σ0² fields show only for the variance
// test.
void Test_Panel::Kind_Changed()
{
    const int kind = Kind_Box->currentIndex();
    const bool table = kind == Independence;
    const bool grid = kind != Variance;
    Grid->setVisible(grid);
    Expected_Grid->setVisible(grid);
    for (QPushButton* b : {Add_Column_Button, Remove_Column_Button})
        b->setVisible(grid);
    for (QPushButton* b : {Add_Row_Button, Remove_Row_Button})
        b->setVisible(table);
    Yates_Box->setVisible(table);
    Fisher_Box->setVisible(table);
    for (QWidget* w : std::initializer_list<QWidget*>{N_Edit, S2_Edit, Sigma_Edit, N_Label,
                                                      S2_Label, Sigma_Label})
        w->setVisible(kind == Variance);
    // Goodness of fit forces two rows, observed and expected, and at least two columns.
    // Resize_Grid already recalculates, so this path sends two requests and the second, newer
    // generation wins.
    if (kind == Goodness_Of_Fit)
        Resize_Grid(2, std::max(2, Grid->columnCount()));
    else
        Label_Grid();
    Recalculate();
}

// Keeps Expected_Grid the same width as Grid, with one row for goodness of fit and as many rows as
// Grid otherwise.
void Test_Panel::Label_Grid()
{
    QStringList rows;
    for (int i = 0; i < Grid->rowCount(); ++i)
        rows << QString::number(i + 1);
    if (Kind_Box->currentIndex() == Goodness_Of_Fit)
        rows = QStringList{QStringLiteral("観測"), QStringLiteral("期待")};
    Grid->setVerticalHeaderLabels(rows);
    Expected_Grid->setRowCount(Kind_Box->currentIndex() == Goodness_Of_Fit ? 1 : Grid->rowCount());
    Expected_Grid->setColumnCount(Grid->columnCount());
}

void Test_Panel::Resize_Grid(int rows, int cols)
{
    Filling = true;
    // Both sides are clamped to Max_Table_Side, so Add Row or Add Column at the limit leaves the
    // size as it is.
    Grid->setRowCount(std::min(rows, Max_Table_Side));
    Grid->setColumnCount(std::min(cols, Max_Table_Side));
    Filling = false;
    Label_Grid();
    Recalculate();
}

bool Test_Panel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Grid && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->matches(QKeySequence::Paste)) {
            Paste_At_Current();
            return true;
        }
        if (key->key() == Qt::Key_Delete) {  // an open editor takes its own keys
            // Every selected cell is cleared, and a single recalculation follows instead of one
            // per cell.
            Filling = true;
            for (QTableWidgetItem* item : Grid->selectedItems())
                item->setText(QString());
            Filling = false;
            Recalculate();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Spreadsheets copy a block as lines of tab-separated cells (commas or
// spaces when there is no tab); it fills the grid from the current cell on,
// growing it as needed.
void Test_Panel::Paste_At_Current()
{
    // If no cell is current, pasting starts at (0, 0). For example, a 3×4 block pasted at current
    // cell (1, 1) into a 2×2 grid grows it to 4 rows by 5 columns, within the limits below.
    const QString text = QGuiApplication::clipboard()->text();
    Text_Table block;
    try {
        block = Parse_Table_Text(text.toStdString());
    } catch (const Stat_Input_Error&) {
        // Ragged lines paste as they are; missing cells stay as they were.
        block = {};
        // The fallback splits on tabs only and skips empty lines. trimmed also drops the carriage
        // return left at each line's end by CR-LF text.
        for (const QString& line : text.split(u'\n', Qt::SkipEmptyParts)) {
            std::vector<std::string> cells;
            for (const QString& c : line.split(u'\t'))
                cells.push_back(c.trimmed().toStdString());
            block.cells.push_back(cells);
        }
    }
    if (block.cells.empty())
        return;
    const int r0 = std::max(0, Grid->currentRow());
    const int c0 = std::max(0, Grid->currentColumn());
    int width = 0;
    for (const auto& line : block.cells)
        width = std::max(width, static_cast<int>(line.size()));
    const int rows = static_cast<int>(block.cells.size());
    // Goodness of fit never grows past its two rows, so extra pasted lines are dropped. Cells
    // beyond either limit are skipped by the loop conditions.
    const int max_rows = Kind_Box->currentIndex() == Goodness_Of_Fit ? 2 : Max_Table_Side;
    Filling = true;
    Grid->setRowCount(std::min(max_rows, std::max(Grid->rowCount(), r0 + rows)));
    Grid->setColumnCount(std::min(Max_Table_Side, std::max(Grid->columnCount(), c0 + width)));
    for (int i = 0; i < rows && r0 + i < Grid->rowCount(); ++i)
        for (int j = 0; j < static_cast<int>(block.cells[i].size()) && c0 + j < Grid->columnCount();
             ++j) {
            // Cells never typed into have no item yet, so one is created to hold the text.
            QTableWidgetItem* item = Grid->item(r0 + i, c0 + j);
            if (item == nullptr) {
                item = new QTableWidgetItem;
                Grid->setItem(r0 + i, c0 + j, item);
            }
            item->setText(Q(block.cells[i][j]));
        }
    Filling = false;
    Label_Grid();
    Recalculate();
}

// Only cells flagged in UserRole by Show_Outcome are cleared, so a cell's other data is left
// alone. The text edits lose their mark too.
void Test_Panel::Clear_Marks()
{
    Filling = true;
    for (int i = 0; i < Grid->rowCount(); ++i)
        for (int j = 0; j < Grid->columnCount(); ++j)
            if (QTableWidgetItem* item = Grid->item(i, j);
                item != nullptr && item->data(Qt::UserRole).toBool()) {
                item->setData(Qt::BackgroundRole, QVariant());
                item->setToolTip(QString());
                item->setData(Qt::UserRole, false);
            }
    Filling = false;
    for (QLineEdit* e : {Alpha_Edit, N_Edit, S2_Edit, Sigma_Edit})
        Mark_Input(e, false);
}

void Test_Panel::Recalculate()
{
    // All inputs are copied here on the GUI thread, because the worker must not read widgets. q is
    // captured by value.
    Test_Request q;
    q.generation = ++Latest;
    q.kind = Kind_Box->currentIndex();
    for (int i = 0; i < Grid->rowCount(); ++i) {
        std::vector<std::string> line;
        for (int j = 0; j < Grid->columnCount(); ++j) {
            const QTableWidgetItem* item = Grid->item(i, j);
            line.push_back(item != nullptr ? item->text().toStdString() : std::string());
        }
        q.cells.push_back(std::move(line));
    }
    q.yates = Yates_Box->isChecked();
    q.fisher = Fisher_Box->isChecked();
    q.alpha = Alpha_Edit->text().toStdString();
    q.n = N_Edit->text().toStdString();
    q.s2 = S2_Edit->text().toStdString();
    q.sigma0_squared = Sigma_Edit->text().toStdString();

    // Only the newest request matters: one not yet started is dropped.
    Pool.clear();
    // Pending stays at 1 until Show_Outcome handles an answer.
    Pending = 1;
    // The worker only reads Latest; the destructor waits for it.
    Pool.start([this, q] {
        const Test_Outcome outcome = Compute_Test(q);
        // The pool's threads end when idle: FLINT's caches go with them
        // unless freed here.
        Release_Thread_Caches();
        // Checking here avoids posting an outcome that is already stale. The second check on the
        // GUI thread catches a newer request started after the post.
        if (outcome.generation != Latest.load())
            return;
        QMetaObject::invokeMethod(
            this,
            [this, outcome] {
                if (outcome.generation == Latest.load())
                    Show_Outcome(outcome);
            },
            Qt::QueuedConnection);
    });
}

void Test_Panel::Show_Outcome(const Test_Outcome& o)
{
    Pending = 0;
    // Marks from the previous refusal go first, so only the current refusal's place stays tinted.
    Clear_Marks();
    const bool answered = o.refusal.isEmpty();
    Statistic_Edit->setText(o.statistic);
    DF_Edit->setText(o.df);
    P_Edit->setText(o.p_value);
    Effect_Edit->setText(o.effect);
    Report->setPlainText(o.report);
    Plot->Set_Picture(o.picture);
    Filling = true;
    // Expected cells are rebuilt as selectable, non-editable items on every outcome. They stay
    // blank on a refusal or waiting outcome.
    for (int i = 0; i < Expected_Grid->rowCount(); ++i)
        for (int j = 0; j < Expected_Grid->columnCount(); ++j) {
            QString text;
            if (answered && static_cast<std::size_t>(i) < o.expected.size() &&
                static_cast<std::size_t>(j) < o.expected[i].size())
                text = o.expected[i][j];
            auto* item = new QTableWidgetItem(text);
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            Expected_Grid->setItem(i, j, item);
        }
    // A waiting outcome tints nothing; its hint only reaches the status line.
    if (!answered && !o.waiting) {
        // The refused cell, row or column (the whole table when the
        // sentence names no place, e.g. too many classes).
        if (o.field == "alpha")
            Mark_Input(Alpha_Edit, true, o.refusal);
        else if (o.field == "n")
            Mark_Input(N_Edit, true, o.refusal);
        else if (o.field == "s2")
            Mark_Input(S2_Edit, true, o.refusal);
        else if (o.field == "sigma0_squared")
            Mark_Input(Sigma_Edit, true, o.refusal);
        else if (Kind_Box->currentIndex() != Variance)
            for (int i = 0; i < Grid->rowCount(); ++i)
                for (int j = 0; j < Grid->columnCount(); ++j) {
                    // A negative row or column means the whole dimension. row 1 with col -1 tints
                    // all of row 1, and both negative tint every cell.
                    if ((o.row >= 0 && o.row != i) || (o.col >= 0 && o.col != j))
                        continue;
                    QTableWidgetItem* item = Grid->item(i, j);
                    if (item == nullptr) {
                        item = new QTableWidgetItem;
                        Grid->setItem(i, j, item);
                    }
                    item->setData(Qt::BackgroundRole, Refused_Tint);
                    item->setToolTip(o.refusal);
                    item->setData(Qt::UserRole, true);
                }
    }
    Filling = false;
    // An answer clears any earlier refusal or hint from the status line.
    Set_Status(Status, answered ? QString() : o.refusal);
    emit Shown();
}
