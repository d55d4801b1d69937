// How the distribution window shows what it thinks of its input: a refused
// box gets a tinted background and the reason as its tooltip and accessible
// description, so that a screen reader says it too; a read-only box looks
// read-only; a status line tells a screen reader when its text changes; and
// Enter moves on as Tab does.
#pragma once

#include <QString>

class QLabel;
class QLineEdit;
class QWidget;

// Marks or unmarks edit; its background also shows whether it is read-only.
void Mark_Input(QLineEdit* edit, bool refused, const QString& why = {});

// Sets a status line's text and makes it the line's accessible
// description, with the change announced to assistive technology.
void Set_Status(QLabel* status, const QString& text);

// A hint for text holding full-width digits, signs or separators (typed
// with a Japanese input method), else empty.
QString Full_Width_Hint(const QString& text);

// Enter and Return in widget move the focus on, as Tab does (a line edit's
// returnPressed or a combo box without its list open).
void Move_On_Enter(QWidget* widget);
