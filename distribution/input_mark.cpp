#include "input_mark.h"

#include <QColor>
#include <QLineEdit>
#include <QPalette>
#include <QStyle>

void Mark_Input(QLineEdit* edit, bool refused, const QString& why)
{
    edit->setProperty("refused", refused);
    edit->setToolTip(why);
    edit->setAccessibleDescription(why);
    QPalette pal = edit->palette();
    pal.setColor(QPalette::Base, refused ? QColor(0xff, 0xe0, 0xe0)
                                         : edit->style()->standardPalette().color(QPalette::Base));
    edit->setPalette(pal);
}
