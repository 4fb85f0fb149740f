#include "foundation/KPathTexts.h"
#include "foundation/KResources.h"
#include "pages/KDrawingPageButtonComponent.h"
#include "tests/support/KGTestJuce.h"
#include "tests/support/KModelTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <regex>
#include <string>

namespace
{
    juce::String scriptsResource (const char* name)
    {
        int size = 0;
        const char* data = KUtility::KgetNamedResource (name, size);
        return data != nullptr ? juce::String::fromUTF8 (data, size) : juce::String();
    }

    /** The object types that the writers put into the golden pages: every button, dial,
        meter, LED and preset style and every drawing item. */
    juce::StringArray scriptsWrittenTypes()
    {
        juce::StringArray types;
        for (const char* golden : { "web/ButtonStyles.js", "web/DialStyles.js", "web/MetersAndLeds.js", "web/PresetAndTextBox.js",
                                    "web/DrawingItems.js" })
        {
            const auto text = KTest::KreadGoldenFile (KPAGES_GOLDEN_FOLDER, golden);
            for (int at = text.indexOf ("objType:\""); at >= 0; at = text.indexOf (at + 1, "objType:\""))
            {
                const auto type = text.substring (at + 9).upToFirstOccurrenceOf ("\"", false, false);
                if (type.isNotEmpty())
                    types.addIfNotAlreadyThere (type);
            }
        }
        return types;
    }

    /** The initialiser that the core script names for the type, or empty. */
    juce::String scriptsInitialiserOf (const juce::String& core, const juce::String& type)
    {
        const auto key = "\"" + type + "\": \"";
        const int at = core.indexOf (key);
        return at < 0 ? juce::String() : core.substring (at + key.length()).upToFirstOccurrenceOf ("\"", false, false);
    }
}

// Every type a writer puts on a page has an initialiser in the core script's table, and
// that initialiser is defined by one of the scripts a page loads.
TEST (WebPanelScripts, CoreScriptHandlesEveryWrittenType)
{
    const auto core = scriptsResource ("KBaseCore_js");
    ASSERT_TRUE (core.contains ("G_objectInitialisers"));
    ASSERT_TRUE (core.contains ("KobjectListInit: Invalid Object type: "));

    juce::String classScripts;
    for (const char* name : { "KButton_js", "KImage_js", "KLabel_js", "KLed_js", "KMeter_js", "KOption_js", "KPresetButton_js",
                              "KRectangle_js", "KSlider_js", "KTextDial_js" })
    {
        const auto script = scriptsResource (name);
        EXPECT_TRUE (script.isNotEmpty()) << name;
        classScripts << script;
    }

    const auto types = scriptsWrittenTypes();
    EXPECT_GE (types.size(), 35);  // the goldens hold every style but the unfilled ellipse
    for (const auto& type : types)
    {
        SCOPED_TRACE (type);
        const auto initialiser = scriptsInitialiserOf (core, type);
        ASSERT_TRUE (initialiser.isNotEmpty());
        EXPECT_TRUE (classScripts.contains ("function " + initialiser + "(entry)")) << initialiser;
    }
}

// The page-password script takes only names the page writer can make, so a browser cannot
// make it open anything outside the web folder.
TEST (WebPanelScripts, LoginScriptTakesOnlyPageFileNames)
{
    const auto login = scriptsResource ("KLogin_php");
    const auto start = login.indexOf ("<<<'PATTERN'\n");
    const auto end = login.indexOf ("\nPATTERN;");
    ASSERT_TRUE (start >= 0 && end > start);
    const std::regex pattern (login.substring (start + 13, end).toStdString(), std::regex::ECMAScript);
    const auto accepts = [&pattern] (const juce::String& name) { return std::regex_match (name.toStdString(), pattern); };

    for (const char* refused : { "../x", "../x.html", "x/../y.html", "..\\x.html", ".hidden.html", "x.html/", "a b.html",
                                 "x.htm", "", "index.html\n", "x\x01.html" })
    {
        SCOPED_TRACE (refused);
        EXPECT_FALSE (accepts (refused));
    }

    // Every page file the writer makes is accepted, whatever its page was called.
    for (const char* pageName : { "Main Hall/2", "../secret", "Stage \"1\"", "A&B=C#", "\tTabbed", "Salle d'\xc3\xa9t\xc3\xa9" })
    {
        SCOPED_TRACE (pageName);
        EXPECT_TRUE (accepts (KUtility::KgetWebPageFileBase (juce::String::fromUTF8 (pageName)) + ".html"));
    }

    // The name decides nothing before it is checked, and a page with a password needs it.
    const auto checked = login.indexOf ("if (!preg_match('~' . $pagePattern");
    EXPECT_GT (checked, 0);
    EXPECT_LT (checked, login.indexOf ("$password = KpagePassword("));
    EXPECT_TRUE (login.contains ("hash_equals"));
    EXPECT_TRUE (login.contains ("Incorrect Password"));
}

// A page button's link reaches the script with the name of the file the page writer made.
TEST (WebPanelScripts, PageLinkCarriesTheFileTheLoginScriptAccepts)
{
    const auto link = KDrawingPageButtonComponent::KgetWebPageLink ("Main Hall/2");
    EXPECT_EQ ("cgi/KLogin.php?PAGE=" + KUtility::KgetWebPageFileBase ("Main Hall/2") + ".html", link);
}

// The placeholder that an image view shows when its picture cannot be loaded is compiled in
// and is a picture.
TEST (WebPanelScripts, BlankImageIsCompiledIn)
{
    int size = 0;
    const char* data = KUtility::KgetNamedResource ("BlankImage_png", size);
    ASSERT_NE (nullptr, data);
    ASSERT_GT (size, 8);
    EXPECT_EQ (0, std::memcmp (data, "\x89PNG\r\n\x1a\n", 8));
}
