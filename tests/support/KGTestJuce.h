#pragma once

// Lets GoogleTest compare and print JUCE strings: a string literal compared with a
// juce::String is read as UTF-8 (the framework's own conversions would be ambiguous).

#include <juce_core/juce_core.h>

#include <ostream>

namespace KTest
{
    /** A string literal read as UTF-8 (source files are UTF-8). */
    inline juce::String utf8 (const char* text) { return juce::String (juce::CharPointer_UTF8 (text)); }
}

namespace juce
{
    template <size_t N>
    bool operator== (const char (&literal)[N], const String& s) { return String (CharPointer_UTF8 (literal)) == s; }

    template <size_t N>
    bool operator== (const String& s, const char (&literal)[N]) { return String (CharPointer_UTF8 (literal)) == s; }

    template <size_t N>
    bool operator!= (const char (&literal)[N], const String& s) { return ! (literal == s); }

    template <size_t N>
    bool operator!= (const String& s, const char (&literal)[N]) { return ! (literal == s); }

    inline void PrintTo (const String& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

    inline void PrintTo (const StringArray& a, std::ostream* os)
    {
        *os << '{';
        for (int i = 0; i < a.size(); ++i)
            *os << (i > 0 ? ", \"" : "\"") << a[i].toStdString() << '"';
        *os << '}';
    }

    inline void PrintTo (const File& f, std::ostream* os) { *os << f.getFullPathName().toStdString(); }
}
