/*
 * Checks how the proxy manager files, builds and forgets DSP proxies. A proxy is looked up by
 * device number and parameter key; when it is missing, the factory builds the class that fits the
 * identifier, and the proxy starts with a value type, an online flag and a copy of the identifier.
 * Some tests use recording proxies, others the real classes through RealProxyClasses. The manager
 * is one shared instance, so a test has to delete it afterwards, or its proxies would be found by
 * the next one.
 */
#include "KDSPRecordingProxy.h"
#include "definitions/KDSPModuleDefinition.h"
#include "definitions/KDefinitionLibraryManager.h"
#include "discovery/KCalvoriaDeviceID.h"
#include "discovery/KPembraDeviceID.h"
#include "dsp/KDSP3rdPartyParameterID.h"
#include "dsp/KDSPGallentaParameterID.h"
#include "dsp/KDSPGenericParameterID.h"
#include "dsp/KDSPKelvanParameterID.h"
#include "model/KComponentEditingAttributes.h"
#include "proxies/KCalvoriaDeviceProxyManager.h"
#include "proxies/KDSP3rdPartyProxy.h"
#include "proxies/KDSPGallentaProxy.h"
#include "proxies/KDSPGenericProxy.h"
#include "proxies/KDSPKelvanProxy.h"
#include "proxies/KDSPProxyManager.h"
#include "proxies/KDeviceProxy.h"
#include "proxies/KPembraDeviceProxyManager.h"
#include "proxies/KProxyObjectRegistration.h"
#include "foundation/KLogger.h"
#include "tests/support/KLogCapture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace
{
    // Builds a complete identifier of the target path kind. For example ("PEQ____0", 40, 3) yields
    // the path /DSP/PEQ____0/40/0/255/0/3, where 40 is the module ID, 255 the channel and 3 the
    // parameter number.
    std::unique_ptr<KDSPKelvanParameterID> parameter (const char* moduleName, juce::uint16 moduleID, juce::uint8 parameterNumber)
    {
        auto id = std::make_unique<KDSPKelvanParameterID>();
        id->KsetDSPType (KDSPKelvanParameterID::kDSPTypeTargetPath);
        id->KsetModuleDefinitionName (moduleName);
        id->KsetModuleID (moduleID);
        id->KsetChannel (255);
        id->KsetParameterNumber (parameterNumber);
        // Text and key follow from the fields set above, so both updates come after the last
        // setter. A field changed later would need them again.
        id->KupdateIdentifierText();
        id->KupdateParameterKey();
        return id;
    }

    /** Deletes the manager that a test made through the real factory rows. */
    struct ManagerReset
    {
        ~ManagerReset() { KDSPProxyManager::KdeleteInstance(); }
    };

    /** The factory builds the real proxy classes for one test; afterwards the constructors
        registered before are restored and the manager deleted. */
    struct RealProxyClasses
    {
        // The body runs after the members are built, so the restoring objects below are in place
        // before the real classes are registered.
        RealProxyClasses() { KObjectFactory::KregisterProxyObjects(); }

        // Declared first and therefore destroyed last: the constructors are put back, then the
        // manager is deleted. A proxy class that the registration adds but that has no line below
        // would stay registered for later tests.
        ManagerReset reset;
        KTest::KScopedConstructor restore { "KDSPKelvanProxy", {} };
        KTest::KScopedConstructor restoreFamily { "KCalvoriaDeviceProxy", {} };
        KTest::KScopedConstructor restoreProcessor { "KCalvoriaDSPDeviceProxy", {} };
        KTest::KScopedConstructor restoreControl { "KPembraControlDeviceProxy", {} };
        KTest::KScopedConstructor restoreMiniPanel { "KCalvoriaMiniDeviceProxy", {} };
        KTest::KScopedConstructor restoreTouchPanel { "KCalvoriaTouchDeviceProxy", {} };
        KTest::KScopedConstructor restorePCPanel { "KCalvoriaPCDeviceProxy", {} };
        KTest::KScopedConstructor restoreSiteMaster { "KCalvoriaSMDeviceProxy", {} };
        KTest::KScopedConstructor restoreThirdParty { "KDSP3rdPartyProxy", {} };
        KTest::KScopedConstructor restoreGeneric { "KDSPGenericProxy", {} };
        KTest::KScopedConstructor restoreGallenta { "KDSPGallentaProxy", {} };
        KTest::KScopedConstructor restoreTouch { "KTapviewDeviceProxy", {} };
        KTest::KScopedConstructor restoreWall { "KBrastelDeviceProxy", {} };
        KTest::KScopedConstructor restoreWan { "KPembraWanDeviceProxy", {} };
        KTest::KScopedConstructor restoreJovIO { "KPembraJovIODeviceProxy", {} };
        KTest::KScopedConstructor restoreFenna { "KJovFennaDeviceProxy", {} };
        KTest::KScopedConstructor restoreVostra { "KPembraVostraDeviceProxy", {} };
        KTest::KScopedConstructor restorePembraDSP { "KPembraDSPDeviceProxy", {} };
        KTest::KScopedConstructor restorePlain { "KDeviceProxy", {} };
        KTest::KScopedConstructor restoreDante { "KDanteDeviceProxy", {} };
        KTest::KScopedConstructor restoreAdapter { "KVarlinkDeviceProxy", {} };
        KTest::KScopedConstructor restoreGallentaProcessor { "KGallentaDSPDeviceProxy", {} };
    };
}

