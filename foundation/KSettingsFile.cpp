/*
 * Stores the shared settings object as the attributes of one XML element and reads them back. A
 * save goes through the envelope saver, which calls back to write the element; a load takes the
 * element out of the parsed document and assigns the fields one by one. False flags and some zero
 * or empty values are left out of the file, and the reader gives those same values when an
 * attribute is absent, so both sides must be changed together. The functions that change a list
 * set the modified flag before they save, and a successful save clears it.
 */
#include "foundation/KSettingsFile.h"

#include "foundation/KAppFolders.h"
#include "foundation/KCheckedAttributes.h"
#include "foundation/KLogger.h"
#include "foundation/KSafeFileSave.h"
#include "foundation/KSystemSettings.h"
#include "foundation/KTextConversions.h"
#include "foundation/KUserFiles.h"
#include "foundation/KXmlEnvelope.h"
#include "foundation/KXmlNames.h"

namespace
{

    // The save and the load both compare the result with an empty file, which stands for an
    // application data folder that is not set.
    juce::File settingsFile()
    {
        return KUtility::KgetAppDataFile (KXmlNames::kSettingsFileName);
    }

    /** One attribute per write, stopping for good at the first failure. Every text value is
        escaped, so a quote, ampersand or less-than sign in a stored text cannot make the file
        unreadable. */
    class AttributeWriter
    {
    public:
        explicit AttributeWriter (juce::OutputStream& s) : stream (s) {}

        // The name is written as it is, so it must already be a valid attribute name; the value
        // alone is escaped. The leading space separates the attribute from the tag name or from
        // the attribute before it.
        void text (const juce::String& name, const juce::String& value)
        {
            if (ok)
                ok = KUtility::KwriteStringToStream (stream, " " + name + "=\"" + KUtility::KescapeXMLText (value) + "\"");
        }

        void integer (const juce::String& name, int value) { text (name, juce::String (value)); }
        // A false flag writes nothing, and readFlag gives false for a missing attribute, so the
        // value survives the round trip. For the same reason a flag that starts out true, such as
        // displayStartup, must load as false when it is absent.
        void flag (const juce::String& name, bool value) { if (value) text (name, KXmlNames::kTrue); }
        void integerIfNotZero (const juce::String& name, int value) { if (value != 0) integer (name, value); }
        void textIfNotEmpty (const juce::String& name, const juce::String& value) { if (value.isNotEmpty()) text (name, value); }

        // Once false it stays false, because text() assigns it only while it is true. A caller can
        // therefore write a long run of attributes and test the outcome once at the end.
        bool ok = true;

    private:
        // Not owned; the stream must outlive the writer.
        juce::OutputStream& stream;
    };

    // The comparison is exact, so a different spelling or letter case reads as false, just as a
    // missing attribute does.
    bool readFlag (const juce::XmlElement& e, const char* name) { return e.getStringAttribute (name) == KXmlNames::kTrue; }

    // The fallback is for a missing attribute only. One that is present without leading digits
    // reads as 0: an offline tolerance of "x" gives 0, while no attribute at all gives 3.
    int readInteger (const juce::XmlElement& e, const juce::String& name, int ifAbsent)
    {
        return e.hasAttribute (name) ? KUtility::KparseLeadingInteger (e.getStringAttribute (name)) : ifAbsent;
    }

    /** A settings file that was refused is moved aside under a name that says so, before the
        next save writes the defaults in its place. */
    constexpr KUserFileKind kSettingsFileKind { "KUtility::KloadSystemSettings", "settings file", KXmlNames::kSystemSettings,
                                                "the defaults apply" };

    /** A text of the settings file, cut to the length of a one-line text. */
    juce::String readText (const juce::XmlElement& e, const juce::String& name)
    {
        return KUtility::KreadLineTextAttribute (e, name);
    }

