#pragma once

// The punctuation of XML text that writers build by concatenation, and the word they write for
// a set flag. Shared by every such writer so that all of them spell an element the same way:
// newline, kOpen, tag, then per attribute kSpace, name, kEquals, kQuote, value, kQuote, then
// kClose; the end tag is kOpenEnd, tag, kClose. Constant from program start to exit; any thread.

namespace KXmlText
{
    inline constexpr const char* kSpace = " ";
    inline constexpr const char* kEquals = "=";
    inline constexpr const char* kQuote = "\"";
    inline constexpr const char* kOpen = "<";
    inline constexpr const char* kClose = ">";
    inline constexpr const char* kOpenEnd = "</";
    inline constexpr const char* kNewline = "\n";
    inline constexpr const char* kTrueWord = "TRUE";
}