// Both parts of the lookup count: the same device and parameter give the same pointer, while a
// change in either one gives another proxy.
TEST (DSPProxyManager, OneProxyPerDeviceAndParameter)
{
    KTest::KScopedDSPRecordingProxies proxies;
    auto gain = parameter ("Level__0", 21, 0);
    auto mute = parameter ("Mute___0", 22, 0);

    auto* first = proxies.KgetProxy (7, *gain);
    ASSERT_NE (nullptr, first);
    EXPECT_EQ (first, proxies.KgetProxy (7, *gain));

    // An equal identifier made apart finds the same proxy: it is filed by the key.
    EXPECT_EQ (first, proxies.KgetProxy (7, *parameter ("Level__0", 21, 0)));

    // The first ask changes only the parameter, the second only the device number.
    auto* otherParameter = proxies.KgetProxy (7, *mute);
    auto* otherDevice = proxies.KgetProxy (8, *gain);
    EXPECT_NE (nullptr, otherParameter);
    EXPECT_NE (nullptr, otherDevice);
    EXPECT_NE (first, otherParameter);
    EXPECT_NE (first, otherDevice);
}

TEST (DSPProxyManager, ProxyKeepsItsOwnCopyOfTheIdentifier)
{
    KTest::KScopedDSPRecordingProxies proxies;
    auto asked = parameter ("PEQ____0", 40, 3);
    const auto key = asked->KgetParameterKey();
    auto* proxy = proxies.KgetProxy (7, *asked);
    ASSERT_NE (nullptr, proxy);
    // The caller's identifier is gone before the proxy's is looked at, so the checks below can
    // pass only with a copy.
    asked.reset();

    auto* own = dynamic_cast<KDSPKelvanParameterID*> (proxy->KgetDSPParameterID());
    ASSERT_NE (nullptr, own);
    EXPECT_EQ (key, own->KgetParameterKey());
    EXPECT_EQ ("/DSP/PEQ____0/40/0/255/0/3", own->KgetTargetPath());

    // A new proxy starts as the factory leaves it: offline, the integer 0, nothing received.
    EXPECT_FALSE (proxy->KisOnline());
    EXPECT_FALSE (proxy->KhasValueReceived());
    EXPECT_TRUE (proxy->KgetCachedValueData().equalsWithSameType (juce::var (0)));
}

