/*
 * Checks the module definitions held by the DSP, control-logic and AW libraries against expected
 * values: tables in the anonymous namespace, tables shared through KTest, and a few counts written
 * into the tests. The fixture's helpers fetch a library or a module by ID or name; the tests then
 * compare names, flags, point counts, parameters and costs. Several tests run both ways: a lookup
 * proves that each table row exists, and a total proves that the document holds nothing beyond the
 * table. Some tests also cross-check the definitions with KObjectIDTable, which pairs ID ranges
 * with class names. No test keeps a result for another, and ASSERT_NE guards most pointers before
 * they are used, since a failed lookup yields null.
 */
#include "definitions/KAWDSPModuleDefinition.h"
#include "definitions/KDSPModuleDefinition.h"
#include "definitions/KDeviceModelDefinition.h"
#include "definitions/KObjectDefinitionLibrary.h"
#include "definitions/KParameterDefinition.h"
#include "definitions/tests/KCompiledInLibraries.h"
#include "definitions/tests/KNamedDefinitions.h"
#include "model/KObjectIDTable.h"
#include "tests/support/KGTestJuce.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace
{
    // What the DSP module document must hold besides its modules: the name both module
    // documents carry, and the modules whose definitions the parameter identifiers switch
    // between by the device's family.
    constexpr const char* kModulesSharedName = KTest::kSharedModuleName;

    // Bound by reference, so nothing is copied and an array would keep its length.
    // ModulesAreFoundByTheirIDsAndNames takes std::size of it as the exact number of definitions
    // in the DSP library.
    const auto& kModulesDSPModules = KTest::kNamedDSPModules;

    // IDs that lie inside the factory's ranges but must have no definition in the DSP library. The
    // factory test skips them when it counts the IDs that need one.
    const auto& kModulesUndefinedIDs = KTest::kUndefinedDSPModuleIDs;

    // Each row names a library, a module and some parameter numbers that share one module type and
    // one duplicate policy. A negative value type in a row means that the value type is not
    // compared.
    const auto& kModulesAddressedParameters = KTest::kAddressedParameters;

    // Physical point types of card-side points, the DSP-side point types of IO modules.
    constexpr int kModulesNoPoint = -1;

    // IO and card modules: the physical point type facing the cards, the DSP-side point type,
    // whether the module brings signals in (a source) and its network flags.
    struct ModulesIOModule
    {
        // Looked up both in the DSP library and in KObjectIDTable, so a row needs an entry in
        // each.
        int id;
        // Point type expected in point group 1; kModulesNoPoint skips the check. Only its
        // direction depends on the card flag.
        int physicalType;
        // Point type on the side away from the cards, also in point group 1. The card rows have
        // kModulesNoPoint here.
        int localType;
        // Sets the direction of the expected points. It also stands for two flags at once: the
        // definition must be a signal source when true and a signal output when false, never both.
        bool source;
        bool networkIO;
        bool orvoNetworkIO;
        // True for the card's own definition. It reverses the direction of the physical point,
        // must be the opposite of KisPhysicalIO, and requires a factory class name that ends in
        // "CardComponent".
        bool card;
    };

    // An IO module and its card have their physical points in opposite directions, so that they
    // can meet. Row 116 is a source: type 14 is its input and type 0 its output. Card row 65513 is
    // also a source with type 14, but there type 14 is the output.
    constexpr ModulesIOModule kModulesIOModules[] = {
        { 3, kModulesNoPoint, 0, true, false, false, false },    { 4, kModulesNoPoint, 0, false, false, false, false },
        { 63, kModulesNoPoint, 0, true, true, false, false },    { 64, kModulesNoPoint, 0, false, true, false, false },
        { 73, kModulesNoPoint, 1, true, false, false, false },   { 74, kModulesNoPoint, 1, false, false, false, false },
        { 116, 14, 0, true, false, false, false },               { 117, 14, 0, false, false, false, false },
        { 118, 15, 1, true, false, false, false },               { 119, 15, 1, false, false, false, false },
        { 121, 15, 1, false, false, false, false },              { 122, 16, 6, true, false, false, false },
        { 123, 16, 6, false, false, false, false },              { 137, kModulesNoPoint, 0, true, false, true, false },
        { 138, kModulesNoPoint, 0, false, false, true, false },
        { 65505, 15, kModulesNoPoint, false, false, false, true }, { 65506, 15, kModulesNoPoint, false, false, false, true },
        { 65507, 15, kModulesNoPoint, true, false, false, true },  { 65508, 16, kModulesNoPoint, false, false, false, true },
        { 65509, 16, kModulesNoPoint, true, false, false, true },  { 65510, 15, kModulesNoPoint, false, false, false, true },
        { 65511, 15, kModulesNoPoint, true, false, false, true },  { 65512, 14, kModulesNoPoint, false, false, false, true },
        { 65513, 14, kModulesNoPoint, true, false, false, true },  { 65514, 14, kModulesNoPoint, false, false, false, true },
        { 65515, 14, kModulesNoPoint, true, false, false, true },  { 65520, 15, kModulesNoPoint, false, false, false, true },
        { 65521, 16, kModulesNoPoint, true, false, false, true },  { 65522, 15, kModulesNoPoint, false, false, false, true },
        { 65523, 15, kModulesNoPoint, true, false, false, true },  { 65524, 14, kModulesNoPoint, false, true, false, true },
        { 65525, 14, kModulesNoPoint, true, true, false, true },   { 65526, 14, kModulesNoPoint, false, false, false, true },
        { 65527, 14, kModulesNoPoint, true, false, false, true },
    };

    // The AW modules and their parameters, as the device's AW framework names them.
    struct ModulesAWModule
    {
        // Key into the AW library; ModulesAWParameter::module refers to the same IDs.
        int id;
        const char* name;
        const char* description;
        // Handle of the parameter the definition names as its channel parameter. The two handles
        // given here, trimGain and value, are perChannel rows of the parameter table; AW_TONE has
        // no perChannel row and an empty handle.
        const char* channelParameter;
    };

    // The AW library must hold exactly as many definitions as this table has rows, three, so a new
    // AW module needs a row here and a new total in AWModulesMatchTheirTable.
    const ModulesAWModule kModulesAWModules[] = {
        { 2057, "AW_TONE", "Tone", "" }, { 2068, "AW_SCALER", "Scaler", "trimGain" }, { 2155, "AW_METER", "Meter", "value" },
    };

    // One expected parameter. It is looked up twice, by module and number and by module and
    // handle, and both lookups must give the same object.
    struct ModulesAWParameter
    {
        // The number is cast to juce::int8 for the lookup, so it must stay at or below 127; the
        // highest here is 18.
        int module, number;
        const char* name;
        const char* handle;
        // Whole numbers. Minimum, maximum and step are compared with the definition's raw values,
        // not with values scaled by the precision.
        int minimum, maximum, defaultValue, step;
        const char* unit;
        int precision;
        // Selects the expected duplicate policy: K_DUPLICATE_CHANNEL when true, K_DUPLICATE_MODULE
        // when false.
        bool perChannel;
    };

    // The rows number 19 for module 2057, 8 for 2068 and 7 for 2155. Their sum, 34, is the total
    // that the document test expects, so adding a parameter means changing both places.
    const ModulesAWParameter kModulesAWParameters[] = {
        { 2057, 0, "Profile Time", "profileTime", 0, 100000, 0, 100, "ms", 3, false },
        { 2057, 1, "Smoothing Time", "smoothingTime", 0, 100000, 0, 100, "ms", 3, false },
        { 2057, 2, "Low Freq", "lowFreq", 20, 20000, 20, 1, "Hz", 0, false },
        { 2057, 3, "Mid Freq", "midFreq", 20, 20000, 20, 1, "Hz", 0, false },
        { 2057, 4, "High Freq", "highFreq", 20, 20000, 20, 1, "Hz", 0, false },
        { 2057, 5, "Low Gain", "lowGain", -100, 15, 0, 1, "dB", 0, false },
        { 2057, 6, "Mid Gain", "midGain", -100, 15, 0, 1, "dB", 0, false },
        { 2057, 7, "High Gain", "highGain", -100, 15, 0, 1, "dB", 0, false },
        { 2057, 8, "Filer Update Active", "filerUpdateActive", 0, 1, 0, 1, "", 0, false },
        { 2057, 9, "Smoothing Coeff", "smoothingCoeff", 0, 100000, 0, 1, "", 0, false },
        { 2057, 10, "Mid Target Gain", "midTargetGain", -100, 15, 0, 1, "dB", 0, false },
        { 2057, 11, "Mid Current Gain", "midCurrentGain", -100, 15, 0, 1, "dB", 0, false },
        { 2057, 12, "Mid Smoothing Coeff", "midSmoothingCoeff", 0, 100000, 0, 1, "", 0, false },
        { 2057, 13, "Lower Target Coeff", "lowerTargetCoeffs", 0, 100000, 0, 1, "", 0, false },
        { 2057, 14, "Lower Current Coeff", "lowerCurrentCoeffs", 0, 100000, 0, 1, "", 0, false },
        { 2057, 15, "Lower State", "lowerState", 0, 15000, 0, 1, "", 0, false },
        { 2057, 16, "Upper Target Coeff", "upperTargetCoeffs", 0, 15000, 0, 1, "", 0, false },
        { 2057, 17, "Upper Current Coeff", "upperCurrentCoeffs", 0, 15000, 0, 1, "", 0, false },
        { 2057, 18, "Upper State", "upperState", 0, 15000, 0, 1, "", 0, false },
        { 2068, 0, "Profile Time", "profileTime", 0, 100000, 0, 100, "ms", 3, false },
        { 2068, 1, "Master Gain", "masterGain", -24, 24, 0, 1, "dB", 0, false },
        { 2068, 2, "Smoothing Time", "smoothingTime", 0, 100000, 0, 100, "ms", 3, false },
        { 2068, 3, "Is DB", "isDB", 0, 1, 0, 1, "", 0, false },
        { 2068, 4, "Smoothing Coeff", "smoothingCoeff", 0, 100000, 0, 1, "", 0, false },
        { 2068, 5, "Trim Gain", "trimGain", -24, 24, 0, 1, "dB", 0, true },
        { 2068, 6, "Target Gain", "targetGain", -24, 24, 0, 1, "dB", 0, true },
        { 2068, 7, "Current Gain", "currentGain", -24, 24, 0, 1, "dB", 0, true },
        { 2155, 0, "Profile Time", "profileTime", 0, 100000, 0, 100, "ms", 3, false },
        { 2155, 1, "Meter Type", "meterType", 0, 1, 0, 1, "", 0, false },
        { 2155, 2, "Attack Time", "attackTime", 0, 100000, 0, 100, "ms", 3, false },
        { 2155, 3, "Release Time", "releaseTime", 0, 100000, 0, 100, "ms", 3, false },
        { 2155, 4, "Attack Coeff", "attackCoeff", 0, 100000, 0, 1, "", 0, false },
        { 2155, 5, "Release Coeff", "releaseCoeff", 0, 100000, 0, 1, "", 0, false },
        { 2155, 6, "Value", "value", -100, 100, 0, 1, "dB", 0, true },
    };

    // Control-logic blocks: points by group and kind, with the labels the document gives.
    enum ModulesKind { logic = 17, numeric = 18, bytes = 19 };
    // The enumerators serve as indexes into the channels array in
    // ControlLogicBlocksMatchTheirTable. Their order must match that array, or blocks would be
    // compared with the wrong list of counts.
    enum class ModulesChannels { one, oneTo64, twoTo64, userSet };

    // Points of one class, that is one group and one kind. Whether they are inputs or outputs
    // follows from the ModulesBlock list that holds them.
    struct ModulesPoints
    {
        // Must be 0, 1 or 2, because the test counts points in those groups only.
        int group;
        ModulesKind kind;
        // Added to other entries of the same group and kind in the same list, so a class may be
        // split over several entries as far as the count goes.
        int count;
        // Labels in point order, starting at index 0 for each entry. An empty list means that no
        // label is compared, not that the points have none.
        std::vector<const char*> labels;
    };

    // One control-logic block as its definition should describe it. Points left out of the lists
    // are checked too: their expected count is zero.
    struct ModulesBlock
    {
        // The definition's ID in the control-logic library.
        int type;
        const char* name;
        const char* description;
        // Palette category, compared with KgetCategory1. It has nothing to do with
        // ModulesPoints::group.
        const char* group;
        std::vector<ModulesPoints> inputs;
        std::vector<ModulesPoints> outputs;
        // Which input channel counts the block must offer; userSet stands for an empty list.
        ModulesChannels channels;
        // When true the list of output channel counts must be exactly 1; when false that list must
        // be empty.
        bool oneOutputChannel;
    };

    using C = ModulesChannels;

    // For example, 800100 has one logic input in group 1 and one logic output in group 2, accepts
    // 2 to 64 channels and lists 1 as its output count. 800108 shows several points in one entry:
    // three logic inputs labelled Set, Reset and Trigger at indexes 0, 1 and 2. The document must
    // hold these rows plus one hidden definition and nothing more.
    const ModulesBlock kModulesBlocks[] = {
        { 800000, "LIN____C", "Logic Input/Output", "HIDDEN", { { 1, logic, 1, { "Control" } } }, { { 1, logic, 1, { "Read" } } }, C::one, false },
        { 800001, "NIN____C", "Numeric Input/Output", "HIDDEN", { { 1, numeric, 1, { "Control" } } }, { { 1, numeric, 1, { "Read" } } }, C::one, false },
        { 800002, "BTCPIN_C", "TCP Server (Binary Input)", "CTL_NETWORKIO", { { 1, bytes, 1, { "Tx" } } }, { { 1, bytes, 1, { "Rx" } } }, C::one, false },
        { 800003, "BUDPIN_C", "UDP Server (Binary Input)", "CTL_NETWORKIO", {}, { { 1, bytes, 1, {} } }, C::one, false },
        { 800004, "BTCPOUTC", "TCP Client Connection (Input/Output)", "CTL_NETWORKIO", { { 0, bytes, 1, { "Tx" } } },
          { { 0, bytes, 1, { "Rx" } }, { 1, logic, 2, { "Connecting", "Connected" } } }, C::one, false },
        { 800005, "BUDPOUTC", "UDP Client (Binary Output)", "CTL_NETWORKIO", { { 1, bytes, 1, {} } }, {}, C::one, false },
        { 800006, "BIN____C", "Binary Input/Output", "HIDDEN", { { 1, bytes, 1, { "Control" } } }, { { 1, bytes, 1, { "Read" } } }, C::one, false },
        { 800007, "BUDPIO_C", "UDP Server + Client (Input/Output)", "CTL_NETWORKIO", { { 1, bytes, 1, { "Tx" } } }, { { 1, bytes, 1, { "Rx" } } }, C::one, false },
        { 800100, "AND____C", "Logic AND", "CTL_LOGICS", { { 1, logic, 1, {} } }, { { 2, logic, 1, {} } }, C::twoTo64, true },
        { 800101, "OR_____C", "Logic OR", "CTL_LOGICS", { { 1, logic, 1, {} } }, { { 2, logic, 1, {} } }, C::twoTo64, true },
        { 800102, "NOT____C", "Logic NOT", "CTL_LOGICS", { { 1, logic, 1, {} } }, { { 1, logic, 1, {} } }, C::oneTo64, true },
        { 800103, "XOR____C", "Logic Exclusive OR", "CTL_LOGICS", { { 1, logic, 1, {} } }, { { 2, logic, 1, {} } }, C::twoTo64, true },
        { 800104, "LDELAY_C", "Logic Delay", "CTL_LOGICS", { { 1, logic, 1, {} } }, { { 1, logic, 1, {} } }, C::oneTo64, false },
        { 800105, "LTIMER_C", "Logic Timer", "CTL_LOGICS", {}, { { 1, logic, 1, { "Timer Out" } } }, C::one, false },
        { 800106, "LTRIG__C", "Logic Trigger Queue", "CTL_LOGICS", { { 1, logic, 1, {} } }, { { 2, logic, 1, {} } }, C::oneTo64, true },
        { 800107, "LFLICK_C", "Logic Flickering Filter", "CTL_LOGICS", { { 1, logic, 1, {} } }, { { 1, logic, 1, {} } }, C::oneTo64, false },
        { 800108, "LFLIPF_C", "Logic SR-FlipFlop (Persistent)", "CTL_LOGICS", { { 1, logic, 3, { "Set", "Reset", "Trigger" } } },
          { { 1, logic, 1, {} } }, C::one, false },
        { 800300, "NCONST_C", "Numeric Constant", "CTL_NUMERICS", {}, { { 1, numeric, 1, {} } }, C::oneTo64, false },
        { 800301, "NRCONV_C", "Numeric Value Range Convertor", "CTL_NUMERICS", { { 1, numeric, 1, {} } }, { { 1, numeric, 1, {} } }, C::oneTo64, false },
        { 800302, "NIF____C", "Numeric Value If Statement", "CTL_NUMERICS", { { 0, numeric, 1, { "In Value" } } },
          { { 0, numeric, 1, { "Condition #" } }, { 1, logic, 1, {} } }, C::oneTo64, false },
        { 800303, "NDELAY_C", "Numeric Value Delay", "CTL_NUMERICS", { { 1, numeric, 1, {} } }, { { 1, numeric, 1, {} } }, C::oneTo64, false },
        { 800304, "NADD___C", "Numeric Value Add", "CTL_NUMERICS", { { 1, numeric, 1, { "Value" } } }, { { 0, numeric, 1, { "Result" } } }, C::oneTo64, false },
        { 800305, "NSUB___C", "Numeric Value Subtract", "CTL_NUMERICS", { { 0, numeric, 1, { "Value" } }, { 1, numeric, 1, { "Subtract" } } },
          { { 0, numeric, 1, { "Result" } } }, C::oneTo64, false },
        { 800306, "NMULT__C", "Numeric Value Multiply", "CTL_NUMERICS", { { 1, numeric, 1, { "Value" } } }, { { 0, numeric, 1, { "Result" } } }, C::oneTo64, false },
        { 800307, "NDIV___C", "Numeric Value Division", "CTL_NUMERICS", { { 0, numeric, 1, { "Dividend" } }, { 1, numeric, 1, { "Divisor" } } },
          { { 0, numeric, 2, { "Result", "Remainder" } } }, C::oneTo64, false },
        { 800309, "NINC___C", "Numeric Value Increment / Decrement", "CTL_NUMERICS", { { 0, logic, 3, { "Reset", "Inc", "Dec" } } },
          { { 0, numeric, 1, { "Output" } } }, C::one, false },
        { 800311, "NBUFFERC", "Numeric Value Holder", "CTL_NUMERICS", { { 0, logic, 1, { "Enable Output" } }, { 1, numeric, 1, {} } },
          { { 1, numeric, 1, {} } }, C::oneTo64, false },
        { 800312, "NINSEL_C", "Numeric Value Input Selector", "CTL_NUMERICS", { { 0, numeric, 1, { "Select Input" } }, { 1, numeric, 1, {} } },
          { { 0, numeric, 1, { "Output" } } }, C::oneTo64, false },
        { 800313, "NOUTSELC", "Numeric Value Output Selector", "CTL_NUMERICS", { { 0, numeric, 2, { "Select Output", "Input" } } },
          { { 1, numeric, 1, {} } }, C::oneTo64, false },
        { 800314, "NQUEUE_C", "Numeric Value Queue", "CTL_NUMERICS", { { 1, numeric, 1, { "Input" } } }, { { 0, numeric, 1, { "Output" } } }, C::oneTo64, false },
        { 800400, "BCONST_C", "Binary Data Constant", "CTL_BINARYS", {}, { { 1, bytes, 1, {} } }, C::oneTo64, false },
        { 800401, "BEXTRA_C", "Binary Data Extractor (Fixed Length)", "CTL_BINARYS", { { 0, bytes, 1, {} } }, { { 1, bytes, 1, {} } }, C::oneTo64, false },
        { 800402, "BCOMB__C", "Binary Data Combiner", "CTL_BINARYS", { { 1, bytes, 1, {} } }, { { 0, bytes, 1, {} } }, C::oneTo64, false },
        { 800403, "BIF____C", "Binary Data If Statement", "CTL_BINARYS", { { 0, bytes, 1, { "In Data" } } },
          { { 0, numeric, 1, { "Condition #" } }, { 1, logic, 1, {} } }, C::oneTo64, false },
        { 800404, "BDELAY_C", "Binary Data Delay", "CTL_BINARYS", { { 1, bytes, 1, {} } }, { { 1, bytes, 1, {} } }, C::oneTo64, false },
        { 800405, "BBUFFERC", "Binary Data Holder", "CTL_BINARYS", { { 0, logic, 1, { "Enable Output" } }, { 1, bytes, 1, {} } },
          { { 1, bytes, 1, {} } }, C::oneTo64, false },
        { 800406, "BINSEL_C", "Binary Data Input Selector", "CTL_BINARYS", { { 0, numeric, 1, { "Select Input" } }, { 1, bytes, 1, {} } },
          { { 0, bytes, 1, { "Output" } } }, C::oneTo64, false },
        { 800407, "BOUTSELC", "Binary Data Output Selector", "CTL_BINARYS", { { 0, numeric, 1, { "Select Output" } }, { 0, bytes, 1, { "Input" } } },
          { { 1, bytes, 1, {} } }, C::oneTo64, false },
        { 800408, "BEXVAR_C", "Binary Data Extractor (Variable Length)", "CTL_BINARYS", { { 0, bytes, 1, {} } }, { { 1, bytes, 1, {} } }, C::oneTo64, false },
        { 800409, "BQUEUE_C", "Binary Data Queue", "CTL_BINARYS", { { 1, bytes, 1, { "Input" } } }, { { 0, bytes, 1, { "Output" } } }, C::oneTo64, false },
        { 800501, "LTON___C", "Logic to Numeric Value Convertor", "CTL_CONVERTORS", { { 1, logic, 1, {} } }, { { 1, numeric, 1, {} } }, C::oneTo64, false },
        { 800502, "LTOB___C", "Logic to Binary Data Convertor", "CTL_CONVERTORS", { { 1, logic, 1, {} } }, { { 1, bytes, 1, {} } }, C::oneTo64, false },
        { 800503, "NTOL___C", "Numeric Value to Logic Convertor", "CTL_CONVERTORS", { { 1, numeric, 1, {} } }, { { 1, logic, 1, {} } }, C::oneTo64, false },
        { 800504, "NTOB___C", "Numeric Value to Binary Data Convertor", "CTL_CONVERTORS", { { 1, numeric, 1, {} } }, { { 1, bytes, 1, {} } }, C::oneTo64, false },
        { 800505, "NTOBS__C", "Numeric Value to Binary String Convertor", "CTL_CONVERTORS", { { 1, numeric, 1, {} } }, { { 1, bytes, 1, {} } }, C::oneTo64, false },
        { 800506, "BTOL___C", "Binary Data to Logic Convertor", "CTL_CONVERTORS", { { 1, bytes, 1, {} } }, { { 1, logic, 1, {} } }, C::oneTo64, false },
        { 800507, "BTON___C", "Binary to Numeric Value Convertor", "CTL_CONVERTORS", { { 1, bytes, 1, {} } }, { { 1, numeric, 1, {} } }, C::oneTo64, false },
        { 800508, "BSTON__C", "Binary String to Numeric Value Convertor", "CTL_CONVERTORS", { { 1, bytes, 1, {} } }, { { 1, numeric, 1, {} } }, C::oneTo64, false },
        { 800600, "LFB____C", "Logic Data Feedback", "CTL_FEEDBACK", { { 1, logic, 1, {} } }, { { 1, logic, 1, {} } }, C::oneTo64, false },
        { 800601, "NFB____C", "Numeric Data Feedback", "CTL_FEEDBACK", { { 1, numeric, 1, {} } }, { { 1, numeric, 1, {} } }, C::oneTo64, false },
        { 800602, "BFB____C", "Binary Data Feedback", "CTL_FEEDBACK", { { 1, bytes, 1, {} } }, { { 1, bytes, 1, {} } }, C::oneTo64, false },
        { 800603, "LSTORE_C", "Logic Data Persistent Storage", "CTL_FEEDBACK", { { 1, logic, 1, {} } }, { { 1, logic, 1, {} } }, C::oneTo64, false },
        { 800604, "NSTORE_C", "Numeric Data Persistent Storage", "CTL_FEEDBACK", { { 1, numeric, 1, {} } }, { { 1, numeric, 1, {} } }, C::oneTo64, false },
        { 800605, "BSTORE_C", "Binary Data Persistent Storage", "CTL_FEEDBACK", { { 1, bytes, 1, {} } }, { { 1, bytes, 1, {} } }, C::oneTo64, false },
        { 800700, "UIBTN__C", "Toggle ON/OFF Button", "CTL_UI", { { 1, logic, 1, {} } }, { { 1, logic, 1, {} } }, C::one, false },
        { 800701, "UISLID_C", "Slider", "CTL_UI", { { 1, numeric, 1, {} } }, { { 1, numeric, 1, {} } }, C::one, false },
        { 800702, "UIMBTN_C", "Momentary ON/OFF Button", "CTL_UI", {}, { { 1, logic, 1, {} } }, C::one, false },
        { 800703, "UIRBTN_C", "Radio Button", "CTL_UI", { { 1, numeric, 1, {} } }, { { 1, numeric, 1, {} } }, C::one, false },
        { 800800, "ULUA___C", "Lua Script", "CTL_SCRIPT", {}, {}, C::userSet, false },
    };

    // Direction argument of KgetIOObjectID and KgetIOPointLabel.
    constexpr int kModulesInput = 0, kModulesOutput = 1;

    // The expected count of a point class: the sum of the table's points of that class.
    int expectedPoints (const std::vector<ModulesPoints>& points, int group, int kind)
    {
        // A class with no entry gives 0, which the caller wants, since such points must be absent
        // from the definition. For block 800309, group 0 and kind logic give 3 for the inputs and
        // 0 for the outputs.
        int count = 0;
        for (const auto& p : points)
            if (p.group == group && (int) p.kind == kind)
                count += p.count;
        return count;
    }

    // Both ends are included: countRange (2, 64) holds 63 values. The values ascend, and the
    // comparison with a definition's list depends on that order. A first above last gives an empty
    // list.
    juce::Array<int> countRange (int first, int last)
    {
        juce::Array<int> counts;
        for (int n = first; n <= last; ++n)
            counts.add (n);
        return counts;
    }

    // The processor names of a supported or excluded list, "(A)(B)".
    juce::StringArray processorNames (const juce::String& list)
    {
        // For "(A)(B)", dropping the opening brackets leaves "A)B)", and splitting at the closing
        // ones gives "A", "B" and an empty token after the last bracket. That empty token has to
        // go, or it would be looked up as a processor name. An empty list gives no names.
        juce::StringArray names;
        names.addTokens (list.removeCharacters ("("), ")", "");
        names.removeEmptyStrings();
        return names;
    }

    // Adds short lookups on top of the shared fixture's manager(). They are static and hold no
    // state of their own.
    class CompiledInModulesTest : public KTest::KCompiledInLibrariesTest
    {
    protected:
        // Searches one library only, unlike a lookup on the manager itself. That matters for the
        // module name that two documents share.
        static KObjectDefinitionLibrary& library (KDefinitionLibraryMember member) { return manager().KgetLibrary (member); }

        // Null both when the ID is unknown and when the definition is of another type, so one null
        // check in the caller covers both cases.
        static const KDSPModuleDefinition* module (KDefinitionLibraryMember member, int id)
        {
            return dynamic_cast<const KDSPModuleDefinition*> (library (member).KgetDefinition (id));
        }

        // Same result rules as the lookup by ID. A plain character pointer converts to
        // juce::String and not to int, so table names choose this overload.
        static const KDSPModuleDefinition* module (KDefinitionLibraryMember member, const juce::String& name)
        {
            return dynamic_cast<const KDSPModuleDefinition*> (library (member).KgetDefinitionByName (name));
        }
    };
}

