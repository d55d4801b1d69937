// How a box of the distribution window shows that its text is refused: a
// tinted background, and the reason as its tooltip and accessible
// description, so that a screen reader says it too.
#pragma once

#include <QString>

class QLineEdit;

void Mark_Input(QLineEdit* edit, bool refused, const QString& why = {});