TEST (DSPProxyManager, NoProxyWhereNoneCanBeMade)
{
    KTest::KScopedDSPRecordingProxies proxies;
    KTest::KLogCapture log (K_LOG_ERROR);
    auto* manager = KDSPProxyManager::KgetInstance();

    EXPECT_EQ (nullptr, manager->KgetDSPProxy (7, nullptr));

    // An identifier of the base class has no proxy class to match it, so the answer is null
    // without an error in the log.
    KDSPParameterID baseKind;
    EXPECT_EQ (nullptr, manager->KgetDSPProxy (7, &baseKind));
    EXPECT_TRUE (log.KgetMessages().isEmpty()) << "kinds without a proxy class are not an error";

    // The factory builds nothing, or something that is no proxy (which must not leak).
    const KObjectConstructor constructors[] = {
        [] (void*) { return std::unique_ptr<KBaseObject>(); },
        [] (void*) { return std::unique_ptr<KBaseObject> (std::make_unique<KComponentEditingAttributes>()); },
    };
    auto asked = parameter ("Level__0", 21, 0);
    // Both failures and the later success ask for the same device 9 and the same parameter. A
    // failed attempt must therefore leave no entry behind that would answer the last ask.
    for (const auto& constructor : constructors)
    {
        // Lasts for one round of the loop; the recording proxy's constructor is back once it ends.
        KTest::KScopedConstructor scoped ("KDSPKelvanProxy", constructor);
        EXPECT_EQ (nullptr, manager->KgetDSPProxy (9, asked.get()));
    }

    // Once the factory builds proxies again, the parameter gets one.
    EXPECT_NE (nullptr, manager->KgetDSPProxy (9, asked.get()));
}

TEST (DSPProxyManager, RegisteredClassBuildsTheNativeProxy)
{
    RealProxyClasses classes;

    auto asked = parameter ("Level__0", 21, 0);
    auto* proxy = KDSPProxyManager::KgetInstance()->KgetDSPProxy (7, asked.get());
    auto* native = dynamic_cast<KDSPKelvanProxy*> (proxy);
    ASSERT_NE (nullptr, native);
    EXPECT_EQ (310001, native->KgetObjectID());
    // Type 0 is also what the manager gives for a module name and parameter number it has no type
    // for.
    EXPECT_EQ (0, native->KgetValueType());
}

// Each identifier class has its proxy class; devices reached by a user-defined protocol or raw
// command bytes have no device proxy to report them, so their proxies count as online, and a
// parameter that is never read (or a generic one) as having its value.
TEST (DSPProxyManager, EveryIdentifierKindGetsItsProxyClass)
{
    RealProxyClasses classes;
    KTest::KLogCapture log (K_LOG_ERROR);

    KDSPGallentaParameterID gallenta;
    gallenta.KsetHandle ("lowGain");
    KDSP3rdPartyParameterID thirdParty;
    KDSP3rdPartyParameterID readThirdParty;
    bool changed = false;
    // Differs from thirdParty only in being read: reading is switched on and has command bytes.
    // That alone turns the expected "value received" from true to false, since a value can now
    // arrive.
    ASSERT_TRUE (readThirdParty.KsetReadEnable (true, changed));
    ASSERT_TRUE (readThirdParty.KsetReadRaw ("01 02", changed));
    readThirdParty.KupdateParameterKey();
    KDSPGenericParameterID generic;
    generic.KsetProtocol (2500000);
    generic.KupdateParameterKey();
    auto vendor = parameter ("Level__0", 21, 0);

    const struct
    {
        const char* name;
        KDSPParameterID* identifier;
        int objectID;
        bool online, valueReceived;
    } cases[] = {
        { "vendor", vendor.get(), 310001, false, false },
        { "Gallenta", &gallenta, 310004, false, false },
        { "3rd party, never read", &thirdParty, 310002, true, true },
        { "3rd party, read", &readThirdParty, 310002, true, false },
        { "generic", &generic, 310003, true, true },
    };

    juce::uint64 device = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The number is raised before each ask, so the five cases use devices 1 to 5 and none can
        // be answered with a proxy made for another.
        auto* proxy = KDSPProxyManager::KgetInstance()->KgetDSPProxy (++device, c.identifier);
        ASSERT_NE (nullptr, proxy);
        EXPECT_EQ (c.objectID, proxy->KgetObjectID());
        EXPECT_EQ (c.online, proxy->KisOnline());
        EXPECT_EQ (c.valueReceived, proxy->KhasValueReceived());
        ASSERT_NE (nullptr, proxy->KgetDSPParameterID());
        EXPECT_NE (c.identifier, proxy->KgetDSPParameterID()) << "the proxy keeps its own copy";
        EXPECT_EQ (c.identifier->KgetParameterKey(), proxy->KgetDSPParameterID()->KgetParameterKey());
    }
    // Has to come before the refusals below, which write errors to the same log.
    EXPECT_TRUE (log.KgetMessages().isEmpty());

    // A proxy refuses an identifier of another class.
    const struct
    {
        std::unique_ptr<KDSPProxy> proxy;
        const char* line;
    } refusals[] = {
        { std::make_unique<KDSP3rdPartyProxy>(), "KDSP3rdPartyProxy->KinitializeDSPProxyObject: Invalid DSP 3rd party Parameter." },
        { std::make_unique<KDSPGenericProxy>(), "KDSPGenericProxy->KinitializeDSPProxyObject: Invalid DSP Generic Parameter." },
        { std::make_unique<KDSPGallentaProxy>(), "KDSPGallentaProxy->KinitializeDSPProxyObject: Invalid DSP Parameter." },
    };
    for (const auto& refusal : refusals)
    {
        SCOPED_TRACE (refusal.line);
        // The vendor identifier fits none of the three classes. The proxy then keeps a null
        // identifier and does not count its value as received, although a generic proxy does so
        // once it accepts an identifier.
        refusal.proxy->KinitializeDSPProxyObject (vendor.get());
        EXPECT_EQ (nullptr, refusal.proxy->KgetDSPParameterID());
        EXPECT_FALSE (refusal.proxy->KhasValueReceived());
        EXPECT_TRUE (log.Kcontains (refusal.line));
    }
}