// Sums over whole documents catch a parameter or module that was added, lost or renamed without
// the tables being updated. The per-module limits are upper bounds, while the totals and the
// hidden set must match exactly.
TEST_F (CompiledInModulesTest, DocumentsKeepTheirParameterCountsLimitsAndNames)
{
    // Expected figures for one module document.
    struct Limits
    {
        KDefinitionLibraryMember library;
        int parameters;
        // Upper bound on the length of a module's parameter list.
        int mostPerModule;
        // Upper bound on a parameter number, inclusive; the lower bound is 0.
        int highestNumber;
        // How many definitions have a name of exactly eight characters, hidden ones included.
        int eightCharacterNames;
        // IDs of all hidden definitions. Compared as a set, so their order in the document does
        // not matter.
        std::set<int> hidden;
    };

    // The control-logic figure of 60 names equals the 59 rows of kModulesBlocks plus the hidden
    // 850000, so each name in that document must have eight characters.
    const Limits documents[] = {
        { K_LIBRARY_DSP, 619, 32, 79, 151, { 65530, 65531, 65532, 65533, 65534, 66000 } },
        { K_LIBRARY_CTL, 197, 8, 127, 60, { 850000 } },
    };

    for (const auto& document : documents)
    {
        SCOPED_TRACE (document.library);
        int parameters = 0, eightCharacters = 0;
        std::set<int> hidden;
        for (const auto* definition : definitionsOf<KDSPModuleDefinition> (document.library))
        {
            SCOPED_TRACE (definition->KgetName().toStdString());
            const auto& numbers = definition->KgetParameterNumberList();
            parameters += numbers.size();
            EXPECT_LE (numbers.size(), document.mostPerModule);
            // The tests pass parameter numbers as juce::int8, whose largest value is 127, the
            // bound for the control-logic document. The cast to int makes a failure print the
            // number and not a character.
            for (auto number : numbers)
                EXPECT_TRUE (number >= 0 && number <= document.highestNumber) << (int) number;

            eightCharacters += definition->KgetName().length() == 8 ? 1 : 0;
            if (definition->KisHidden())
                hidden.insert (definition->KgetID());
            EXPECT_EQ ("KelvanDSPTreeItem", definition->KgetDragType());
        }
        EXPECT_EQ (document.parameters, parameters);
        EXPECT_EQ (document.eightCharacterNames, eightCharacters);
        EXPECT_EQ (document.hidden, hidden);
    }

    // Names that break the 8-character rule belong to obsolete modules, which the palette
    // does not offer.
    for (const auto* definition : definitionsOf<KDSPModuleDefinition> (K_LIBRARY_DSP))
        if (definition->KgetName().length() != 8)
        {
            // The rule runs one way: a name of another length requires an obsolete module, but an
            // obsolete module may still have an eight-character name.
            EXPECT_TRUE (definition->KisObsolete()) << definition->KgetName();
        }

    int awParameters = 0;
    for (const auto* definition : definitionsOf<KAWDSPModuleDefinition> (K_LIBRARY_AW_DSP))
    {
        // 19 is the size of the largest AW module, 2057, with parameters 0 to 18.
        EXPECT_LE (definition->KgetParameterNumberList().size(), 19);
        awParameters += definition->KgetParameterNumberList().size();
    }
    // Equal to the number of rows in kModulesAWParameters. Since each row must be found under its
    // own module and number, an equal total leaves no parameter outside the table.
    EXPECT_EQ (34, awParameters);
}

