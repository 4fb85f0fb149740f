#include "foundation/KPathTexts.h"
#include "foundation/KResources.h"
#include "pages/KDrawingPageButtonComponent.h"
#include "tests/support/KGTestJuce.h"
#include "tests/support/KModelTestSupport.h"
#include "tests/support/KPythonPeer.h"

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

// The server scripts that would read and write parameters have no controller program to call:
// each answers an error result with a status that is no success, never an empty success.
TEST (WebPanelScripts, ParameterScriptsAnswerAnErrorResult)
{
    for (const char* name : { "KDSPRead_php", "KDSPReadPage_php", "KDSPWrite_php", "KDSPUpdate_php" })
    {
        SCOPED_TRACE (name);
        const auto script = scriptsResource (name);
        ASSERT_TRUE (script.startsWith ("<?php"));
        EXPECT_TRUE (script.contains ("http_response_code(503);"));
        EXPECT_TRUE (script.contains ("'error' => 'Parameter access is not available on this controller.'"));
        EXPECT_FALSE (script.contains (": connected"));
    }
}

namespace
{
    // Runs the core page script outside a browser: a page element table, requests that the
    // scenario answers, one control bound to one parameter. Each step of a scenario below
    // prints what the control shows and what the page's error line says.
    const char* const coreScriptHarness = R"JS(
const vm = require('vm');
const fs = require('fs');
const out = [];
const elements = {};
const requests = [];
function Element() { this.id = ''; this.className = ''; this.textContent = ''; this.style = {}; }
const document = {
    body: { appendChild: (e) => { elements[e.id] = e; } },
    createElement: () => new Element(),
    getElementById: (id) => Object.prototype.hasOwnProperty.call(elements, id) ? elements[id] : null,
};
function XMLHttpRequest() { this.readyState = 0; this.status = 0; this.responseText = ''; }
XMLHttpRequest.prototype.open = function (method, url) { this.url = url; };
XMLHttpRequest.prototype.send = function () { requests.push(this); };
const page = { document, XMLHttpRequest, alert: (t) => out.push('alert ' + t), setInterval: () => 1, G_pageIndex: 0 };
page.window = page;
vm.createContext(page);
vm.runInContext(fs.readFileSync(process.argv[1], 'utf8'), page);

const entry = { objName: 'Level', numParam: 1, device: [0x0A0B0C0D0E01], modType: [1], modNum: [4], channel: [0], aux: [0], param: [2] };
let shown = [];
page.KwatchValue(entry, (v) => shown.push(v));

function answerLast(status, text) {
    const r = requests[requests.length - 1];
    r.readyState = 4; r.status = status; r.responseText = text;
    r.onreadystatechange();
    return r.url;
}
function report(step) {
    const line = document.getElementById('KWriteError');
    const error = line === null ? 'none' : line.style.display === 'none' ? 'hidden' : line.className + ' ' + line.textContent;
    out.push(step + ': shown ' + shown.join(',') + ' | ' + error);
    shown = [];
}
)JS";

    const char* const coreScriptWrites = R"JS(
page.KreadPageValues();
answerLast(200, JSON.stringify({ result: [{ DEV: 0x0A0B0C0D0E01, MT: 1, MOD: 4, CH: 0, AUX: 0, PARAM: 2, VALUE: 250 }] }));
report('read');

const writes = [
    ['refused', 300, 503, '{"result": [], "error": "Parameter access is not available on this controller."}'],
    ['taken', 310, 200, '{"result": []}'],
    ['no answer', 320, 0, ''],
    ['unreadable', 330, 200, 'not json'],
    ['bare failure', 340, 500, ''],
    ['error beside a result', 350, 200, '{"result": [], "error": "busy"}'],
    ['taken again', 360, 200, '{"result": [1]}'],
];
for (const [step, value, status, text] of writes) {
    page.KwriteValue(entry, value);
    const url = answerLast(status, text);
    if (step === 'refused')
        out.push('url ' + url);
    report(step);
}
console.log(out.join('\n'));
)JS";

    // Reads the controller does not answer, a write between them, then a read it answers.
    const char* const coreScriptReads = R"JS(
const notAvailable = '{"result": [], "error": "Parameter access is not available on this controller."}';
const steps = [
    ['read refused', 'read', 503, notAvailable],
    ['write refused', 'write', 503, notAvailable],
    ['write taken', 'write', 200, '{"result": []}'],
    ['read unanswered', 'read', 0, ''],
    ['read unreadable', 'read', 200, 'not json'],
    ['read answered', 'read', 200, JSON.stringify({ result: [{ DEV: 0x0A0B0C0D0E01, MT: 1, MOD: 4, CH: 0, AUX: 0, PARAM: 2, VALUE: 250 }] })],
];
let value = 300;
for (const [step, kind, status, text] of steps) {
    if (kind === 'read')
        page.KreadPageValues();
    else
        page.KwriteValue(entry, value += 10);
    answerLast(status, text);
    report(step);
}
console.log(out.join('\n'));
)JS";

    /** What the core page script printed for the scenario; empty (with a failure) when node
        could not run it. */
    juce::String runCoreScript (const char* scenario)
    {
        juce::TemporaryFile core (".js");
        EXPECT_TRUE (core.getFile().replaceWithText (scriptsResource ("KBaseCore_js")));

        juce::String output;
        if (! KTest::KrunNode (juce::String (coreScriptHarness) + scenario, { core.getFile().getFullPathName() }, output))
        {
            ADD_FAILURE() << output;
            return {};
        }
        return output.trim();
    }
}

// A write the controller does not take is shown on the page, with the script's error text or
// what went wrong, and the control goes back to the value the controller last gave; a write
// that is taken hides the line again.
TEST (WebPanelScripts, CorePageScriptShowsAWriteThatFailed)
{
    const juce::StringArray expected {
        "read: shown 250 | none",
        "url cgi/KDSPWrite.php?DEV=0xA0B0C0D0E01&MT=1&MOD=4&CH=0&AUX=0&PARAM=2&VALUE=300",
        "refused: shown 300,250 | KWriteError Value not written: Parameter access is not available on this controller.",
        "taken: shown 310 | hidden",
        "no answer: shown 320,310 | KWriteError Value not written: The controller did not answer.",
        "unreadable: shown 330,310 | KWriteError Value not written: The controller's answer could not be read.",
        "bare failure: shown 340,310 | KWriteError Value not written: The controller answered with status 500.",
        "error beside a result: shown 350,310 | KWriteError Value not written: busy",
        "taken again: shown 360 | hidden",
    };
    EXPECT_EQ (expected.joinIntoString ("\n"), runCoreScript (coreScriptWrites));
}

// A read the controller does not answer leaves the controls without a value it gave and says
// so on the same line as a refused write; a refused write, the user's latest action, takes
// the line until a write is taken, and the first read answered hides it.
TEST (WebPanelScripts, CorePageScriptShowsAReadThatFailed)
{
    const juce::StringArray expected {
        "read refused: shown  | KWriteError Values not read: Parameter access is not available on this controller.",
        "write refused: shown 310 | KWriteError Value not written: Parameter access is not available on this controller.",
        "write taken: shown 320 | KWriteError Values not read: Parameter access is not available on this controller.",
        "read unanswered: shown  | KWriteError Values not read: The controller did not answer.",
        "read unreadable: shown  | KWriteError Values not read: The controller's answer could not be read.",
        "read answered: shown 250 | hidden",
    };
    EXPECT_EQ (expected.joinIntoString ("\n"), runCoreScript (coreScriptReads));
}
