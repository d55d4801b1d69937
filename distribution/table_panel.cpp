/*
 * Builds a table of quantiles, one row per df and one column per p, from the typed lists and the
 * chosen tail. Start reads and checks the lists and sets up headers and column widths. It then
 * starts a thread that asks each cell's question and queues every finished row back to the GUI
 * thread, where Fill_Row adds it; Finish ends the run once every row is in. A shared Job flag,
 * compared with Current, lets a newer Start or a Cancel silence an older thread, and the
 * destructor waits for every thread still in Threads. Copying and CSV saving read the table back,
 * and are allowed only while Finished confirms that it matches the inputs shown.
 */
#include "table_panel.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <exception>

#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMetaObject>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QTableWidget>
#include <QThread>
#include <QVBoxLayout>

#include "calculation.h"  // Exact_Label
#include "convert.h"
#include "decimal_separator.h"
#include "default_table.h"
#include "engine.h"
#include "input_mark.h"
#include "label.h"
#include "number_input.h"
#include "plot_file.h"  // Save_File_Safely
#include "question.h"
#include "save_dialog.h"

namespace {

// Beyond this many cells the table is refused: each is a widget item.
constexpr std::int64_t Max_Cells = 100000;

// A cell's width for its text: the item delegate's margins on both sides
// and a little room.
int Cell_Width(const QFontMetrics& fm, const QString& text)
{
    return fm.horizontalAdvance(text) + fm.height();
}

}  // namespace

struct Table_Panel::Job {
    // Set by the GUI thread and read by the worker between cells, so it must be atomic.
    std::atomic<bool> cancelled{false};
};

QString Default_DF_List() { return QString::fromStdString(Default_Table_DF_Text()); }

QString Default_P_List(const QString& sep)
{
    return QString::fromStdString(Default_Table_P_Text(sep.toStdString()));
}