// Looks up each named module by ID and by name, in its own library and through the manager.
TEST_F (CompiledInModulesTest, ModulesAreFoundByTheirIDsAndNames)
{
    for (const auto& named : kModulesDSPModules)
    {
        SCOPED_TRACE (named.name);
        const auto* definition = module (K_LIBRARY_DSP, named.id);
        ASSERT_NE (nullptr, definition);
        EXPECT_EQ (juce::String (named.name), definition->KgetName());
        // Comparing pointers, not names, shows that the manager's search over its libraries ends
        // at the DSP library's own object and not at a namesake elsewhere.
        EXPECT_EQ (definition, manager().KgetDefinition (named.id));
        EXPECT_EQ (definition, manager().KgetDefinitionByName (named.name));
    }
    // With each row found above, an equal count means that the document has no definition the
    // table lacks.
    EXPECT_EQ (std::size (kModulesDSPModules), (size_t) library (K_LIBRARY_DSP).KgetDefinitionIDList().size());

    // The name both documents hold is found as the DSP module; the control-logic library keeps
    // its own hidden definition of it.
    EXPECT_EQ (65531, manager().KgetDefinitionByName (kModulesSharedName)->KgetID());
    const auto* control = module (K_LIBRARY_CTL, kModulesSharedName);
    ASSERT_NE (nullptr, control);
    EXPECT_EQ (850000, control->KgetID());
    EXPECT_TRUE (control->KisHidden());
    // Its only expected role is to carry the name and parameters: it has no points in any of the
    // groups that blocks use.
    EXPECT_FALSE (control->KisGroupUsed (0) || control->KisGroupUsed (1) || control->KisGroupUsed (2));
}

