/*
 * Turns the process-wide state of a test program into a list of name=value lines, finds the lines
 * that differ between two such lists, and puts the state back. Describing only reads: it collects
 * settings, registries, services and environment in a fixed sequence, then appends the lines of
 * the registered extensions. Comparing pairs lines by position, so that sequence has to be the
 * same before and after a test. Resetting works from users to what they use: environment,
 * extensions, running commands, proxies and services go before the settings and definitions. The
 * starting environment has to be captured before the first reset, and extensions have to be
 * registered before the first description.
 */
#include "tests/support/KProcessState.h"

#include "definitions/KDefinitionDocumentSource.h"
#include "definitions/KDefinitionLibraryManager.h"
#include "definitions/KGenericProtocolDefinition.h"
#include "definitions/KObjectDefinitionLibrary.h"
#include "dsp/KUniqueAudioIOBufferID.h"
#include "dsp/KUniqueLogicIOBufferID.h"
#include "foundation/KDXFExportContext.h"
#include "foundation/KEditionLookups.h"
#include "foundation/KLocalizedText.h"
#include "foundation/KLogger.h"
#include "foundation/KLookAndFeelSeam.h"
#include "foundation/KModalDialogs.h"
#include "foundation/KSystemSettings.h"
#include "model/KObjectFactory.h"
#include "model/modules/KDeviceValueSource.h"
#include "proxies/KDSPProxy.h"
#include "proxies/KDSPProxyManager.h"
#include "proxies/KProxyProcessorPool.h"
#include "services/KCalvoriaMessage.h"
#include "services/KDeviceServices.h"
#include "services/KGenericDSPService.h"
#include "startup/KCoreStartUp.h"
#include "thirdparty/KLuaDeviceDriverManager.h"

#include <cstdlib>
#include <optional>
#include <typeinfo>
#include <vector>

namespace KTest
{
    namespace
    {
        // A describe and reset pair for state this layer does not know. Both are called without a
        // check, so neither may be empty: calling an empty std::function throws.
        struct StateExtension
        {
            std::function<juce::StringArray()> describe;
            std::function<void()> reset;
        };

        // The list is built on first use, so a caller need not care which source file's statics
        // are initialised first. Nothing locks it: registration must not overlap a description or
        // a reset.
        std::vector<StateExtension>& extensions()
        {
            static std::vector<StateExtension> list;
            return list;
        }

        // HOME and the working folder as the test program found them.
        struct Environment
        {
            // Meaningful only when hadHome is true. The separate flag keeps a HOME that was set to
            // empty text apart from one that was not set.
            juce::String home;
            bool hadHome = false;
            juce::File workingFolder;
        };

        // Written by KrememberStartingEnvironment and read by KresetProcessState. Until it is
        // written, hadHome is false, and a reset would remove HOME from the environment.
        Environment& originalEnvironment()
        {
            static Environment environment;
            return environment;
        }

        juce::String flag (bool value) { return value ? "1" : "0"; }

        // Makes one value of a list, so that a list takes a single line: "a" and "b" become
        // "[a|b]", and no items become "[]".
        juce::String joined (const juce::StringArray& items) { return "[" + items.joinIntoString ("|") + "]"; }

        // Converts each item with juce::String, so numbers and texts both work: 3 and 7 become
        // "[3|7]". The order of the items is kept, so a list that was merely reordered counts as
        // changed.
        template <typename Container>
        juce::String joinedValues (const Container& items)
        {
            juce::StringArray texts;
            for (const auto& item : items)
                texts.add (juce::String (item));
            return joined (texts);
        }