Table_Panel::Table_Panel(QWidget* parent) : QWidget(parent)
{
    const QString sep = QString::fromStdString(Locale_Decimal_Separator());
    DF_List = new QLineEdit(Default_DF_List(), this);
    DF_List->setObjectName(QStringLiteral("DF_List"));
    DF_List->setAccessibleName(QStringLiteral("自由度の並び"));
    // The default p list is written with the locale's decimal separator, which is what the readers
    // in Start expect.
    P_List = new QLineEdit(Default_P_List(sep), this);
    P_List->setObjectName(QStringLiteral("P_List"));
    P_List->setAccessibleName(QStringLiteral("確率の並び"));
    Tail = new QComboBox(this);
    Tail->setObjectName(QStringLiteral("Tail"));
    Tail->setAccessibleName(QStringLiteral("裾"));
    Tail->addItem(QStringLiteral("上側 P(X > x) = p"));
    Tail->addItem(QStringLiteral("下側 P(X ≤ x) = p"));

    Table = new QTableWidget(this);
    Table->setObjectName(QStringLiteral("Table"));
    Table->setAccessibleName(QStringLiteral("分布表"));
    Table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    Table->setContextMenuPolicy(Qt::ActionsContextMenu);
    Table->setWordWrap(false);
    // Tab goes on to the buttons; the arrows move between cells.
    Table->setTabKeyNavigation(false);
    // Rows as high as the font wants; sized one by one they would cost a
    // pass over the whole table for every cell that arrives.
    Table->verticalHeader()->setDefaultSectionSize(Table->fontMetrics().height() * 3 / 2);
    auto* copy = new QAction(QStringLiteral("コピー(&C)"), Table);
    copy->setShortcut(QKeySequence::Copy);
    // With WidgetShortcut, the copy key copies the table only while the table has focus, and
    // leaves the line edits' own copy alone.
    copy->setShortcutContext(Qt::WidgetShortcut);
    connect(copy, &QAction::triggered, this,
            [this] { QGuiApplication::clipboard()->setText(Copy_Text()); });
    Table->addAction(copy);
    auto* select_all = new QAction(QStringLiteral("すべて選択(&A)"), Table);
    connect(select_all, &QAction::triggered, Table, &QTableWidget::selectAll);
    Table->addAction(select_all);

    Progress = new QProgressBar(this);
    Progress->setAccessibleName(QStringLiteral("表の進み具合"));
    Cancel_Button = new QPushButton(QStringLiteral("中止(&Q)"), this);
    Cancel_Button->setAccessibleName(QStringLiteral("中止"));
    Copy_Button = new QPushButton(QStringLiteral("表をコピー(&C)"), this);
    Copy_Button->setAccessibleName(QStringLiteral("表をコピー"));
    Save_Button = new QPushButton(QStringLiteral("CSV で保存(&S)..."), this);
    Save_Button->setAccessibleName(QStringLiteral("CSV で保存..."));
    for (QPushButton* b : {Cancel_Button, Copy_Button, Save_Button})
        b->setAutoDefault(true);
    Status = new QLabel(this);
    Status->setObjectName(QStringLiteral("Table_Status"));
    Status->setAccessibleName(QStringLiteral("表の状態"));
    Status->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto* inputs = new QGridLayout;
    inputs->addWidget(new QLabel(QStringLiteral("自由度(&D):"), this), 0, 0);
    inputs->addWidget(DF_List, 0, 1);
    inputs->addWidget(new QLabel(QStringLiteral("確率(&P):"), this), 1, 0);
    inputs->addWidget(P_List, 1, 1);
    inputs->addWidget(new QLabel(QStringLiteral("裾(&T):"), this), 2, 0);
    inputs->addWidget(Tail, 2, 1);
    // Each label's & shortcut moves the focus to the widget beside it. The three rows were just
    // filled, so every itemAtPosition is there and the cast holds.
    for (int row = 0; row < 3; ++row)
        static_cast<QLabel*>(inputs->itemAtPosition(row, 0)->widget())
            ->setBuddy(inputs->itemAtPosition(row, 1)->widget());
    auto* progress_row = new QHBoxLayout;
    progress_row->addWidget(Progress, 1);
    progress_row->addWidget(Cancel_Button);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Status, 1);
    buttons->addWidget(Copy_Button);
    buttons->addWidget(Save_Button);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(inputs);
    layout->addLayout(progress_row);
    layout->addWidget(Table, 1);
    layout->addLayout(buttons);

    // textEdited, unlike textChanged, is not emitted by setText, so only the user's typing
    // restarts the table.
    connect(DF_List, &QLineEdit::textEdited, this, [this] { Start(); });
    connect(P_List, &QLineEdit::textEdited, this, [this] { Start(); });
    connect(Tail, &QComboBox::currentIndexChanged, this, [this] { Start(); });
    connect(Cancel_Button, &QPushButton::clicked, this, [this] { Cancel(); });
    connect(Copy_Button, &QPushButton::clicked, this, [this] {
        // Copies only a complete table that still matches the inputs shown.
        if (!Finished())
            return;
        QGuiApplication::clipboard()->setText(Table_Text());
        Set_Status(Status, QStringLiteral("表をクリップボードにコピーしました (%1 行 × %2 列)")
                               .arg(Table->rowCount())
                               .arg(Table->columnCount()));
    });
    connect(Save_Button, &QPushButton::clicked, this, [this] {
        if (!Finished())
            return;
        const QString path = Ask_Save_Path(
            this, QStringLiteral("表を CSV で保存"), QStringLiteral("chisquare-table.csv"),
            {{QStringLiteral("CSV (*.csv)"), QStringLiteral("csv")}});
        if (path.isEmpty())
            return;
        const QString why = Save_Csv(path);
        Set_Status(Status, why.isEmpty() ? QStringLiteral("%1 に保存しました").arg(path) : why);
    });
    // textChanged also catches programmatic changes, so the buttons turn off as soon as a list no
    // longer matches the table.
    for (QLineEdit* edit : {DF_List, P_List})
        connect(edit, &QLineEdit::textChanged, this, [this] { Update_Buttons(); });
    for (QWidget* w : {static_cast<QWidget*>(DF_List), static_cast<QWidget*>(P_List),
                       static_cast<QWidget*>(Tail)})
        Move_On_Enter(w);
    // The first table is built from the default lists as soon as the panel exists.
    Start();
}