    // The opening tag is left unclosed so that the attributes can be added to it, and the ">"
    // follows them. The && chain keeps this order and ends at the first failed write, whose false
    // goes back to the envelope saver.
    bool writeSettingsElement (juce::OutputStream& stream)
    {
        return KUtility::KwriteStringToStream (stream, juce::String ("\n<") + KXmlNames::kSystemSettings)
            && KUtility::KwriteSystemSettingsXML (stream)
            && KUtility::KwriteStringToStream (stream, ">")
            && KUtility::KwriteStringToStream (stream, juce::String ("\n</") + KXmlNames::kSystemSettings + ">\n");
    }
}

namespace KUtility
{
    bool KsaveSystemSettings()
    {
        const auto target = settingsFile();
        if (target == juce::File())
            return false;

        // Any other result returns before the flag is cleared, so the settings still count as
        // modified after a failed save.
        if (KsaveEnvelopedXMLFile (target, KXmlNames::kSettingsFileName, K_XML_TYPE_SYSTEM, writeSettingsElement) != K_SAVE_OK)
            return false;

        KgetSystemSettings().modified = false;
        return true;
    }

    bool KwriteSystemSettingsXML (juce::OutputStream& stream)
    {
        using namespace KXmlNames;

        const auto& s = KgetSystemSettings();
        AttributeWriter w (stream);

        w.integer (kLanguage, s.language);
        w.integer (kRegion, s.region);
        w.flag (kSuperUser, s.superUser);
        w.flag (kFactoryMode, s.factoryMode);
        w.flag (kSupportMode, s.supportMode);
        w.flag (kDisplayStartup, s.displayStartup);
        w.flag (kSkipDante, s.skipDante);
        w.flag (kLogToFile, s.logToFile.load());
        w.flag (kLogDspDebug, s.logDspDebug);
        w.text (kLastUsedIP, s.lastUsedIP);
        w.text (kLastUsedMAC, s.lastUsedMAC);
        w.integerIfNotZero (kLastControlWidth, s.lastControlWidth);
        w.integerIfNotZero (kLastControlHeight, s.lastControlHeight);
        w.integer (kEditingSimplifyCount, s.editingSimplifyCount);
        w.integer (kOfflineTolerance, s.offlineTolerance);
        w.flag (kFullParamRead, s.fullParamRead);
        w.integer (kDspPeriodicRead, s.dspPeriodicRead);
        w.integer (kThirdPartyPeriodicRead, s.thirdPartyPeriodicRead);

        // The language number is part of the key: the font of language 3 is stored under the
        // prefix followed by 3. The reader builds the same keys, so renumbering the languages
        // would give existing files' fonts to the wrong language.
        for (int language = 0; language < kNumLanguages; ++language)
        {
            const auto& font = s.selectedFont[(size_t) language];
            if (font.isNotEmpty())
            {
                w.text (kSelectedFontPrefix + juce::String (language), font);
                w.integer (kFontSizePrefix + juce::String (language), s.fontSize[(size_t) language]);
            }
        }

        // Empty slots are skipped, but the others keep their slot number, so an entry returns to
        // the same place when it is loaded.
        for (int slot = 0; slot < kNumRecentProjects; ++slot)
            w.textIfNotEmpty (kRecentPrefix + juce::String (slot), s.recentProjects[(size_t) slot]);

        w.flag (kAdvanceProperty, s.advanceProperty);
        w.textIfNotEmpty (kCalvoriaBrandTree, s.calvoriaBrandTreeState);
        w.textIfNotEmpty (kCalvoriaTypeTree, s.calvoriaTypeTreeState);
        w.textIfNotEmpty (kDspTree, s.dspTreeState);
        w.textIfNotEmpty (kControlTree, s.controlTreeState);
        w.textIfNotEmpty (kCtlTree, s.ctlTreeState);

        return w.ok;
    }

    bool KloadSystemSettings()
    {
        const auto file = settingsFile();
        if (file == juce::File() || ! file.exists())
            return false;

        // Whatever the root is called; the header is not examined.
        const auto document = KreadUserFile (file, kSettingsFileKind);
        // The element is part of the tree that document holds, so document must stay alive until
        // the fields have been read.
        const auto* element = document != nullptr ? KfindChildElementIgnoringCase (*document, KXmlNames::kSystemSettings) : nullptr;
        return element != nullptr && KreadSystemSettingsXML (*element);
    }

