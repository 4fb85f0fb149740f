/*
 * Checks two text helpers against tables of input and expected output: one takes the file name off
 * a path written in either slash style, the other turns a page name into a file name base that
 * cannot lead out of its folder.
 */
#include "foundation/KPathTexts.h"
#include "tests/support/KGTestJuce.h"

#include <gtest/gtest.h>

TEST (PathTexts, FileNameFollowsTheLastSlashOrBackslash)
{
    struct Case { const char* path; const char* name; };
    const Case cases[] = {
        { "/home/user/LuaDriverCache/Lua_4500001.xml", "Lua_4500001.xml" },
        { "C:\\Users\\me\\LuaDriverCache\\Lua_4000002.xml", "Lua_4000002.xml" },
        { "C:\\Users\\me/mixed\\Lua.xml", "Lua.xml" },
        { "/data\\stored/Lua.xml", "Lua.xml" },
        { "Lua.xml", "Lua.xml" },
        { "/home/user/folder/", "" },
        { "folder\\", "" },
        { "", "" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.path);
        EXPECT_EQ (juce::String (c.name), KUtility::KgetFileNameFromPathText (c.path));
    }
}

TEST (PathTexts, WebPageFileBaseStaysInsideTheWebFolder)
{
    struct Case { const char* name; const char* base; };
    // Slashes, spaces and control characters each become "_", as does a dot in first place; later
    // dots stay. So "../x" gives "_._x", and UTF-8 letters pass through.
    const Case cases[] = {
        { "Main Hall", "Main_Hall" },
        { "Lobby", "Lobby" },
        { "   ", "___" },
        { "../x", "_._x" },
        { "a/b", "a_b" },
        { "a\\b", "a_b" },
        { ".hidden", "_hidden" },
        { "..", "_." },
        { "v1.2 page", "v1.2_page" },
        { "tab\there\nnew\x7f", "tab_here_new_" },
        { "Caf\xc3\xa9 B\xc3\xbchne", "Caf\xc3\xa9_B\xc3\xbchne" },
        { "", "" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (KTest::utf8 (c.base), KUtility::KgetWebPageFileBase (KTest::utf8 (c.name)));
    }
}