Table_Panel::~Table_Panel()
{
    // The flag makes a running job return at its next cell. Each thread must then be waited for,
    // because a QThread may not be destroyed while it runs.
    if (Current)
        Current->cancelled = true;
    for (QThread* t : Threads) {
        t->wait();
        delete t;
    }
}

bool Table_Panel::Running() const { return Current != nullptr; }

void Table_Panel::Set_Digits(int digits)
{
    // Clamped before the comparison, so a request that clamps to the digits already shown starts
    // nothing.
    digits = std::clamp(digits, Min_Digits, Max_Digits);
    if (digits == Digits_Shown)
        return;
    Digits_Shown = digits;
    Start();
}

void Table_Panel::Cancel()
{
    if (!Current)
        return;
    // Rows_Done counts the rows already in the table, so the message says how far the table got.
    Finish(QStringLiteral("中止しました (%1 行まで)").arg(Rows_Done));
}

void Table_Panel::Finish(const QString& text)
{
    // Raising the flag before dropping Current stops the worker at its next cell. Rows it has
    // already queued are dropped, because their job no longer equals Current.
    if (Current)
        Current->cancelled = true;
    Current.reset();
    Cancel_Button->setEnabled(false);
    Cancel_Button->setVisible(false);
    Progress->setVisible(false);
    Table->resizeColumnsToContents();
    Set_Status(Status, text);
    Update_Buttons();
    // Emitted on every end of a run: complete, cancelled or refused.
    emit Stopped();
}

