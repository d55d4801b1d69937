// The decimal separator of the user's locale, without the toolkit: the locale
// named by LC_ALL, LC_NUMERIC or LANG, whichever is set first (as POSIX
// orders them), its decimal point as the C library has it, or by its
// language where the C library does not have that locale. "." for none, C
// and POSIX. The command line and the distribution window read and write
// numbers with it; the calculator window keeps Qt's (window/app.h).
#pragma once

#include <string>

// As UTF-8 (one character), read from the environment at each call.
std::string Locale_Decimal_Separator();