// A module name that both module documents hold names one set of parameters: a parameter
// is described by one document only, so that the value type the DSP proxies look up by
// (module name, parameter number) has one source.
TEST_F (CompiledInModulesTest, NoParameterIsDescribedByBothModuleDocuments)
{
    // Counted so that the test cannot pass by comparing nothing: without a shared name the inner
    // loop would never run.
    int sharedNames = 0;
    for (const auto* control : definitionsOf<KDSPModuleDefinition> (K_LIBRARY_CTL))
    {
        const auto* dsp = library (K_LIBRARY_DSP).KgetDefinitionByName (control->KgetName());
        const auto* dspModule = dynamic_cast<const KDSPModuleDefinition*> (dsp);
        // Most likely outcome of the lookup, not an error: a block whose name the DSP document
        // does not hold as a module has nothing to compare.
        if (dspModule == nullptr)
            continue;
        SCOPED_TRACE (control->KgetName().toStdString());
        ++sharedNames;
        for (auto number : control->KgetParameterNumberList())
            EXPECT_EQ (nullptr, dspModule->KgetParameterDefinition (number)) << "parameter " << (int) number;
    }
    EXPECT_EQ (1, sharedNames) << "the hardware module's name";
}

// Goes from the factory to the definitions first, then back from the control-logic definitions to
// the factory. A range added on one side alone fails in one of the two directions.
TEST_F (CompiledInModulesTest, EveryFactoryModuleIDButTheKnownGapsHasADefinition)
{
    // Counts IDs, not rows: a row from 10 to 12 would add 3. The count rises before the lookup, so
    // a missing definition fails its own check without also changing the total.
    int built = 0;
    for (const auto& row : KObjectIDTable::KgetRows())
        for (int id = row.first; id <= row.last && id <= 66000; ++id)
        {
            // A known gap must really be a gap. Once such an ID gets a DSP definition, this check
            // fails until the ID is taken off the list and the total below is raised.
            if (std::find (std::begin (kModulesUndefinedIDs), std::end (kModulesUndefinedIDs), id) != std::end (kModulesUndefinedIDs))
            {
                EXPECT_EQ (nullptr, library (K_LIBRARY_DSP).KgetDefinition (id)) << id;
                continue;
            }
            ++built;
            EXPECT_TRUE (library (K_LIBRARY_DSP).KgetDefinition (id) != nullptr || library (K_LIBRARY_AW_DSP).KgetDefinition (id) != nullptr)
                << id << " " << row.className;
        }
    // The loop stops at ID 66000 inclusive, so the control-logic IDs from 800000 upward are not in
    // this total. They are covered by the second loop.
    EXPECT_EQ (157, built);

    // Every block class the factory builds has its definition; its class is named after it.
    for (const auto* block : definitionsOf<KDSPModuleDefinition> (K_LIBRARY_CTL))
    {
        const auto* row = KObjectIDTable::KfindRow (block->KgetID());
        // A hidden definition is never built, so the factory must not know its ID. In this
        // document that is 850000 alone.
        if (block->KisHidden())
        {
            EXPECT_EQ (nullptr, row) << block->KgetName();
            continue;
        }
        // ASSERT rather than EXPECT, because the next line reads the row.
        ASSERT_NE (nullptr, row) << block->KgetID();
        const juce::String className (row->className);
        // Classes with "IOModule" in their name are exempt from the naming rule. For the others
        // the name is derived: "AND____C" requires "KCTLAND____CComponent".
        if (! className.contains ("IOModule"))
        {
            EXPECT_EQ ("KCTL" + block->KgetName() + "Component", className);
        }
    }
}

