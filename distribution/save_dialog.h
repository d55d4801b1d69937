// The question where to save a file: Qt's own file dialog (translated with
// Qt's catalogues), whose typed name without an extension gets the chosen
// filter's before the dialog asks whether to replace an existing file, and
// which refuses, while still open, a name with an extension it cannot
// write, saying what to type.
#pragma once

#include <utility>
#include <vector>

#include <QFileDialog>
#include <QString>

// One filter: its text ("PNG 画像 (*.png)") and extension ("png").
using Save_Filter = std::pair<QString, QString>;

class Save_Dialog : public QFileDialog {
    Q_OBJECT

public:
    Save_Dialog(QWidget* parent, const QString& caption, const QString& name,
                const std::vector<Save_Filter>& filters);

    // Whether path's extension is one of the filters' (in any case).
    bool Writable_Extension(const QString& path) const;

public slots:
    void accept() override;

private:
    std::vector<Save_Filter> Filters;
};

// The path chosen, or empty when the user cancelled.
QString Ask_Save_Path(QWidget* parent, const QString& caption, const QString& name,
                      const std::vector<Save_Filter>& filters);
