/*
 * A save dialog that ties each name filter to an extension. The constructor makes the first
 * filter's extension the default suffix and switches it whenever another filter is chosen.
 * accept() keeps the dialog open with a warning when the chosen name ends in an extension that no
 * filter has. Ask_Save_Path runs the dialog modally and returns the first selected file, or empty.
 */
#include "save_dialog.h"

#include <QFileInfo>
#include <QMessageBox>
#include <QStringList>

Save_Dialog::Save_Dialog(QWidget* parent, const QString& caption, const QString& name,
                         const std::vector<Save_Filter>& filters)
    : QFileDialog(parent, caption), Filters(filters)
{
    setObjectName(QStringLiteral("Save_Dialog"));
    setAcceptMode(QFileDialog::AcceptSave);
    setFileMode(QFileDialog::AnyFile);
    // Qt's own dialog everywhere: a desktop's native one would skip the
    // check of accept() below.
    setOption(QFileDialog::DontUseNativeDialog, true);
    QStringList names;
    for (const Save_Filter& f : Filters)
        names << f.first;
    setNameFilters(names);
    // Filters.front() needs at least one filter. The default suffix is what QFileDialog appends to
    // a name typed without an extension.
    setDefaultSuffix(Filters.front().second);
    connect(this, &QFileDialog::filterSelected, this, [this](const QString& chosen) {
        for (const Save_Filter& f : Filters)
            if (f.first == chosen)
                setDefaultSuffix(f.second);
    });
    selectFile(name);
}

bool Save_Dialog::Writable_Extension(const QString& path) const
{
    const QString suffix = QFileInfo(path).suffix();
    for (const Save_Filter& f : Filters)
        if (suffix.compare(f.second, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

void Save_Dialog::accept()
{
    // selectedFiles() holds the typed name with the default extension
    // added, as the base class checks it for an existing file.
    const QStringList files = selectedFiles();
    // A folder is left to the base class's own handling. With the single filter "csv", "table.txt"
    // is refused, while "TABLE.CSV" and "table" (which becomes "table.csv") pass.
    if (!files.isEmpty() && !QFileInfo(files.front()).isDir() &&
        !Writable_Extension(files.front())) {
        QStringList endings;
        for (const Save_Filter& f : Filters)
            endings << u'.' + f.second;
        QMessageBox box(
            QMessageBox::Warning, windowTitle(),
            QStringLiteral("「%1」には保存できません: 名前の終わりを %2 にするか、"
                           "拡張子を付けずに入れてください")
                .arg(QFileInfo(files.front()).fileName(), endings.join(QStringLiteral(" か "))),
            QMessageBox::Ok, this);
        box.setObjectName(QStringLiteral("Extension_Refused"));
        box.exec();
        // Returning without the base accept() leaves the dialog open for another name.
        return;
    }
    QFileDialog::accept();
}

QString Ask_Save_Path(QWidget* parent, const QString& caption, const QString& name,
                      const std::vector<Save_Filter>& filters)
{
    Save_Dialog dialog(parent, caption, name, filters);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().front();
}