// Eight threads ask for a missing proxy at about the same moment. Checking and adding must act as
// one step in the manager, or two threads could each build a proxy and get different pointers.
TEST (DSPProxyManager, ConcurrentFirstAsksShareOneProxy)
{
    KTest::KScopedDSPRecordingProxies proxies;
    auto* manager = KDSPProxyManager::KgetInstance();
    constexpr int numThreads = 8;
    // Sized beforehand, so each thread writes its own element and the vector never moves while
    // they run.
    std::vector<KDSPProxy*> results (numThreads, nullptr);
    std::vector<std::unique_ptr<KDSPKelvanParameterID>> identifiers;
    // Every thread gets its own identifier with equal content, so a shared proxy can only come
    // from equal keys, not from a shared pointer.
    for (int i = 0; i < numThreads; ++i)
        identifiers.push_back (parameter ("Comp___0", 30, 4));

    std::atomic<int> waiting { numThreads };
    std::vector<std::thread> threads;
    for (int i = 0; i < numThreads; ++i)
        threads.emplace_back ([&, i]
        {
            // Start together, so that several threads find the proxy missing at once.
            --waiting;
            // Each thread counts itself down and then spins until the count is 0, so none asks
            // before all eight have started.
            while (waiting.load() > 0)
                std::this_thread::yield();
            results[(size_t) i] = manager->KgetDSPProxy (7, identifiers[(size_t) i].get());
        });
    // All threads must have ended before the results are read; joining also makes their writes
    // visible here.
    for (auto& t : threads)
        t.join();

    ASSERT_NE (nullptr, results[0]);
    for (auto* result : results)
        EXPECT_EQ (results[0], result);
    // The proxy the threads agreed on must also be the one that stays filed.
    EXPECT_EQ (results[0], manager->KgetDSPProxy (7, identifiers[0].get()));
}

TEST (DSPProxyManager, DeletedInstanceForgetsItsProxies)
{
    KTest::KScopedDSPRecordingProxies proxies;
    auto asked = parameter ("Level__0", 21, 0);
    // The value -40 marks the old proxy. Comparing pointers would prove little, because a new
    // proxy may be placed at the freed address; a fresh one is known by its value 0.
    proxies.KgetProxy (7, *asked)->KsetValueFromNetwork (-40);

    KDSPProxyManager::KdeleteInstance();

    auto* fresh = proxies.KgetProxy (7, *asked);
    ASSERT_NE (nullptr, fresh);
    EXPECT_TRUE (fresh->KgetCachedValueData().equalsWithSameType (juce::var (0)));
}

