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
