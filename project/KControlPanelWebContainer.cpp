/*
 * Turns a web page's objects into an HTML page with its object-list script, and into DSP records
 * for the web server. File generation checks the targets, has both texts composed in memory, saves
 * them and only then advances the shared page index. Composing writes the opening of both texts,
 * lets each sizable child add its part to both, and closes them. The DSP pass walks the children
 * in the same order but touches no files. One parameter context is handed through to all the
 * objects.
 */
#include "project/KControlPanelWebContainer.h"

#include "foundation/KEditionLookups.h"
#include "foundation/KLogger.h"
#include "foundation/KPathTexts.h"
#include "foundation/KSafeFileSave.h"
#include "foundation/KSystemSettings.h"
#include "foundation/KTextConversions.h"
#include "project/KProjectXmlNames.h"

namespace
{
    // The links are written in this order, and in CSS a later sheet wins over an earlier one at
    // equal specificity, so moving a name can change how the page looks.
    constexpr const char* webPageStyleSheets[] = { "KHome.css", "KSlider.css", "KLabel.css", "KButton.css", "KMeter.css", "KImage.css",
                                                   "KOption.css", "KTextDial.css", "KPresetButton.css", "KRectangle.css", "KLed.css" };

    // Each name here has a style sheet of the same base name above. KBaseCore.js is not in the
    // table because it is written separately, ahead of the object list.
    constexpr const char* webPageScripts[] = { "KSlider.js", "KLabel.js", "KButton.js", "KMeter.js", "KImage.js",
                                               "KOption.js", "KTextDial.js", "KPresetButton.js", "KRectangle.js", "KLed.js" };

    /** Writes the texts one write each, in order; false at the first that fails. */
    bool webPageWriteAll (juce::OutputStream& stream, std::initializer_list<juce::String> texts)
    {
        for (const auto& text : texts)
            if (! KUtility::KwriteStringToStream (stream, text))
                return false;

        return true;
    }
}

KControlPanelWebContainer::KControlPanelWebContainer()
    : KControlPanelContainer (KProjectXml::WEB_PANEL, "KControlPanelWebContainer", 4, 6)
{
}

KControlPanelWebContainer::~KControlPanelWebContainer() = default;

bool KControlPanelWebContainer::KgenerateContainerWebFiles (KWebParameterPageMap& context, int& pageIndex)
{
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED

    const auto fileBase = KUtility::KgetWebPageFileBase (KgetName());
    if (fileBase.isEmpty())
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KControlPanelWebContainer::KgenerateContainerWebFiles: Web page name is null or empty string. Web Panel NOT saved!");
        return false;
    }

    // Without an application data folder the paths would start at the file system's root.
    const auto folderText = KUtility::KgetSystemSettings().appDataFolder.Kget();
    juce::File pageFile, objectListFile;
    // Any other folder text leaves both files default-constructed, which canTake turns down, so
    // this case ends in the same logged failure as a target that cannot be made.
    if (juce::File::isAbsolutePath (folderText))
    {
        const auto webFolder = juce::File (folderText).getChildFile (KProjectXml::kWebFolderName);
        pageFile = webFolder.getChildFile (fileBase + ".html");
        objectListFile = webFolder.getChildFile (KProjectXml::kWebScriptFolderName)
                             .getChildFile (KProjectXml::kWebObjectListPrefix + juce::String (pageIndex) + ".js");
    }

    // Besides testing the target, this creates its missing parent folders, so the web and script
    // folders may exist afterwards even if the page later fails.
    const auto canTake = [] (const juce::File& file)
    {
        return file != juce::File() && ! file.isDirectory() && file.getParentDirectory().createDirectory().wasOk();
    };
    if (! canTake (pageFile) || ! canTake (objectListFile))
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KControlPanelWebContainer::KgenerateContainerWebFiles: Cannot create web files. Web Panel NOT saved!");
        return false;
    }

    // Both files are made in memory first: a page that fails leaves the files as they were.
    juce::MemoryOutputStream page, objectList;
    if (! KwriteContainerWebFiles (page, objectList, context, pageIndex))
        return false;

    const auto save = [] (const juce::File& file, const juce::MemoryOutputStream& bytes)
    {
        return KUtility::KsaveFileSafely (file, [&bytes] (juce::OutputStream& stream)
                                          { return stream.write (bytes.getData(), bytes.getDataSize()); });
    };
    const bool pageWritten = save (pageFile, page);
    // The script is saved even when the page was not, because save stands to the left of the &&.
    // The two files are replaced separately, so after a failure one can be new and the other old.
    if (! (save (objectListFile, objectList) && pageWritten))
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KControlPanelWebContainer::KgenerateContainerWebFiles: Error writing web files. Web Panel NOT saved!");
        return false;
    }

    // Raised only after both saves, so a failed page does not use up a number: if page 3 fails,
    // the next call tries 3 again, and if it succeeds, the next page gets 4.
    ++pageIndex;
    return true;
}