// Checks the listed parameters one by one, then applies the preset rule to all parameters of both
// module documents.
TEST_F (CompiledInModulesTest, AddressedParametersHaveTheirModuleTypeAndChannels)
{
    for (const auto& row : kModulesAddressedParameters)
    {
        SCOPED_TRACE (row.module);
        const auto* definition = module (row.library, row.module);
        ASSERT_NE (nullptr, definition);
        for (auto number : row.numbers)
        {
            SCOPED_TRACE (number);
            const auto* parameter = definition->KgetParameterDefinition ((juce::int8) number);
            ASSERT_NE (nullptr, parameter);
            EXPECT_EQ (row.moduleType, (int) parameter->KgetModuleType());
            EXPECT_EQ (row.policy, parameter->KgetDuplicatePolicy());
            // Negative marks a row that leaves the value type open.
            if (row.valueType >= 0)
            {
                EXPECT_EQ (row.valueType, parameter->KgetValueType());
            }
        }
    }

    // Meters are read from the device and never stored in presets; no control-logic block
    // parameter is part of a preset.
    for (auto member : { K_LIBRARY_DSP, K_LIBRARY_CTL })
        for (const auto* definition : definitionsOf<KDSPModuleDefinition> (member))
            for (auto number : definition->KgetParameterNumberList())
            {
                const auto* parameter = definition->KgetParameterDefinition (number);
                // Module type 1 marks a meter in the DSP document. For the control-logic document
                // the second half of the condition holds for any type, so all its parameters must
                // stay out of presets.
                if ((int) parameter->KgetModuleType() == 1 || member == K_LIBRARY_CTL)
                {
                    EXPECT_TRUE (parameter->KisNoPreset()) << definition->KgetName() << " " << (int) number;
                }
            }
}