        // Every field of the settings object; a field added to it must be added here, or a
        // test that leaves it changed goes unnoticed.
        void describeSettings (juce::StringArray& lines)
        {
            const auto& s = KUtility::KgetSystemSettings();
            // Gives each line its prefix: a language of 2 becomes "settings.language=2". The text
            // before the first "=" is what names the setting in a reported difference.
            const auto add = [&lines] (const char* name, const juce::String& value) { lines.add (juce::String ("settings.") + name + "=" + value); };

            // Pointers are recorded as present or absent, here and for the look-and-feel objects
            // below. Swapping one object for another leaves the line at 1; setting or clearing the
            // pointer changes it.
            add ("systemDeviceID", flag (s.systemDeviceID != nullptr));
            add ("webBrowserEnabled", flag (s.webBrowserEnabled));
            // The flag is state of its own: a test that restores a setting's value but leaves this
            // flag changed still shows a difference.
            add ("modified", flag (s.modified.load()));
            add ("superUser", flag (s.superUser));
            add ("factoryMode", flag (s.factoryMode));
            add ("supportMode", flag (s.supportMode));
            add ("noNetworkInterface", flag (s.noNetworkInterface));
            add ("displayStartup", flag (s.displayStartup));
            add ("advanceManagement", flag (s.advanceManagement));
            add ("skipDante", flag (s.skipDante));
            add ("logToFile", flag (s.logToFile.load()));
            add ("logDspDebug", flag (s.logDspDebug));
            add ("nativeControlStringEnabled", flag (s.nativeControlStringEnabled));
            add ("language", juce::String (s.language));
            add ("region", juce::String (s.region));
            add ("appDataFolder", s.appDataFolder);
            add ("userDirectory", s.userDirectory);
            add ("appName", s.appName);
            add ("appTitle", s.appTitle);
            add ("appVersion", s.appVersion);
            add ("lastUsedIP", s.lastUsedIP);
            add ("lastUsedMAC", s.lastUsedMAC);
            add ("lastControlWidth", juce::String (s.lastControlWidth));
            add ("lastControlHeight", juce::String (s.lastControlHeight));
            add ("recentProjects", joinedValues (s.recentProjects));
            add ("calvoriaBrandTreeState", s.calvoriaBrandTreeState);
            add ("calvoriaTypeTreeState", s.calvoriaTypeTreeState);
            add ("dspTreeState", s.dspTreeState);
            add ("ctlTreeState", s.ctlTreeState);
            add ("controlTreeState", s.controlTreeState);
            add ("localIPAddresses", joined (s.localIPAddresses));
            add ("advanceProperty", flag (s.advanceProperty));
            add ("editingSimplifyCount", juce::String (s.editingSimplifyCount));
            add ("offlineTolerance", juce::String (s.offlineTolerance));
            add ("fullParamRead", flag (s.fullParamRead));
            add ("dspPeriodicRead", juce::String (s.dspPeriodicRead));
            add ("thirdPartyPeriodicRead", juce::String (s.thirdPartyPeriodicRead));
            add ("selectedFont", joinedValues (s.selectedFont));
            add ("fontSize", joinedValues (s.fontSize));
            add ("lookAndFeel", flag (s.lookAndFeel != nullptr));
            add ("tapviewLookAndFeel", flag (s.tapviewLookAndFeel != nullptr));
            add ("tapviewSmallLabelLookAndFeel", flag (s.tapviewSmallLabelLookAndFeel != nullptr));
            add ("tapviewMediumLabelLookAndFeel", flag (s.tapviewMediumLabelLookAndFeel != nullptr));
            add ("tapviewLargeLabelLookAndFeel", flag (s.tapviewLargeLabelLookAndFeel != nullptr));
            add ("luaDriverListVersion", s.luaDriverListVersion);
            add ("luaDriverIds", joinedValues (s.luaDriverIds));
            add ("lastBrowseFolder", s.lastBrowseFolder.getFullPathName());
        }

        void describeLibraries (juce::StringArray& lines)
        {
            // Writes one line per library, named by its number and holding the IDs in the order
            // the library lists them. The cast relies on the library members being numbered from 0
            // up to K_NUM_DEFINITION_LIBRARIES without gaps.
            const auto& manager = KDefinitionLibraryManager::KgetInstance();
            for (int member = 0; member < K_NUM_DEFINITION_LIBRARIES; ++member)
                lines.add ("libraries." + juce::String (member) + "="
                           + joinedValues (manager.KgetLibrary ((KDefinitionLibraryMember) member).KgetDefinitionIDList()));
            lines.add ("libraries.documentLookup=" + juce::String (KUtility::KisDefaultDefinitionDocumentLookup() ? "resources" : "installed"));
            lines.add ("libraries.customProtocolMark=" + juce::String (KGenericProtocolDefinition::KgetCustomIDHighWater()));
        }