    // Assigns the fields and nothing else: the modified flag keeps its value, the text tables are
    // not switched to the loaded language, and the loaded font is not applied to the
    // look-and-feel.
    bool KreadSystemSettingsXML (const juce::XmlElement& e)
    {
        using namespace KXmlNames;

        auto& s = KgetSystemSettings();

        // The language indexes seven-entry arrays and the text columns; a hand-edited value
        // outside them counts as English.
        const int language = readInteger (e, kLanguage, 0);
        s.language = (language >= 0 && language < kNumLanguages) ? language : 0;

        s.region = readInteger (e, kRegion, 0);
        s.superUser = readFlag (e, kSuperUser);
        s.factoryMode = readFlag (e, kFactoryMode);
        s.supportMode = readFlag (e, kSupportMode);
        s.displayStartup = readFlag (e, kDisplayStartup);
        s.skipDante = readFlag (e, kSkipDante);
        s.logToFile = readFlag (e, kLogToFile);
        s.logDspDebug = readFlag (e, kLogDspDebug);
        s.lastUsedIP = readText (e, kLastUsedIP);
        s.lastUsedMAC = readText (e, kLastUsedMAC);
        s.lastControlWidth = readInteger (e, kLastControlWidth, 0);
        s.lastControlHeight = readInteger (e, kLastControlHeight, 0);
        s.editingSimplifyCount = readInteger (e, kEditingSimplifyCount, 0);
        // The fallback 3 here, and the 5 for the third-party period below, equal the defaults that
        // KinitializeSystemSettings sets; change them together.
        s.offlineTolerance = readInteger (e, kOfflineTolerance, 3);
        s.fullParamRead = readFlag (e, kFullParamRead);
        s.dspPeriodicRead = readInteger (e, kDspPeriodicRead, 0);
        s.thirdPartyPeriodicRead = readInteger (e, kThirdPartyPeriodicRead, 5);

        for (int language = 0; language < kNumLanguages; ++language)
        {
            // A missing size reads as option 1, the same value the initial defaults give each
            // language.
            s.fontSize[(size_t) language] = readInteger (e, kFontSizePrefix + juce::String (language), 1);
            s.selectedFont[(size_t) language] = readText (e, kSelectedFontPrefix + juce::String (language));
        }

        for (int slot = 0; slot < kNumRecentProjects; ++slot)
            s.recentProjects[(size_t) slot] = readText (e, kRecentPrefix + juce::String (slot));

        s.advanceProperty = readFlag (e, kAdvanceProperty);
        s.calvoriaBrandTreeState = readText (e, kCalvoriaBrandTree);
        s.calvoriaTypeTreeState = readText (e, kCalvoriaTypeTree);
        s.dspTreeState = readText (e, kDspTree);
        s.controlTreeState = readText (e, kControlTree);
        s.ctlTreeState = readText (e, kCtlTree);
        return true;
    }

    void KaddRecentProjectFile (const juce::String& path)
    {
        auto& recent = KgetSystemSettings().recentProjects;

        // A copy: callers pass entries of the list itself, which the pass below moves.
        const juce::String newPath (path);
        // Holds the entry that still needs a slot. With A, B, C listed and C added, the pass puts
        // C in the first slot and carries A, puts A in the second and carries B, then puts B in
        // the third, where C was, and stops: C, A, B.
        juce::String carried (newPath);

        // Entries move down one slot until the old place of the path is reached; a path
        // that was not listed pushes the last entry out.
        for (auto& slot : recent)
        {
            // Must be taken before the swap, which puts a different path into the slot.
            const bool wasHere = (slot == newPath);
            std::swap (slot, carried);
            if (wasHere)
                break;
        }

        KgetSystemSettings().modified = true;
        // The result is not used; after a failed save the new order stays in memory and modified
        // stays true.
        KsaveSystemSettings();
    }

    bool KremoveLuaDriverId (int luaDriverId)
    {
        auto& s = KgetSystemSettings();
        // The identifier is gone from the list in memory even when the save below fails.
        s.luaDriverIds.removeAllInstancesOf (luaDriverId);
        s.modified = true;
        return KsaveSystemSettings();
    }
}
