#include "devices/KCalvoriaSMDevice.h"

#include "devices/KCalvoriaPanelSupport.h"
#include "foundation/KAppFolders.h"
#include "foundation/KEditionLookups.h"
#include "foundation/KLogger.h"
#include "foundation/KPathTexts.h"
#include "foundation/KSafeFileSave.h"
#include "foundation/KScriptText.h"
#include "foundation/KSystemSettings.h"
#include "foundation/KTextConversions.h"
#include "pages/KWebParameterPageMap.h"
#include "project/KControlPanelWebContainer.h"
#include "project/KProjectContainer.h"
#include "project/KProjectScheduleComponent.h"
#include "project/KProjectThirdPartyControlComponent.h"
#include "project/KProjectXmlNames.h"

#include <new>

namespace
{
    constexpr int smConfigFileFailed = 2;
    constexpr const char* smConfigPageError = "\nError compiling web control page.";
    constexpr const char* smConfigRecordError = "\nError generating config file.";
    constexpr const char* smConfigDeclaration = "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n";

    /** One configuration file made anew: written into memory, it replaces the file only
        whole, through the safe save, when it closes. It can be made where the path names no
        folder and its folder can be made. Writes after a failed one are skipped. */
    class SMConfigFile
    {
    public:
        explicit SMConfigFile (const juce::File& target)
            : file (target),
              usable (target != juce::File() && ! target.isDirectory() && target.getParentDirectory().createDirectory().wasOk())
        {
        }

        bool isOpen() const noexcept { return usable; }

        juce::OutputStream& getStream() { return bytes; }

        void write (const juce::String& text)
        {
            written = written && KUtility::KwriteStringToStream (bytes, text);
        }

        /** Puts the file in place; whether everything reached it. */
        bool close()
        {
            return written && usable
                && KUtility::KsaveFileSafely (file, [this] (juce::OutputStream& stream) { return stream.write (bytes.getData(), bytes.getDataSize()); });
        }

    private:
        juce::File file;
        bool usable;
        juce::MemoryOutputStream bytes;
        bool written = true;

        JUCE_DECLARE_NON_COPYABLE (SMConfigFile)
    };

    juce::File smConfigWebFile (const juce::String& name)
    {
        return KUtility::KgetAppDataFile (juce::String (KProjectXml::kWebFolderName) + "/" + name);
    }

    void smConfigFail (int& resultCode, juce::String& errorText, const char* text)
    {
        resultCode = smConfigFileFailed;
        errorText << text;
    }

    /** The home page's button of one page. The page name is shown as an attribute value and
        its file base travels as a query value inside a script string inside an attribute: each
        is escaped for where it stands, so that plain names are written as they are, no name
        can add markup or script, and a "&", "#" or "?" in a name stays part of the page. */
    juce::String smConfigPageButton (const juce::String& name, const juce::String& base)
    {
        return "<div><input class=\"KPageButton\" type=\"button\" value=\"" + KUtility::KescapeXMLText (name)
             + "\" onClick=\"window.location='cgi/KLogin.php?PAGE="
             + KUtility::KescapeXMLText (KUtility::KescapeJavaScriptText (juce::URL::addEscapeChars (base, true)))
             + ".html'\"></div>\n";
    }

    juce::String smConfigPasswordEntry (const juce::String& base, const juce::String& password)
    {
        return "<PAGE>\n  <PAGE_NAME>" + KUtility::KescapeXMLText (base) + ".html</PAGE_NAME>\n  <PASSWORD>"
             + KUtility::KescapeXMLText (password) + "</PASSWORD>\n</PAGE>\n";
    }

    juce::String smConfigHomePageHead()
    {
        const auto& edition = KUtility::KgetEditionName();
        return juce::String ("<!DOCTYPE html>\n<html lang=\"en\">\n")
             + "<head>\n<meta charset=\"utf-8\" name=\"viewport\" content=\"width=device-width; initial-scale=1.0; maximum-scale=1.0;\">\n"
             + "<title>" + edition + " Web Control Home</title>\n"
             + "<link rel=\"stylesheet\" href=\"styles/KHome.css\" />\n"
             + "</head>\n<body bgcolor=\"black\">\n"
             + "<div class=\"KHeader\">\n<p>" + edition + " Web Control Home</p></div>\n"
             + "<div class=\"KButtonList\" align=\"center\">\n";
    }

    juce::String smConfigNoPageMessage()
    {
        return juce::String ("<div class=\"KMessage\">\n<p>No control page defined!</p></div>\n")
             + "<div class=\"KMessage\">\n<p>Please use \"" + KUtility::KgetSystemSettings().appName
             + "\" to setup web control page</p></div>\n";
    }

    /** Both writers of a configuration record file: the head, each item's record and the tail. */
    struct SMConfigRecordFile
    {
        const char* fileName;
        const char* listElement;
        const char* createFailedLog;
        const char* writeFailedLog;
    };

    /** Writes one record file from the items; the record writer answers false for an item
        that fails. */
    template <typename WriteRecord>
    bool smConfigWriteRecordFile (const SMConfigRecordFile& kind, const juce::Array<KBaseObject*>& items, int& resultCode,
                                  juce::String& errorText, WriteRecord&& writeRecord)
    {
        try
        {
            SMConfigFile file (KUtility::KgetAppDataFile (kind.fileName));
            if (! file.isOpen())
            {
                KUtility::KwriteLogText (K_LOG_ERROR, kind.createFailedLog);
                return false;
            }

            file.write (juce::String (smConfigDeclaration) + "<KELVAN>\n<" + kind.listElement + ">\n");
            for (auto* item : items)
            {
                if (! writeRecord (item, file.getStream()))
                {
                    smConfigFail (resultCode, errorText, smConfigRecordError);
                    return false;
                }
            }

            file.write (juce::String ("</") + kind.listElement + ">\n</KELVAN>");
            if (file.close())
                return true;
        }
        catch (const std::bad_alloc&)
        {
        }

        // A write that did not reach the file leaves it as unusable as running out of memory.
        KUtility::KwriteLogText (K_LOG_ERROR, kind.writeFailedLog);
        return false;
    }
}