void Table_Panel::Start()
{
    // Any running job is abandoned first, so rows from only one job can reach the table.
    if (Current)
        Current->cancelled = true;
    Current.reset();
    const std::string sep = Locale_Decimal_Separator();
    const std::string df_text = DF_List->text().toStdString();
    const std::string p_text = P_List->text().toStdString();
    const auto items = Read_Real_DF_List(df_text, sep);
    const auto ps = Read_P_List(p_text, sep);
    // The inputs are recorded before any refusal, so Finished compares against them. Complete
    // stays false after a refusal, which keeps Copy and Save off.
    Complete = false;
    Table_DF = DF_List->text();
    Table_P = P_List->text();
    Table_Tail = Tail->currentIndex();
    Table_Digits = Digits_Shown;
    // Both lists lose any earlier mark; Refuse marks again the one at fault.
    Mark_Input(DF_List, false);
    Mark_Input(P_List, false);
    const auto hinted = [](const QString& why, const QString& text) {
        const QString hint = Full_Width_Hint(text);
        return hint.isEmpty() ? why : why + QStringLiteral(" (") + hint + u')';
    };
    if (!items)
        return Refuse(DF_List,
                      hinted(QStringLiteral("自由度には 0 より大きい数 (2.5 や 1e-3 も) か、"
                                            "「1-30, 40」のような整数の範囲を入れてください"),
                             DF_List->text()));
    if (!ps)
        return Refuse(
            P_List,
            hinted(QStringLiteral("確率には 0 より大きく 1 より小さい数を、"
                                  "空白で区切って入れてください (例: %1)")
                       .arg(QStringLiteral("0.05 0.01").replace(u'.', QString::fromStdString(sep))),
                   P_List->text()));
    // Each df and p exactly as typed.
    std::vector<Typed_Number> dfs;
    QStringList row_labels;
    std::int64_t rows = 0;
    for (const DF_Item& item : *items)
        rows += item.Is_Real() ? 1 : item.range.last - item.range.first + 1;
    std::vector<Typed_Number> p_typed;
    // The p list is read a second time to keep each item's typed form. If one reading accepts an
    // item that the other refuses, the counts differ and the list is refused rather than
    // misaligning the columns.
    for (const std::string_view t : Split_P_List(p_text, sep))
        if (const auto typed = Typed_From_Text(t, sep))
            p_typed.push_back(*typed);
    if (p_typed.size() != ps->size())
        return Refuse(P_List, QStringLiteral("確率が読めません"));
    // Checked before any row is built, so a huge range such as "1-2147483647" is refused at once.
    // With 31 rows and 3 ps the table has 93 cells, far below Max_Cells. Since there is at least
    // one p, rows never exceeds Max_Cells and fits in int below.
    if (rows * std::int64_t(ps->size()) > Max_Cells)
        return Refuse(DF_List, QStringLiteral("表が大きすぎます: 自由度の数 × 確率の数を %1 "
                                              "までにしてください (今は %2 × %3)")
                                   .arg(Max_Cells)
                                   .arg(rows)
                                   .arg(ps->size()));
    for (const DF_Item& item : *items) {
        if (item.Is_Real()) {
            const auto typed = Typed_From_Text(item.real, sep);
            // !(value > 0) refuses a NaN as well as zero and negative values.
            if (!typed || !(typed->value > 0))
                return Refuse(DF_List, QStringLiteral("自由度 %1 は読めません")
                                           .arg(QString::fromUtf8(item.real.data(),
                                                                  qsizetype(item.real.size()))));
            dfs.push_back(*typed);
            row_labels
                << QString::fromUtf8(item.real.data(), qsizetype(item.real.size())).trimmed();
            continue;
        }
        // The counter is 64-bit so that stepping past a range's last value cannot overflow.
        for (std::int64_t df = item.range.first; df <= item.range.last; ++df) {
            dfs.push_back(Typed_From_Extended(Extended(df)));
            row_labels << QString::number(df);
        }
    }

    Table->clear();
    Table->setRowCount(int(rows));
    Table->setColumnCount(int(ps->size()));
    QStringList columns;
    // Each p in full, as typed (up to the longest label).
    for (const Typed_Number& p : p_typed)
        columns << QString::fromStdString(Format_Label(Exact_Label(p.exact, Max_Digits), sep));
    Table->setHorizontalHeaderLabels(columns);
    Table->setVerticalHeaderLabels(row_labels);
    // Columns start as wide as their p and grow as the numbers arrive, so
    // that no cell is ever shown cut.
    Column_Width.assign(columns.size(), 0);
    for (int c = 0; c < int(columns.size()); ++c) {
        Column_Width[c] = std::max(Cell_Width(Table->horizontalHeader()->fontMetrics(), columns[c]),
                                   Cell_Width(Table->fontMetrics(), QStringLiteral("0.000000000")));
        Table->setColumnWidth(c, Column_Width[c]);
    }

    Rows_Done = 0;
    First_Error.clear();
    Progress->setRange(0, int(rows));
    Progress->setValue(0);
    Progress->setVisible(true);
    Cancel_Button->setVisible(true);
    Cancel_Button->setEnabled(true);
    Set_Status(Status, QStringLiteral("計算中..."));
    Update_Buttons();

    // A fresh Job for this run. The thread and every queued row hold the shared pointer, so the
    // flag outlives a reset of Current.
    auto job = std::make_shared<Job>();
    Current = job;
    const bool upper = Tail->currentIndex() == 0;
    const int digits = Digits_Shown;
    // dfs, p_typed, sep, upper and digits are captured by value, so the thread never reads a
    // widget; only this and job are shared with it.
    QThread* thread = QThread::create([this, job, dfs, p_typed, sep, upper, digits] {
        for (int row = 0; row < int(dfs.size()); ++row) {
            std::vector<QString> shown, plain;
            QString error;
            for (const Typed_Number& p : p_typed) {
                // Checked before each cell, so a cancel takes effect after at most one Ask.
                if (job->cancelled)
                    return;
                Question q;
                q.form = upper ? Form::Upper_Quantile : Form::Lower_Quantile;
                q.df = dfs[row];
                q.a = p;
                q.digits = digits;
                const Answer answer = Ask(q);
                // A cell that cannot be computed stays empty, which keeps the columns aligned.
                // Only the row's first fault text is kept.
                if (answer.fault) {
                    shown.emplace_back();
                    plain.emplace_back();
                    if (error.isEmpty())
                        error = QString::fromUtf8(Fault_Text(*answer.fault));
                    continue;
                }
                // shown uses the locale's separator, for the screen and for copying; plain uses
                // ".", for CSV.
                shown.push_back(QString::fromStdString(Format_Label(answer.labels.front(), sep)));
                plain.push_back(QString::fromStdString(Format_Label(answer.labels.front(), ".")));
            }
            // Each row goes to the GUI thread through a queued call on this, because widgets may
            // only be touched there.
            QMetaObject::invokeMethod(
                this,
                [this, job, row, shown, plain, error] {
                    // A row from an abandoned job is dropped, since after Start or Cancel, Current
                    // is another pointer or null.
                    if (job == Current)
                        Fill_Row(row, shown, plain, error);
                },
                Qt::QueuedConnection);
        }
    });
    // A finished thread leaves Threads and is deleted later on the GUI thread. The destructor
    // waits for the threads still listed.
    connect(thread, &QThread::finished, this, [this, thread] {
        std::erase(Threads, thread);
        thread->deleteLater();
    });
    Threads.push_back(thread);
    thread->start();
}

