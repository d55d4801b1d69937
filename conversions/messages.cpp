#include "messages.h"

std::string Error_Report_Text(std::string_view message)
{
    std::string text(message);
    // The last byte of a multi-byte UTF-8 sequence is at least 0x80, so the
    // last byte compares with "." as the last character does.
    if (!text.empty() && static_cast<unsigned char>(text.back()) > '.')
        text += '.';
    return text;
}