bool KControlPanelWebContainer::KwriteContainerWebFiles (juce::OutputStream& page, juce::OutputStream& objectList,
                                                        KWebParameterPageMap& context, int pageIndex)
{
    // The name reaches the title and the header as HTML text, never as markup.
    const auto shownName = KUtility::KescapeXMLText (KgetName());
    const juce::String index (pageIndex);

    juce::StringArray head { "<!DOCTYPE html>\n<html lang=\"en\">\n",
                             "<head>\n<meta charset=\"utf-8\" name=\"viewport\" content=\"width=device-width; initial-scale=1.0; maximum-scale=1.0;\">\n",
                             "<title>" + KUtility::KgetEditionName() + " Web Control - " + shownName + "</title>\n" };

    for (const auto* sheet : webPageStyleSheets)
        head.add ("<link rel=\"stylesheet\" href=\"styles/" + juce::String (sheet) + "\" type=\"text/css\" />\n");

    // Browsers run plain script tags in document order, so the core comes first, then this page's
    // object list, then the object scripts. The list's name must be built exactly as in
    // KgenerateContainerWebFiles, or the page would ask for another file.
    head.add ("<script src=\"javascript/KBaseCore.js\"> </script>\n");
    head.add ("<script src=\"javascript/" + juce::String (KProjectXml::kWebObjectListPrefix) + index + ".js\"> </script>\n");

    for (const auto* script : webPageScripts)
        head.add ("<script src=\"javascript/" + juce::String (script) + "\"> </script>\n");

    head.addArray ({ "</head>\n",
                     "<body bgcolor=\"black\" onload=\"KscreenInit()\">\n",
                     "<div class=\"KPageHeader\">\nPage - " + shownName + "\n</div>\n",
                     "<input class=\"KHomeButton\" type=\"button\" value=\"Home\" onClick=\"window.location='index.html'\">\n",
                     "<div>\n" });

    bool written = true;
    // After the first failed write the short circuit skips the remaining texts.
    for (const auto& text : head)
        written = written && KUtility::KwriteStringToStream (page, text);

    // The script is left open inside KscreenInit on purpose: what the objects append to the list
    // becomes the body of that function, which the page's onload runs once everything has loaded.
    written = written
           && webPageWriteAll (objectList, { "var G_pageIndex = " + index + ";\n",
                                             "var G_objectList = new Array(" + juce::String (KgetNumChildren()) + ");\n",
                                             "function KscreenInit()\n{\n" });
    if (! written)
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KControlPanelWebContainer::KgenerateContainerWebFiles: Error writing web files. Web Panel NOT saved!");
        return false;
    }

    // Done before the walk, which looks children up by their order number.
    KcompactChildOrder();
    int objectCount = 0;
    int order = 0;
    // The loop has no step of its own and relies on KgetChildByOrder to move order on. Children
    // that are not sizable components are passed over and add nothing to either text.
    while (auto* child = KgetChildByOrder (order))
    {
        // An object that fails has said why; the page stops there.
        if (auto* object = dynamic_cast<KSizableComponent*> (child))
            if (! object->KgenerateWebFiles (&page, &objectList, context, pageIndex, objectCount))
                return false;
    }

    // Ends the function opened before the walk, so the initialising call runs after all the
    // entries the objects added.
    written = KUtility::KwriteStringToStream (objectList, "KobjectListInit();\n}\n");

    // The count comes from the objects' writers, not from the number of children, so a page whose
    // children wrote no object also shows the hint.
    if (written && objectCount <= 0)
        written = webPageWriteAll (page, { "<div class=\"KMessage\">\n<p>No control object defined!</p></div>\n",
                                           "<div class=\"KMessage\">\n<p>Please use \"" + KUtility::KgetSystemSettings().appName
                                               + "\" to setup web control page</p></div>\n" });

    // Closes the div that the head texts left open around the objects' HTML.
    written = written && webPageWriteAll (page, { "</div>\n</body>\n", "</html>\n" });
    if (! written)
        KUtility::KwriteLog (K_LOG_ERROR, "KControlPanelWebContainer::KgenerateContainerWebFiles: Error writing web files. Web Panel NOT saved!");

    return written;
}

bool KControlPanelWebContainer::KgenerateContainerDSPData (juce::OutputStream& stream, KWebParameterPageMap& context)
{
    // Uses the same walk as KwriteContainerWebFiles, so records follow the order of the objects on
    // the page. Records appended before a failing object stay in the stream.
    KcompactChildOrder();
    int order = 0;
    while (auto* child = KgetChildByOrder (order))
        if (auto* object = dynamic_cast<KSizableComponent*> (child))
            if (! object->KgenerateWebParameterRecords (&stream, context))
                return false;

    return true;
}