bool KCalvoriaSMDevice::KgenericCompileWebPanels (KProjectContainer* project, const KDeviceIDTable& deviceIDs,
                                                  const KDeviceIDTable& dspDeviceIDs, const KDSPTypeTable& dspTypes,
                                                  const KProtocolDescriptionTable& protocols,
                                                  const juce::Array<KBaseObject*>& webPages, int& resultCode, juce::String& errorText)
{
    // The page-object map lives only for this compile, so that every exit leaves it empty.
    KWebParameterPageMap pageMap;
    int pageCounter = 0;

    try
    {
        SMConfigFile home (smConfigWebFile ("index.html"));
        SMConfigFile server (smConfigWebFile ("webserver.conf"));
        SMConfigFile passwords (smConfigWebFile ("password.conf"));
        if (! (home.isOpen() && server.isOpen() && passwords.isOpen()))
        {
            KUtility::KwriteLogText (K_LOG_ERROR, "KCalvoriaSMDevice::KgenericCompileWebPanels: Cannot create web files. Web Panel NOT saved!");
            return false;
        }

        passwords.write ("<KELVAN>\n");
        home.write (smConfigHomePageHead());


        if (webPages.isEmpty())
            home.write (smConfigNoPageMessage());

        for (auto* child : webPages)
        {
            auto* page = dynamic_cast<KControlPanelWebContainer*> (child);
            if (page == nullptr)
                continue;

            const auto& name = page->KgetName();
            const auto base = KUtility::KgetWebPageFileBase (name);

            if (! page->KremapControlDevices (deviceIDs, dspDeviceIDs, protocols, dspTypes, resultCode, errorText)
                || ! page->KgenerateContainerWebFiles (pageMap, pageCounter))
            {
                smConfigFail (resultCode, errorText, smConfigPageError);
                return false;
            }

            home.write (smConfigPageButton (name, base));
            if (page->KhasPassword())
                passwords.write (smConfigPasswordEntry (base, page->KgetPassword()));
        }

        home.write ("</div>\n</body>\n</html>\n");
        passwords.write ("</KELVAN>");

        server.write (juce::String (smConfigDeclaration) + "<KELVAN>\n<DSP_DATA>\n");
        for (auto* child : webPages)
        {
            auto* page = dynamic_cast<KControlPanelWebContainer*> (child);
            if (page != nullptr && ! page->KgenerateContainerDSPData (server.getStream(), pageMap))
            {
                smConfigFail (resultCode, errorText, smConfigRecordError);
                return false;
            }
        }

        server.write ("</DSP_DATA>\n</KELVAN>");

        const bool homeClosed = home.close();
        const bool serverClosed = server.close();
        if (passwords.close() && homeClosed && serverClosed)
        {
            if (project == nullptr)
                return false;

            // The controller keeps its previous project file when this one cannot be written.
            project->KgenerateProjectWebConfigFile();
            return true;
        }
    }
    catch (const std::bad_alloc&)
    {
    }

    KUtility::KwriteLogText (K_LOG_ERROR, "KCalvoriaSMDevice::KgenericCompileWebPanels: Cannot generate web files. Web Panel NOT saved!");
    return false;
}

bool KCalvoriaSMDevice::KgenericCompileScheduler (const juce::Array<KBaseObject*>& items, int& resultCode, juce::String& errorText)
{
    static constexpr SMConfigRecordFile kind { "scheduler.conf", "SCHEDULE_LIST",
                                               "KCalvoriaSMDevice::KgenericCompileScheduler: Cannot create config files. Scheduler NOT saved!",
                                               "KCalvoriaSMDevice::KgenericCompileScheduler: Cannot schedule config files. Web Data NOT saved!" };

    return smConfigWriteRecordFile (kind, items, resultCode, errorText, [] (KBaseObject* item, juce::OutputStream& stream)
    {
        // Other kinds of child are no schedules and are left out.
        auto* entry = dynamic_cast<KProjectScheduleComponent*> (item);
        return entry == nullptr || entry->KwriteScheduleText (stream);
    });
}

bool KCalvoriaSMDevice::KgenericCompile3rdPartyControl (const juce::Array<KBaseObject*>& items, const KDeviceIDTable& deviceIDs,
                                                        int& resultCode, juce::String& errorText)
{
    static constexpr SMConfigRecordFile kind {
        "translator.conf", "TRANSLATOR_TABLE",
        "KCalvoriaSMDevice::KgenericCompile3rdPartyControl: Cannot create config files. translation XML NOT saved!",
        "KCalvoriaSMDevice::KgenericCompile3rdPartyControl: Cannot generate config files. translation XML NOT saved!"
    };

    return smConfigWriteRecordFile (kind, items, resultCode, errorText, [&deviceIDs] (KBaseObject* item, juce::OutputStream& stream)
    {
        auto* entry = dynamic_cast<KProjectThirdPartyControlComponent*> (item);
        return entry != nullptr && entry->KupdateDevicePhysicalID (deviceIDs) && entry->KwriteDSPControlText (stream);
    });
}