// A native proxy takes the online flag of its device's proxy, the binary-protocol family's
// before the text-protocol family's, and reaches the device through that proxy's record.
TEST (DSPProxyManager, ANativeProxyStartsAsOnlineAsItsDeviceProxy)
{
    RealProxyClasses classes;
    // Declared after classes, so it is destroyed first: both device managers are deleted while the
    // registered classes and the DSP manager are still in place.
    struct Family
    {
        ~Family()
        {
            KCalvoriaDeviceProxyManager::KdeleteInstance();
            KPembraDeviceProxyManager::KdeleteInstance();
        }
    } families;

    enum Known { none, offline, online };
    // The fourth case decides the order: the binary family says offline, the text family online,
    // and the proxy must be offline and use the binary record.
    const struct
    {
        const char* name;
        Known binaryFamily, textFamily;
        bool online;
        bool binaryRecord;
    } cases[] = {
        { "no family knows the device", none, none, false, false },
        { "text protocol, online", none, online, true, false },
        { "text protocol, offline", none, offline, false, false },
        { "binary protocol first", offline, online, false, true },
        { "binary protocol, online", online, none, true, true },
    };

    juce::uint64 device = 0x001DC1000100ull;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Every case gets a new device number, so device proxies filed in earlier rounds are not
        // found again.
        ++device;
        KDeviceID* binaryRecord = nullptr;
        KDeviceID* textRecord = nullptr;
        // Files a device proxy with one family and returns its record for comparison, or null when
        // the family is not to know the device. The manager parameter is generic because the two
        // families have different manager classes.
        const auto file = [device] (auto* manager, Known known, std::unique_ptr<KDeviceID> record) -> KDeviceID*
        {
            if (known == none)
                return nullptr;
            // The address is taken before the record moves into the proxy, which owns it from then
            // on. The caller may compare the pointer but must not delete it.
            auto* kept = record.get();
            auto proxy = std::make_unique<KDeviceProxy> (std::move (record));
            // The flag is set before filing, so the manager never holds this proxy with another
            // state.
            proxy->KsetOnlineFlag (known == online);
            bool added = false;
            manager->kaddDeviceProxy (device, {}, std::move (proxy), added);
            return kept;
        };
        binaryRecord = file (KCalvoriaDeviceProxyManager::KgetInstance(), c.binaryFamily, std::make_unique<KCalvoriaDeviceID>());
        textRecord = file (KPembraDeviceProxyManager::KgetInstance(), c.textFamily, std::make_unique<KPembraDeviceID>());

        auto asked = parameter ("Level__0", 21, 0);
        asked->KsetDevicePhysicalID (device);
        auto* proxy = KDSPProxyManager::KgetInstance()->KgetDSPProxy (device, asked.get());
        ASSERT_NE (nullptr, proxy);
        EXPECT_EQ (c.online, proxy->KisOnline());
        // When neither family knows the device, both records are null and the proxy must return
        // null too.
        EXPECT_EQ (c.binaryRecord ? binaryRecord : textRecord, proxy->KgetDeviceIDObject());
    }
}

