// The application around the main window: its title (taken from the program
// file's name), the message boxes every part of the program shows, the
// report of an error that escapes an event handler, and the calculator's
// decimal separator.
#pragma once

#include <functional>
#include <string>

class QCoreApplication;
class QString;

// "/opt/tools/CHISQUARE.bin" -> "Chisquare": the file name without its folder, cut
// at the first ".", every character after the first in lower case.
QString App_Title(const QString& program_path);

// Names the application after its program file (the title of every message
// box, the taskbar's and WM_CLASS's name) and lets the solver reach the user
// through the boxes below.
void Init_Application(const QString& program_path);

// Installs Qt's own translations (file dialogs, the overwrite question, the
// edit menus) for the system's locale into app, from Qt's translations
// folder; with none for the locale Qt's English stays. Returns whether a
// catalogue was loaded.
bool Install_Qt_Translations(QCoreApplication& app);

// The title set by Init_Application.
QString Application_Title();

// A modal box centred on the screen, captioned with the application's title,
// without an icon, with one "OK" button that Enter and Esc also press.
void Show_Message(const QString& text);

// The report of an error that no command handled: the same box with the stop
// icon, its text passed through Error_Report_Text.
void Show_Error_Report(const QString& message);

// The message with a full stop added when it is not empty and its last
// character comes after "." in character-code order.
QString Error_Report_Text(const QString& message);

// Runs an event handler. Exceptions must never unwind through Qt's event
// dispatch, so every handler runs here: whatever it throws ends the handler
// and is reported with Show_Error_Report; the application goes on.
void Run_Handler(const std::function<void()>& handler) noexcept;

// The decimal separator of the user's locale (the default QLocale, that is
// the system's unless a test pins it), as UTF-8, for reading p and writing
// the result. The calculator keeps Qt's: the locale data of the toolkit
// (CLDR's) differ from the C library's and from Locale_Decimal_Separator's
// language table for some locales, and a program or test can set the
// default QLocale, which no reading of the environment sees.
std::string Decimal_Separator();