void Table_Panel::Fill_Row(int row, const std::vector<QString>& shown,
                           const std::vector<QString>& plain, const QString& error)
{
    for (int c = 0; c < int(shown.size()); ++c) {
        auto* item = new QTableWidgetItem(shown[c]);
        // UserRole keeps the "." form, which Joined reads for CSV.
        item->setData(Qt::UserRole, plain[c]);
        item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // An empty cell is a failed one, and its tooltip says why.
        if (shown[c].isEmpty())
            item->setToolTip(error);
        Table->setItem(row, c, item);
        const int width = Cell_Width(Table->fontMetrics(), shown[c]);
        if (width > Column_Width[c]) {
            Column_Width[c] = width;
            Table->setColumnWidth(c, width);
        }
    }
    // The status names only the first row with a fault, by its df label.
    if (!error.isEmpty() && First_Error.isEmpty())
        First_Error =
            QStringLiteral("自由度 %1: %2").arg(Table->verticalHeaderItem(row)->text(), error);
    Progress->setValue(++Rows_Done);
    // Every row reaches this point once, so the count alone decides the end: with 31 rows, the
    // 31st call runs Finish.
    Complete = Rows_Done == Table->rowCount();
    if (Complete)
        Finish(
            First_Error.isEmpty()
                ? QStringLiteral("%1 行 × %2 列").arg(Table->rowCount()).arg(Table->columnCount())
                : QStringLiteral("計算できない欄があります (%1)").arg(First_Error));
}

bool Table_Panel::Finished() const
{
    // True only when the run completed and nothing has changed since. The lists, tail and digits
    // must still equal those recorded in Start.
    return Complete && !Current && DF_List->text() == Table_DF && P_List->text() == Table_P &&
           Tail->currentIndex() == Table_Tail && Digits_Shown == Table_Digits;
}

void Table_Panel::Update_Buttons()
{
    const bool finished = Finished();
    Copy_Button->setEnabled(finished);
    Save_Button->setEnabled(finished);
}

void Table_Panel::Refuse(QLineEdit* list, const QString& why)
{
    // No table stays in view that is not of the lists shown.
    Table->clear();
    Table->setRowCount(0);
    Table->setColumnCount(0);
    Mark_Input(list, true, why);
    Finish(why);
}

QString Table_Panel::Corner_Text() const
{
    // "df \ 上側 P(X > x) = p": rows by df, columns by the tail's p.
    return QStringLiteral("df \\ ") + Tail->itemText(std::max(Table_Tail, 0));
}