// The value types come from the control-logic modules first (every parameter), then the DSP
// modules (only types other than 0); a module name and number seen before keeps its first type.
TEST (DSPProxyManager, ValueTypesAreCachedByModuleNameAndParameterNumber)
{
    // Parses and loads one module definition and files it with the given library for as long as
    // the returned object lives. The four results are therefore kept in variables to the end of
    // the test.
    const auto load = [] (KDefinitionLibraryMember library, const char* xml)
    {
        auto definition = std::make_unique<KDSPModuleDefinition>();
        const auto element = KTest::KparseXML (xml);
        EXPECT_NE (nullptr, element);
        EXPECT_NE (0, element != nullptr ? definition->KloadXML (element.get()) : 0);
        return std::make_unique<KTest::KScopedDefinition> (library, std::move (definition));
    };
    auto control = load (K_LIBRARY_CTL, R"(<DEFINITION ID="800970" NAME="TYPES_C" DESC="Types" DRAG_TYPE="KelvanDSPTreeItem">
  <CTL_PARAMETER ID="0" NAME="Flag" VT="1" DEFAULT="1"/>
  <CTL_PARAMETER ID="1" NAME="Plain" VT="0" DEFAULT="0"/>
  <CTL_PARAMETER ID="12" NAME="Level" VT="2" DEFAULT="0.5"/>
</DEFINITION>)");
    auto shared = load (K_LIBRARY_CTL, R"(<DEFINITION ID="800971" NAME="SHARED_X" DESC="Shared" DRAG_TYPE="KelvanDSPTreeItem">
  <CTL_PARAMETER ID="1" NAME="Label" VT="3" DEFAULT=""/>
</DEFINITION>)");
    auto dsp = load (K_LIBRARY_DSP, R"(<DEFINITION ID="800972" NAME="TYPES_D" DESC="Types" DRAG_TYPE="KelvanDSPTreeItem">
  <DSP_PARAMETER ID="0" NAME="Gain" VT="0" DEFAULT="0"/>
  <DSP_PARAMETER ID="3" NAME="Bytes" VT="4" DEFAULT="0aff"/>
</DEFINITION>)");
    // Same module name and parameter number as the control-logic module above, but type 2 instead
    // of 3. This is the collision the cache has to settle.
    auto sharedDSP = load (K_LIBRARY_DSP, R"(<DEFINITION ID="800973" NAME="SHARED_X" DESC="Shared" DRAG_TYPE="KelvanDSPTreeItem">
  <DSP_PARAMETER ID="1" NAME="Level" VT="2" DEFAULT="0"/>
</DEFINITION>)");

    // Declared after the definitions, so the manager is deleted before they are taken out of the
    // libraries.
    ManagerReset reset;
    KTest::KLogCapture log (K_LOG_ERROR);
    auto* manager = KDSPProxyManager::KgetInstance();
    // The cache is filled from the definitions filed at this moment, so this call has to follow
    // all four loads.
    manager->KconstructParamDataTypeCache();

    // Type 0 is expected for three different reasons: declared as 0 (TYPES_C 1), left out of the
    // cache because a DSP module declares it as 0 (TYPES_D 0), and not declared at all (TYPES_C
    // 2). The caller cannot tell them apart.
    const struct
    {
        const char* module;
        int number, type;
    } cases[] = {
        { "TYPES_C", 0, 1 }, { "TYPES_C", 1, 0 }, { "TYPES_C", 12, 2 }, { "TYPES_C", 2, 0 },
        { "TYPES_D", 0, 0 }, { "TYPES_D", 3, 4 },
        { "SHARED_X", 1, 3 },  // the control-logic module's type stays
        { "TYPES_", 12, 0 },   // name and number are one text: "TYPES_" + "C12" is not it
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.module) + " " + juce::String (c.number));
        EXPECT_EQ (c.type, manager->KgetParamDataType (c.module, c.number));
    }
    // Compares the whole log, so the one collision gives exactly one line and the lookups of
    // unknown parameters add none.
    EXPECT_EQ (juce::StringArray { "KDSPProxyManager->KconstructParamDataTypeCache: duplicate parameter ID SHARED_X : 1" },
               log.KgetMessages());

    // A native proxy takes its parameter's type.
    KTest::KScopedDSPRecordingProxies proxies;
    // Parameter 12 of TYPES_C is declared with type 2. The 4 is the module ID, which plays no part
    // in the type lookup.
    auto level = parameter ("TYPES_C", 4, 12);
    auto* proxy = dynamic_cast<KDSPKelvanProxy*> (manager->KgetDSPProxy (7, level.get()));
    ASSERT_NE (nullptr, proxy);
    EXPECT_EQ (2, proxy->KgetValueType());
}
