#include "table_panel.h"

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

#include "app.h"
#include "convert.h"
#include "engine.h"
#include "input_mark.h"
#include "number_input.h"

namespace {

// Beyond this many cells the table is refused: each is a widget item.
constexpr std::int64_t Max_Cells = 100000;

}  // namespace

struct Table_Panel::Job {
    std::atomic<bool> cancelled{false};
};

QString Default_DF_List() { return QStringLiteral("1-30, 40, 50, 60, 70, 80, 90, 100"); }

QString Default_P_List(const QString& sep)
{
    QString text = QStringLiteral("0.995 0.99 0.975 0.95 0.9 0.1 0.05 0.025 0.01 0.005");
    return text.replace(u'.', sep);
}

Table_Panel::Table_Panel(QWidget* parent) : QWidget(parent)
{
    const QString sep = QString::fromStdString(Decimal_Separator());
    DF_List = new QLineEdit(Default_DF_List(), this);
    DF_List->setObjectName(QStringLiteral("DF_List"));
    DF_List->setAccessibleName(QStringLiteral("自由度の並び"));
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
    // Rows as high as the font wants; sized one by one they would cost a
    // pass over the whole table for every cell that arrives.
    Table->verticalHeader()->setDefaultSectionSize(Table->fontMetrics().height() * 3 / 2);
    auto* copy = new QAction(QStringLiteral("コピー(&C)"), Table);
    copy->setShortcut(QKeySequence::Copy);
    copy->setShortcutContext(Qt::WidgetShortcut);
    connect(copy, &QAction::triggered, this,
            [this] { QGuiApplication::clipboard()->setText(Copy_Text()); });
    Table->addAction(copy);
    auto* select_all = new QAction(QStringLiteral("すべて選択(&A)"), Table);
    connect(select_all, &QAction::triggered, Table, &QTableWidget::selectAll);
    Table->addAction(select_all);

    Progress = new QProgressBar(this);
    Progress->setAccessibleName(QStringLiteral("表の進み具合"));
    Cancel_Button = new QPushButton(QStringLiteral("中止"), this);
    Copy_Button = new QPushButton(QStringLiteral("表をコピー"), this);
    Save_Button = new QPushButton(QStringLiteral("CSV で保存..."), this);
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

    connect(DF_List, &QLineEdit::textEdited, this, [this] { Start(); });
    connect(P_List, &QLineEdit::textEdited, this, [this] { Start(); });
    connect(Tail, &QComboBox::currentIndexChanged, this, [this] { Start(); });
    connect(Cancel_Button, &QPushButton::clicked, this, [this] { Cancel(); });
    connect(Copy_Button, &QPushButton::clicked, this,
            [this] { QGuiApplication::clipboard()->setText(Copy_Text()); });
    connect(Save_Button, &QPushButton::clicked, this, [this] {
        const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("表を CSV で保存"),
                                                          QStringLiteral("chisquare-table.csv"),
                                                          QStringLiteral("CSV (*.csv)"));
        if (path.isEmpty())
            return;
        const QString why = Save_Csv(path);
        Status->setText(why.isEmpty() ? QStringLiteral("%1 に保存しました").arg(path) : why);
    });
    // Enter in a list goes on to the next control, as Tab does.
    for (QLineEdit* edit : {DF_List, P_List})
        connect(edit, &QLineEdit::returnPressed, this, [this] { focusNextChild(); });
    Start();
}

Table_Panel::~Table_Panel()
{
    if (Current)
        Current->cancelled = true;
    for (QThread* t : Threads) {
        t->wait();
        delete t;
    }
}

bool Table_Panel::Running() const { return Current != nullptr; }

void Table_Panel::Cancel()
{
    if (!Current)
        return;
    Finish(QStringLiteral("中止しました (%1 行まで)").arg(Rows_Done));
}

void Table_Panel::Finish(const QString& text)
{
    if (Current)
        Current->cancelled = true;
    Current.reset();
    Cancel_Button->setEnabled(false);
    Cancel_Button->setVisible(false);
    Progress->setVisible(false);
    Table->resizeColumnsToContents();
    Status->setText(text);
    emit Stopped();
}

