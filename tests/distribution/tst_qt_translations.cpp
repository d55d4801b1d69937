// Qt's own texts (file dialogs, the question before replacing a file, the
// edit menus) follow the locale once Install_Qt_Translations has run: here
// under a Japanese locale with Debian's qt6-translations-l10n installed.
#include <algorithm>
#include <memory>

#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QTest>

#include "app.h"

class Tst_Qt_Translations : public QObject {
    Q_OBJECT

private slots:
    void japanese_qt_texts()
    {
        QVERIFY(Install_Qt_Translations(*QCoreApplication::instance()));
        const auto qt = [](const char* context, const char* text) {
            return QCoreApplication::translate(context, text);
        };
        // What the save dialog and the menus say, from Qt's catalogue.
        for (const auto& [context, text] :
             {std::pair{"QFileDialog", "%1 already exists.\nDo you want to replace it?"},
              std::pair{"QPlatformTheme", "Cancel"}, std::pair{"QPlatformTheme", "Save"},
              std::pair{"QLineEdit", "&Copy"}, std::pair{"QLineEdit", "Select All"}}) {
            const QString translated = qt(context, text);
            QVERIFY2(translated != QString::fromUtf8(text), text);
            // Japanese text: kana or kanji.
            QVERIFY2(std::any_of(translated.begin(), translated.end(),
                                 [](QChar c) { return c.unicode() >= 0x3040; }),
                     qPrintable(translated));
        }
        // A line edit's own context menu uses them.
        QLineEdit edit(QStringLiteral("0.05"));
        std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
        QStringList items;
        for (const QAction* a : menu->actions())
            items << a->text().section(u'\t', 0, 0);  // without the shortcut
        QVERIFY2(items.contains(qt("QLineEdit", "&Copy")), qPrintable(items.join(u'|')));
    }
};

QTEST_MAIN(Tst_Qt_Translations)
#include "tst_qt_translations.moc"