// Walks the parameter lists by position, because a lookup by number alone would not show where a
// switch stands.
TEST_F (CompiledInModulesTest, PhantomPowerSwitchesStandAtTheListPositionOfTheirNumber)
{
    // The compile counts switched-on channels by a switch's position in the parameter list and
    // compares it with the parameter number of the stored values.
    int switches = 0;
    for (const auto* definition : definitionsOf<KDSPModuleDefinition> (K_LIBRARY_DSP))
    {
        const auto& numbers = definition->KgetParameterNumberList();
        for (int position = 0; position < numbers.size(); ++position)
        {
            // KisLimitParameter is called on the derived parameter type, hence the cast. The
            // ASSERT also demands that all parameters of DSP modules are of that type.
            const auto* parameter = dynamic_cast<const KDSPParameterDefinition*> (definition->KgetParameterDefinition (numbers[position]));
            ASSERT_NE (nullptr, parameter);
            if (parameter->KisLimitParameter())
            {
                ++switches;
                // For the one switch there is, parameter 1 of PEMCPU_0, this means the second
                // place in the list. Inserting a parameter before it would move it to position 2
                // while its number stayed 1.
                EXPECT_EQ (position, (int) numbers[position]) << definition->KgetName();
                EXPECT_EQ (K_DUPLICATE_CHANNEL, parameter->KgetDuplicatePolicy());
            }
        }
    }
    // Together with the next check this says that the switch in PEMCPU_0 is the only one.
    EXPECT_EQ (1, switches);
    EXPECT_TRUE (dynamic_cast<const KDSPParameterDefinition*> (module (K_LIBRARY_DSP, "PEMCPU_0")->KgetParameterDefinition (1))->KisLimitParameter());
}