void Table_Panel::Start()
{
    if (Current)
        Current->cancelled = true;
    Current.reset();
    const std::string sep = Decimal_Separator();
    const auto spans = Read_DF_List(DF_List->text().toStdString());
    const auto ps = Read_P_List(P_List->text().toStdString(), sep);
    Mark_Input(DF_List, !spans,
               spans ? QString()
                     : QStringLiteral(
                           "自由度は 1 から 2147483647 までの整数か、「1-30」のような範囲です"));
    Mark_Input(P_List, !ps,
               ps ? QString() : QStringLiteral("確率は 0 より大きく 1 より小さい数です"));
    if (!spans || !ps) {
        Table->clear();
        Table->setRowCount(0);
        Table->setColumnCount(0);
        Finish(!spans ? DF_List->accessibleDescription() : P_List->accessibleDescription());
        return;
    }
    const std::int64_t rows = DF_Count(*spans);
    if (rows * std::int64_t(ps->size()) > Max_Cells) {
        Mark_Input(DF_List, true, QStringLiteral("表が大きすぎます (欄は %1 まで)").arg(Max_Cells));
        Finish(DF_List->accessibleDescription());
        return;
    }

    Table->clear();
    Table->setRowCount(int(rows));
    Table->setColumnCount(int(ps->size()));
    QStringList columns;
    for (const Extended p : *ps)
        columns << QString::fromStdString(Format_General(p, sep));
    Table->setHorizontalHeaderLabels(columns);
    QStringList row_labels;
    for (const DF_Range& s : *spans)
        for (std::int64_t df = s.first; df <= s.last; ++df)
            row_labels << QString::number(df);
    Table->setVerticalHeaderLabels(row_labels);

    Rows_Done = 0;
    First_Error.clear();
    Progress->setRange(0, int(rows));
    Progress->setValue(0);
    Progress->setVisible(true);
    Cancel_Button->setVisible(true);
    Cancel_Button->setEnabled(true);
    Status->setText(QStringLiteral("計算中..."));

    auto job = std::make_shared<Job>();
    Current = job;
    const bool upper = Tail->currentIndex() == 0;
    QThread* thread = QThread::create([this, job, spans = *spans, ps = *ps, sep, upper] {
        int row = 0;
        for (const DF_Range& s : spans)
            for (std::int64_t df = s.first; df <= s.last; ++df, ++row) {
                std::vector<QString> shown, plain;
                QString error;
                for (const Extended p : ps) {
                    if (job->cancelled)
                        return;
                    try {
                        const Extended x = upper ? Chi2_Upper_Quantile(p, std::int32_t(df))
                                                 : Chi2_Lower_Quantile(p, std::int32_t(df));
                        shown.push_back(QString::fromStdString(Format_General(x, sep)));
                        plain.push_back(QString::fromStdString(Format_General(x, ".")));
                    } catch (const std::exception& e) {
                        shown.emplace_back();
                        plain.emplace_back();
                        if (error.isEmpty())
                            error = QString::fromUtf8(e.what());
                    }
                }
                QMetaObject::invokeMethod(
                    this,
                    [this, job, row, shown, plain, error] {
                        if (job == Current)
                            Fill_Row(row, shown, plain, error);
                    },
                    Qt::QueuedConnection);
            }
    });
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
        item->setData(Qt::UserRole, plain[c]);
        item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        if (shown[c].isEmpty())
            item->setToolTip(error);
        Table->setItem(row, c, item);
    }
    if (!error.isEmpty() && First_Error.isEmpty())
        First_Error =
            QStringLiteral("自由度 %1: %2").arg(Table->verticalHeaderItem(row)->text(), error);
    Progress->setValue(++Rows_Done);
    if (Rows_Done == Table->rowCount())
        Finish(
            First_Error.isEmpty()
                ? QStringLiteral("%1 行 × %2 列").arg(Table->rowCount()).arg(Table->columnCount())
                : QStringLiteral("計算できない欄があります (%1)").arg(First_Error));
}

QString Table_Panel::Copy_Text() const
{
    const QList<QTableWidgetSelectionRange> ranges = Table->selectedRanges();
    auto cell = [this](int r, int c) {
        const QTableWidgetItem* item = Table->item(r, c);
        return item != nullptr ? item->text() : QString();
    };
    QStringList lines;
    if (ranges.isEmpty()) {
        QStringList header{QStringLiteral("df")};
        for (int c = 0; c < Table->columnCount(); ++c)
            header << Table->horizontalHeaderItem(c)->text();
        lines << header.join(u'\t');
        for (int r = 0; r < Table->rowCount(); ++r) {
            QStringList fields{Table->verticalHeaderItem(r)->text()};
            for (int c = 0; c < Table->columnCount(); ++c)
                fields << cell(r, c);
            lines << fields.join(u'\t');
        }
        return lines.join(u'\n') + u'\n';
    }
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

QString Table_Panel::Csv_Text() const
{
    const std::string sep = Decimal_Separator();
    QStringList lines;
    QStringList header{QStringLiteral("df")};
    for (int c = 0; c < Table->columnCount(); ++c) {
        // The header shows p with the locale's separator; CSV wants ".".
        QString p = Table->horizontalHeaderItem(c)->text();
        if (sep != ".")
            p.replace(QString::fromStdString(sep), QStringLiteral("."));
        header << p;
    }
    lines << header.join(u',');
    for (int r = 0; r < Table->rowCount(); ++r) {
        QStringList fields{Table->verticalHeaderItem(r)->text()};
        for (int c = 0; c < Table->columnCount(); ++c) {
            const QTableWidgetItem* item = Table->item(r, c);
            fields << (item != nullptr ? item->data(Qt::UserRole).toString() : QString());
        }
        lines << fields.join(u',');
    }
    return lines.join(u'\n') + u'\n';
}

QString Table_Panel::Save_Csv(const QString& path) const
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        return QStringLiteral("%1 に書き込めません (%2)").arg(path, file.errorString());
    const QByteArray data = Csv_Text().toUtf8();
    if (file.write(data) != data.size() || !file.flush())
        return QStringLiteral("%1 に書き込めません (%2)").arg(path, file.errorString());
    return {};
}