        void describeFactory (juce::StringArray& lines)
        {
            // The constructor's type tells a replaced constructor from the one registered before.
            juce::StringArray registrations;
            // Each entry reads as class name, colon, type name. Two constructors made from the
            // same lambda expression share a type, so they look alike here even when they captured
            // different values.
            for (const auto& name : KObjectFactory::KgetRegisteredClassNames())
                registrations.add (name + ":" + KObjectFactory::KgetConstructor (name).target_type().name());
            lines.add ("factory.constructors=" + joined (registrations));
            lines.add ("factory.customButtonTest=" + flag (KObjectFactory::KhasCustomButtonTest()));
            lines.add ("factory.deviceValueReader=" + flag (KDeviceValueSource::KhasReader()));
        }

        void describeDXFContext (juce::StringArray& lines)
        {
            // The whole context shares one line, so a change to one field reports all of them. The
            // image references enter as a count, not by their content.
            const auto& c = KDXFExportContext::KgetInstance();
            lines.add ("dxf.context=" + joined ({ c.folderPath, c.drawingPath, juce::String (c.pageOffsetX), juce::String (c.pageWidth),
                                                  juce::String (c.originX), juce::String (c.originY), flag (c.separateFiles), c.exportPath,
                                                  juce::String (c.imageReferences.size()) }));
        }
    }

    // Lines are appended in a set order because KcompareProcessState matches them by index. A new
    // piece of state needs a line here and a matching step in KresetProcessState; otherwise a
    // change is either missed or carried into the next test.
    juce::StringArray KdescribeProcessState()
    {
        juce::StringArray lines;
        describeSettings (lines);
        lines.add ("log.level=" + juce::String (gLogLevel.load()));
        lines.add ("language.text=" + juce::String (gTextLanguage.load()));
        lines.add ("language.message=" + juce::String (gMessageLanguage.load()));
        lines.add ("language.shortText=" + juce::String (gShortTextLanguage.load()));
        lines.add ("edition=" + juce::String (KUtility::KgetEditionID()));
        lines.add ("allocators.audio=" + flag (gActiveAudioIOBufferID != nullptr));
        lines.add ("allocators.logic=" + flag (gActiveLogicIOBufferID != nullptr));
        lines.add ("dialogHandler=" + flag (KUtility::KgetDialogHandler() != nullptr));
        describeLibraries (lines);
        describeFactory (lines);
        lines.add ("lookAndFeelFactory=" + flag (KUtility::KhasLookAndFeelFactory()));
        describeDXFContext (lines);
        lines.add ("services.calvoriaConsoleDevice=" + flag (KCalvoriaMessage::KgetConsoleDeviceID() != nullptr));
        lines.add ("services.genericProtocols=" + juce::String ((int) KGenericDSPService::KgetInstance().KgetRegisteredProtocols().size()));
        lines.addArray (KDeviceServices::KdescribeDeviceServices());
        lines.add ("thirdparty.luaDrivers=" + juce::String (KLuaDeviceDriverManager::KgetInstance().KgetNumDeviceDrivers()));

        // The pool itself lives on once made; a processor whose command still runs (or that
        // was handed out and never started) outlives the test that queued it. A command that
        // its proxy no longer counts is over, even while its thread is still ending.
        const auto* pool = KProxyProcessorPool::KfindInstance();
        // No pool and an idle pool both give 0, so a test that merely causes the pool to be made
        // shows no change.
        lines.add ("proxies.pendingProcessors=" + juce::String (pool != nullptr ? pool->KgetPendingCount() : 0));

        // getenv returns null for a missing variable, which must not be used as text. The
        // placeholder also keeps a missing HOME distinct from an empty one.
        const char* home = std::getenv ("HOME");
        lines.add (juce::String ("env.HOME=") + (home != nullptr ? home : "(unset)"));
        lines.add ("cwd=" + juce::File::getCurrentWorkingDirectory().getFullPathName());

        // Extensions come last, so the index of a core line does not depend on how many are
        // registered.
        for (const auto& extension : extensions())
            lines.addArray (extension.describe());

        return lines;
    }