// Derives the expected direction of each point from the source and card flags, so the table needs
// no separate column for it.
TEST_F (CompiledInModulesTest, IOAndCardModulesHaveTheirPointsAndFlags)
{
    for (const auto& row : kModulesIOModules)
    {
        SCOPED_TRACE (row.id);
        const auto* definition = module (K_LIBRARY_DSP, row.id);
        ASSERT_NE (nullptr, definition);
        // Seen from an IO module: a source takes signals in from the cards and passes them out to
        // the DSP, and an output module does the reverse.
        const int cardSide = row.source ? kModulesInput : kModulesOutput;
        const int dspSide = row.source ? kModulesOutput : kModulesInput;

        // A card sits at the other end of the same connection, so its sides are swapped. Row 118,
        // a source, needs one type 15 input and no type 15 output; card row 65507, also a source,
        // needs one type 15 output and no input.
        if (row.physicalType != kModulesNoPoint)
        {
            EXPECT_EQ (1, definition->KgetIOObjectID (1, row.physicalType, row.card ? dspSide : cardSide));
            EXPECT_EQ (0, definition->KgetIOObjectID (1, row.physicalType, row.card ? cardSide : dspSide));
        }
        // The zero in the opposite direction matters as much as the one: a definition with points
        // both ways would fail here.
        if (row.localType != kModulesNoPoint)
        {
            EXPECT_EQ (1, definition->KgetIOObjectID (1, row.localType, dspSide));
            EXPECT_EQ (0, definition->KgetIOObjectID (1, row.localType, cardSide));
        }
        EXPECT_EQ (row.source, definition->KisSignalSource());
        EXPECT_EQ (! row.source, definition->KisSignalOutput());
        EXPECT_EQ (! row.card, definition->KisPhysicalIO());
        EXPECT_EQ (row.networkIO, definition->KisNetworkIO());
        EXPECT_EQ (row.orvoNetworkIO, definition->KisOrvoNetworkIO());
        // The list must hold 1 to 64 in ascending order, for cards as well as for IO modules.
        EXPECT_EQ (countRange (1, 64), definition->KgetInputCountList());

        const auto* factory = KObjectIDTable::KfindRow (row.id);
        ASSERT_NE (nullptr, factory);
        // Ties the table's card flag to the class the factory builds, so a module cannot be a card
        // in one place and an IO module in the other.
        EXPECT_EQ (row.card, juce::String (factory->className).endsWith ("CardComponent")) << factory->className;
    }

    // The reference feedback module carries signals between the cores: a source and an output.
    const auto* feedback = module (K_LIBRARY_DSP, 64000);
    ASSERT_NE (nullptr, feedback);
    // It has no row in the table because the loop above expects the source and output flags to be
    // opposites.
    EXPECT_TRUE (feedback->KisSignalSource() && feedback->KisSignalOutput());
}

// Processor names are plain text inside bracketed lists, so a misspelt one would simply match
// nothing. Each is therefore looked up in the processor library.
TEST_F (CompiledInModulesTest, CostsRunOnTheProcessorsTheyName)
{
    auto& processors = library (K_LIBRARY_DEVICE_PROCESSOR);
    const auto processorIDs = processors.KgetDefinitionIDList();

    for (const auto* definition : definitionsOf<KDSPModuleDefinition> (K_LIBRARY_DSP))
    {
        SCOPED_TRACE (definition->KgetName().toStdString());
        for (const auto& list : { definition->KgetSupportedProcessors(), definition->KgetExcludedProcessors() })
            for (const auto& name : processorNames (list))
                EXPECT_TRUE (processors.KhasDefinitionName (name)) << name;

        // At most one exclusive module is allowed, and it must be a DSP module that exists.
        const auto& exclusive = definition->KgetExclusiveModuleIDs();
        EXPECT_LE (exclusive.size(), 1);
        for (auto id : exclusive)
            EXPECT_NE (nullptr, module (K_LIBRARY_DSP, id)) << id;

        // A module the palette offers runs somewhere.
        if (definition->KisHidden() || definition->KisObsolete() || definition->KgetCategory1() == "HIDDEN")
            continue;
        // One supporting processor is enough. Once it is found, the short circuit skips the
        // remaining queries.
        bool runs = false;
        for (auto id : processorIDs)
            runs = runs || definition->KisProcessorSupported (processors.KgetDefinition (id)->KgetName());
        EXPECT_TRUE (runs);
    }

    // The room combiner and the FIR filters take their cost from the compiler's own tables;
    // a FIR's cost follows its inputs alone.
    struct Tabled
    {
        const char* name;
        // Device families whose cost entry is checked; the flags must hold for each of them.
        std::vector<int> families;
        // Expected value of the cost's channelOnly flag: true for the two FIR modules, false for
        // the room combiner.
        bool channelsOnly;
        // Expected first entry of the module's list of frequency band counts.
        int firstBandCount;
    };
    // The room combiner is checked for two families, the FIR filters for one.
    const Tabled tabled[] = {
        { "FIR____0", { K_FAMILY_PEMBRA }, true, 1 },
        { "CUSTFIR0", { K_FAMILY_PEMBRA }, true, 1 },
        { "ROOM_C_0", { K_FAMILY_CALVORIA, K_FAMILY_PEMBRA }, false, 2 },
    };
    for (const auto& row : tabled)
    {
        SCOPED_TRACE (row.name);
        const auto* definition = module (K_LIBRARY_DSP, row.name);
        ASSERT_NE (nullptr, definition);
        for (auto family : row.families)
        {
            const auto& cost = definition->KgetCost (family);
            // Both flags must be set, one for the MIPS figure and one for the DM figure; a module
            // with just one of them fails.
            EXPECT_TRUE (cost.mipsHardcode && cost.dmHardcode);
            EXPECT_EQ (row.channelsOnly, cost.channelOnly);
        }
        // juce::Array::getFirst returns 0 for an empty list, so a missing list fails here as well
        // as a wrong first entry.
        EXPECT_EQ (row.firstBandCount, definition->KgetFrequencyBandList().getFirst());
    }
    EXPECT_EQ (10, module (K_LIBRARY_DSP, "GEQ____0")->KgetFrequencyBandList().getFirst());
}

