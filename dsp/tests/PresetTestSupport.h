#pragma once

#include "DSPTestSupport.h"
#include "dsp/KControlDSPData.h"
#include "dsp/KDSPData.h"
#include "dsp/KDSPKelvanParameterID.h"
#include "dsp/KParameterBlocks.h"
#include "dsp/KProcessorPresetManager.h"
#include "proxies/KPembraDeviceProxyManager.h"
#include "proxies/tests/KDSPRecordingProxy.h"
#include "tests/support/KLogCapture.h"
#include "tests/support/KScriptedDialogAnswerer.h"
#include "tests/support/KTestEnvironment.h"
#include "tests/support/KXmlLint.h"

#include <gtest/gtest.h>

// What the preset tests share: a temporary application data folder with the log, proxies that record what
// goes to the device, a dialog answerer, and the shared managers deleted afterwards.
namespace KPresetTest
{
    inline constexpr juce::uint64 kDevice = 0x0F00C0A80164ull;

    class KPresetWorld
    {
    public:
        KPresetWorld() = default;

        ~KPresetWorld()
        {
            KProcessorPresetManager::KdeleteInstance();
            KControlDSPData::KdeleteInstance();
            KPembraDeviceProxyManager::KdeleteInstance();
        }

        KProcessorPresetManager& Kpresets() { return *KProcessorPresetManager::KgetInstance(); }
        KControlDSPData& Kdata() { return *KControlDSPData::KgetInstance(); }

        juce::File KpresetFolder() const { return log.KgetAppData().KgetAppDataFolder().getChildFile ("Presets"); }
        juce::File KslotFile (const juce::String& name) const { return KpresetFolder().getChildFile (name); }
        juce::File KcurrentImage() const { return KpresetFolder().getChildFile ("Current.png"); }
        juce::File KappDataFile (const char* name) const { return log.KgetAppData().KgetAppDataFolder().getChildFile (name); }

        /** Writes a slot file (or any file in the preset folder) with the given text. */
        juce::File KwriteSlot (const juce::String& name, const juce::String& text)
        {
            KpresetFolder().createDirectory();
            const auto file = KslotFile (name);
            EXPECT_TRUE (file.replaceWithText (text));
            return file;
        }

        /** The recording proxy of an entry on the device. */
        KTest::KDSPRecordingProxy* KproxyOf (KDSPData& entry, juce::uint64 device = kDevice)
        {
            auto id = entry.KcreateParameterIDForDevice (device);
            return proxies.KgetProxy (device, *id);
        }

        /** The first read-write entry of one of the device's stores (17 name, 18 image key). */
        KDSPData& Kstore (int blockType)
        {
            auto* store = dynamic_cast<KParameterCtlChName*> (Kdata().KgetParameter (2, blockType, 0));
            EXPECT_NE (nullptr, store);
            return *store->KgetDSPData (0, true);
        }

        /** What the device reports in a store, once any write on its way there has gone out. */
        void KsetStoreText (int blockType, const juce::String& text)
        {
            auto* proxy = KproxyOf (Kstore (blockType));
            juce::var pending;
            proxy->ktakePendingValue (pending);
            proxy->kfinishTransfer();
            proxy->KsetValueFromNetwork (juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8()));
        }

        /** The texts written to a store, in order. */
        juce::StringArray KstoreWrites (int blockType)
        {
            auto* proxy = KproxyOf (Kstore (blockType));
            juce::StringArray texts;
            for (const auto& write : proxies.writes)
                if (write.proxy == proxy && write.value.getBinaryData() != nullptr)
                    texts.add (write.value.getBinaryData()->toString());
            return texts;
        }

        /** Expects xmllint (when installed) to accept a file the code under test wrote. */
        static void KexpectLintClean (const juce::File& file)
        {
            juce::String diagnostics;
            EXPECT_NE (KTest::KXmlLintResult::malformed, KTest::KcheckWithXmllint (file, diagnostics)) << diagnostics;
        }

        /** The temporary application data folder, whose log file takes the error lines. */
        KTest::KLogCapture log { 1 };
        KDSPTest::KScopedWritePause noPause;
        KTest::KScopedDSPRecordingProxies proxies { KDSPTest::KprocessorValueType };
        KTest::KScriptedDialogAnswerer dialogs;

    private:
        JUCE_DECLARE_NON_COPYABLE (KPresetWorld)
    };
}