    // Also runs from the destructor of KScopedProcessStateReset, so it may run more than once
    // around a single test. The order of the steps matters; a new step belongs after the reset of
    // everything that uses its state.
    void KresetProcessState()
    {
        // HOME first: the settings' defaults read it.
        const auto& original = originalEnvironment();
        if (original.hadHome)
            ::setenv ("HOME", original.home.toRawUTF8(), 1);
        else
            ::unsetenv ("HOME");
        // From here on, relative paths resolve against the starting folder again, also in the
        // extension resets that follow.
        original.workingFolder.setAsCurrentWorkingDirectory();

        // Higher layers first: their objects may use the core's.
        for (auto it = extensions().rbegin(); it != extensions().rend(); ++it)
            it->reset();

        // Commands still running may use anything below. A console that closed released the
        // pool for good; the next test's console needs one again.
        if (auto* pool = KProxyProcessorPool::KfindInstance())
            pool->KreleaseProcessors (10000);
        // Stands outside the check above, so it runs whether or not a pool was found, and after
        // the release when there was one.
        KProxyProcessorPool::KresetReleasedInstanceForTests();

        // A test's DSP proxies point into the definitions of its libraries, which go below: a
        // proxy the next test found again read a protocol that was no longer there.
        KDSPProxyManager::KdeleteInstance();
        KDSPProxy::KclearReleasePending();

        // Before the settings: the services hold their system device.
        KDeviceServices::KresetDeviceServices();

        // Comes after the extension resets, so a dialog handler or look-and-feel factory that one
        // of them leaves behind does not survive.
        KUtility::KsetDialogHandler (nullptr);
        KUtility::KsetLookAndFeelFactory ({});
        KUtility::KinitializeSystemSettings();
        KUtility::KresetLogger();
        KUtility::KresetEditionID();
        // Cleared allocators read as 0 in the description.
        gActiveAudioIOBufferID = nullptr;
        gActiveLogicIOBufferID = nullptr;
        KDefinitionLibraryManager::KgetInstance().KclearAllLibraries();
        KGenericProtocolDefinition::KresetCustomIDHighWaterForTests();
        KUtility::KsetDefinitionDocumentLookup ({});
        KObjectFactory::KresetRegistrations();
        KDXFExportContext::KgetInstance().Kreset();
        KCalvoriaMessage::KsetConsoleDeviceID (nullptr);
        KGenericDSPService::KgetInstance().KstopAllGenericProtocolProcessing();
        KLuaDeviceDriverManager::KgetInstance().KremoveAllDeviceDrivers();
        KConsoleStartUp::KresetConsoleOptions();
    }

    // Goes up to the longer list; juce::StringArray gives an empty text past its end, so an added
    // or missing line counts as a change. The name is kept on the left only: "log.level=2" against
    // "log.level=4" becomes "log.level=2 -> 4". Identical lists give an empty result.
    juce::StringArray KcompareProcessState (const juce::StringArray& before, const juce::StringArray& after)
    {
        juce::StringArray changes;
        // The cut is at the first "=", so a value that itself contains one stays whole.
        for (int i = 0; i < juce::jmax (before.size(), after.size()); ++i)
            if (before[i] != after[i])
                changes.add (before[i] + " -> " + after[i].fromFirstOccurrenceOf ("=", false, false));
        return changes;
    }

    // Entries are described in the order they were added and reset in reverse, so a layer is added
    // after those it builds on. There is no removal: whatever the functions capture must outlive
    // the last description and reset. Adding one between two descriptions makes its lines appear
    // as changes.
    void KaddProcessState (std::function<juce::StringArray()> describe, std::function<void()> reset)
    {
        extensions().push_back ({ std::move (describe), std::move (reset) });
    }

    void KrememberStartingEnvironment()
    {
        auto& original = originalEnvironment();
        if (const char* home = std::getenv ("HOME"))
        {
            // Copied into a string of its own, because a later setenv or unsetenv may invalidate
            // the pointer from getenv.
            original.home = home;
            original.hadHome = true;
        }
        original.workingFolder = juce::File::getCurrentWorkingDirectory();
    }
}