QString Table_Panel::Joined(QChar separator, bool plain) const
{
    const std::string sep = Locale_Decimal_Separator();
    QStringList lines;
    QStringList header{Corner_Text()};
    for (int c = 0; c < Table->columnCount(); ++c) {
        // The header shows p with the locale's separator; CSV wants ".".
        QString p = Table->horizontalHeaderItem(c)->text();
        // For example, "0,05" in the header becomes "0.05", which otherwise the CSV's commas would
        // split in two.
        if (plain && sep != ".")
            p.replace(QString::fromStdString(sep), QStringLiteral("."));
        header << p;
    }
    lines << header.join(separator);
    for (int r = 0; r < Table->rowCount(); ++r) {
        QStringList fields{Table->verticalHeaderItem(r)->text()};
        for (int c = 0; c < Table->columnCount(); ++c) {
            const QTableWidgetItem* item = Table->item(r, c);
            // A cell with no item gives an empty field.
            fields << (item == nullptr ? QString()
                       : plain         ? item->data(Qt::UserRole).toString()
                                       : item->text());
        }
        lines << fields.join(separator);
    }
    // Every line, the last one too, ends in a newline.
    return lines.join(u'\n') + u'\n';
}

QString Table_Panel::Table_Text() const { return Joined(u'\t', false); }

QString Table_Panel::Csv_Text() const { return Joined(u',', true); }

QString Table_Panel::Copy_Text() const
{
    const QList<QTableWidgetSelectionRange> ranges = Table->selectedRanges();
    // With nothing selected, the whole table is copied, headers included.
    if (ranges.isEmpty())
        return Table_Text();
    QStringList lines;
    // The rectangle that bounds every selected range. Cells inside it that are not selected copy
    // as empty fields, so pasted columns stay aligned. For example, selecting cells (0,0) and
    // (2,1) copies 3 rows by 2 columns.
    int top = Table->rowCount(), bottom = -1, left = Table->columnCount(), right = -1;
    for (const QTableWidgetSelectionRange& range : ranges) {
        top = std::min(top, range.topRow());
        bottom = std::max(bottom, range.bottomRow());
        left = std::min(left, range.leftColumn());
        right = std::max(right, range.rightColumn());
    }
    for (int r = top; r <= bottom; ++r) {
        QStringList fields;
        for (int c = left; c <= right; ++c) {
            const QTableWidgetItem* item = Table->item(r, c);
            fields << (item != nullptr && item->isSelected() ? item->text() : QString());
        }
        lines << fields.join(u'\t');
    }
    return lines.join(u'\n') + u'\n';
}

QString Table_Panel::Save_Csv(const QString& path) const
{
    // Checked here as well, so a stale or partial table is refused even when Save_Csv is called
    // directly.
    if (!Finished())
        return QStringLiteral("保存する表がありません: 表ができあがるまでお待ちください");
    // UTF-8 text goes through Save_File_Safely, which replaces the file only once it is fully
    // written.
    const QString why = Save_File_Safely(path, Csv_Text().toUtf8());
    if (why.isEmpty())
        return {};
    return QStringLiteral("%1 に保存できませんでした (%2)").arg(path, why);
}

QSize Table_Panel::sizeHint() const
{
    // Wide enough for the whole default table: its columns as wide as
    // their numbers, the df column, the frame and a scroll bar.
    QSize hint = QWidget::sizeHint();
    const QFontMetrics fm = Table->fontMetrics();
    // At least one column is counted, so an empty or refused table still asks for room.
    const int columns = std::max(Table->columnCount(), 1);
    int width = Table->verticalHeader()->sizeHint().width() + 2 * Table->frameWidth() +
                style()->pixelMetric(QStyle::PM_ScrollBarExtent) + fm.height();
    for (int c = 0; c < columns; ++c)
        width += std::max(c < int(Column_Width.size()) ? Column_Width[c] : 0,
                          Cell_Width(fm, QStringLiteral("0.0000000000")));
    const QMargins m = layout()->contentsMargins();
    // Never narrower than the layout's own hint.
    hint.setWidth(std::max(hint.width(), width + m.left() + m.right()));
    return hint;
}