// Modules are checked first, then their parameters, each row with its own lookup so that a failure
// names the module and the parameter.
TEST_F (CompiledInModulesTest, AWModulesMatchTheirTable)
{
    for (const auto& row : kModulesAWModules)
    {
        SCOPED_TRACE (row.name);
        const auto* definition = dynamic_cast<const KAWDSPModuleDefinition*> (library (K_LIBRARY_AW_DSP).KgetDefinition (row.id));
        ASSERT_NE (nullptr, definition);
        EXPECT_EQ (juce::String (row.name), definition->KgetName());
        EXPECT_EQ (juce::String (row.description), definition->KgetDescription());
        EXPECT_EQ (juce::String (row.channelParameter), definition->KgetChannelParameterHandle());
    }
    // Matches the rows of kModulesAWModules, so no further AW module can be present.
    EXPECT_EQ (3, library (K_LIBRARY_AW_DSP).KgetDefinitionIDList().size());

    for (const auto& row : kModulesAWParameters)
    {
        SCOPED_TRACE (juce::String (row.module) + " " + row.name);
        const auto* definition = dynamic_cast<const KAWDSPModuleDefinition*> (library (K_LIBRARY_AW_DSP).KgetDefinition (row.module));
        ASSERT_NE (nullptr, definition);
        const auto* parameter = definition->KgetParameterDefinition ((juce::int8) row.number);
        ASSERT_NE (nullptr, parameter);
        // Same object by number and by handle: a handle used twice in one module would lead one of
        // the rows to the wrong parameter.
        EXPECT_EQ (parameter, definition->KgetParameterDefinitionByHandle (row.handle));
        EXPECT_EQ (juce::String (row.name), parameter->KgetName());
        EXPECT_EQ (row.minimum, parameter->KgetRawMinimum());
        EXPECT_EQ (row.maximum, parameter->KgetRawMaximum());
        EXPECT_EQ (row.defaultValue, (int) parameter->KgetDefaultValue());
        EXPECT_EQ (row.step, parameter->KgetRawStep());
        EXPECT_EQ (juce::String (row.unit), parameter->KgetUnit());
        EXPECT_EQ (row.precision, parameter->KgetPrecision());
        EXPECT_EQ (row.perChannel ? K_DUPLICATE_CHANNEL : K_DUPLICATE_MODULE, parameter->KgetDuplicatePolicy());
    }
}

// Compares names, points, labels and channel counts of each block, then the size of the whole
// document.
TEST_F (CompiledInModulesTest, ControlLogicBlocksMatchTheirTable)
{
    for (const auto& row : kModulesBlocks)
    {
        SCOPED_TRACE (row.name);
        const auto* block = module (K_LIBRARY_CTL, row.type);
        ASSERT_NE (nullptr, block);
        EXPECT_EQ (juce::String (row.name), block->KgetName());
        EXPECT_EQ (juce::String (row.description), block->KgetDescription());
        EXPECT_EQ (juce::String (row.group), block->KgetCategory1());

        // Three groups, three kinds and two directions make 18 counts for each block, most of them
        // zero. Block 800100 expects 1 for logic inputs in group 1 and for logic outputs in group
        // 2, and 0 for the other 16, so a stray point is noticed.
        for (int group = 0; group < 3; ++group)
            for (int kind : { logic, numeric, bytes })
            {
                EXPECT_EQ (expectedPoints (row.inputs, group, kind), block->KgetIOObjectID (group, kind, kModulesInput)) << group << " " << kind;
                EXPECT_EQ (expectedPoints (row.outputs, group, kind), block->KgetIOObjectID (group, kind, kModulesOutput)) << group << " " << kind;
            }
        // Labels are read by index within group, kind and direction. For the outputs of 800307,
        // index 0 must give "Result" and index 1 "Remainder".
        for (int direction : { kModulesInput, kModulesOutput })
            for (const auto& points : direction == kModulesInput ? row.inputs : row.outputs)
                for (size_t i = 0; i < points.labels.size(); ++i)
                    EXPECT_EQ (juce::String (points.labels[i]), block->KgetIOPointLabel (points.group, points.kind, direction, (juce::uint16) i));

        // In the order of ModulesChannels: one, oneTo64, twoTo64, userSet. The last is empty
        // because that block's definition lists no channel counts.
        const juce::Array<int> channels[] = { { 1 }, countRange (1, 64), countRange (2, 64), {} };
        EXPECT_EQ (channels[(int) row.channels], block->KgetInputCountList());
        EXPECT_EQ (row.oneOutputChannel ? juce::Array<int> { 1 } : juce::Array<int>(), block->KgetOutputCountList());
    }

    // The table's blocks and the hidden hardware component are all the document holds.
    EXPECT_EQ (std::size (kModulesBlocks) + 1, (size_t) library (K_LIBRARY_CTL).KgetDefinitionIDList().size());
}
