/*
 * Writes the properties that controls share in a page's script entry, and later one record per
 * bound parameter with the pages it appears on. KgenerateWebFiles adds name:value text to an entry
 * that a derived class has opened and will close, then enters the page index in the map under a
 * key made from the parameter. KgenerateWebParameterRecords asks the same map with the same key,
 * so it finds pages only after the controls have been generated.
 */
#include "pages/KControlBaseComponent.h"

#include "definitions/KParameterDefinition.h"
#include "dsp/KDSPParameterID.h"
#include "foundation/KLogger.h"
#include "foundation/KScriptText.h"
#include "foundation/KTextConversions.h"
#include "pages/KWebParameterPageMap.h"

#include <functional>
#include <limits>
#include <typeinfo>

namespace
{
    /** "0x" and the ID in at least 12 upper-case hexadecimal digits. */
    juce::String webDeviceText (juce::uint64 devicePhysicalID)
    {
        // The 0x is joined on after the upper-casing, so its x stays small. Padding only ever adds
        // zeros: ID 0x1a2b becomes 0x000000001A2B, while an ID of more than 12 digits keeps them
        // all.
        return "0x" + juce::String::toHexString ((juce::int64) devicePhysicalID).toUpperCase().paddedLeft ('0', 12);
    }

    juce::String webQuoted (const juce::String& text)
    {
        return "\"" + KUtility::KescapeJavaScriptText (text) + "\"";
    }

    // Builds the map key for both filling and asking; if the two sides built it differently, no
    // record would find its pages.
    juce::String webParameterText (KDSPParameterID& identifier)
    {
        return KWebParameterPageMap::KgetParameterText (identifier.KgetDevicePhysicalID(), (juce::int64) identifier.KgetParameterKey());
    }
}

bool KControlBaseComponent::KgenerateWebFiles (juce::OutputStream* page, juce::OutputStream* script, KWebParameterPageMap& pageMap,
                                               int& pageIndex, int& objectCounter)
{
    // The plain control stands in for the classes not built as their own yet; with no entry
    // frame around them, the common properties alone would be lines no page script can read.
    if (typeid (*this) == typeid (KControlBaseComponent))
        return kskipWebEntry ("KControlBaseComponent");

    if (! KSizableComponent::KgenerateWebFiles (page, script, pageMap, pageIndex, objectCounter))
        return false;

    auto& out = *script;
    const int count = parameterIDs.size();
    KUtility::KwriteStringToStream (out, "numParam:" + juce::String (count) + ",\n");

    if (count > 0)
    {
        // Writes one array line with a value per parameter in the order of parameterIDs, so a
        // position means the same parameter in each array. Channels 1 and 2 give channel:[1, 2]
        // and a trailing comma, since more properties follow.
        const auto arrayLine = [this, &out] (const char* name, const std::function<juce::String (KDSPParameterID&)>& valueOf)
        {
            juce::StringArray values;
            for (auto* identifier : parameterIDs)
                values.add (valueOf (*identifier));

            KUtility::KwriteStringToStream (out, juce::String (name) + ":[" + values.joinIntoString (", ") + "],\n");
        };

        // The device stays unquoted and is a hexadecimal number to the script; the module name is
        // text and needs quotes and escaping.
        arrayLine ("device", [] (KDSPParameterID& i) { return webDeviceText (i.KgetDevicePhysicalID()); });
        arrayLine ("modName", [] (KDSPParameterID& i) { return webQuoted (i.KgetModuleDefinitionName()); });
        arrayLine ("modType", [] (KDSPParameterID& i) { return juce::String (i.KgetModuleType()); });
        arrayLine ("modNum", [] (KDSPParameterID& i) { return juce::String (i.KgetModuleID()); });
        arrayLine ("channel", [] (KDSPParameterID& i) { return juce::String (i.KgetChannel()); });
        arrayLine ("aux", [] (KDSPParameterID& i) { return juce::String (i.KgetAux()); });
        arrayLine ("param", [] (KDSPParameterID& i) { return juce::String (i.KgetParameterNumber()); });
    }

    if (dynamic_cast<const KDSPParameterDefinition*> (parameterDefinition) != nullptr)
    {
        // Widened to 64 bits before subtracting, because a full 32-bit range holds 4294967296
        // values. A range of 0 to 3 gives 4. The count becomes 0 when the names are not dynamic or
        // the maximum lies below the minimum, and is cut to the largest int when passed on.
        auto valueCount = (juce::int64) KgetEffectiveMaximum() - (juce::int64) KgetEffectiveMinimum() + 1;
        if (! KhasDynamicDisplayNames() || valueCount <= 0)
            valueCount = 0;

        // The definition escapes every text it writes, the dynamic names as its own.
        if (! parameterDefinition->KgenerateWebParameterText (out, (int) juce::jmin<juce::int64> (valueCount, std::numeric_limits<int>::max()),
                                                              KgetDynamicDisplayNames()))
            return false;
    }

    const auto unit = parameterDefinition != nullptr ? parameterDefinition->KgetUnit() : juce::String();
    const int precision = parameterDefinition != nullptr ? (int) parameterDefinition->KgetPrecision() : 0;

    KUtility::KwriteStringToStream (out, juce::String ("nonControl:") + (nonControllable ? "true," : "false,") + "\n");
    // The last property ends without a comma or line break: the derived class either closes the
    // entry or puts a comma before its own first property.
    KUtility::KwriteStringToStream (out, "uimax:" + juce::String (KgetEffectiveMaximum()) + ", uimin:" + juce::String (KgetEffectiveMinimum())
                                          + ", uistep:" + juce::String (KgetEffectiveStep()) + ", unit:" + webQuoted (unit)
                                          + ", showunit:" + (showUnit ? "true" : "false") + ", precision:" + juce::String (precision));

    // Done last, so a control whose output failed above enters no page in the map.
    for (auto* identifier : parameterIDs)
        pageMap.KaddPage (webParameterText (*identifier), pageIndex);

    return true;
}

bool KControlBaseComponent::KgenerateWebParameterRecords (juce::OutputStream* stream, KWebParameterPageMap& pageMap)
{
    for (auto* identifier : parameterIDs)
    {
        juce::Array<int> pages;
        // A parameter for which the map yields no pages gets no record. The map is asked before
        // the stream is tested, so this happens with a null stream too.
        if (! pageMap.KtakePages (webParameterText (*identifier), pages))
            continue;

        juce::StringArray pageTexts;
        for (auto index : pages)
            pageTexts.add (juce::String (index));

        // The device reads the file as XML: the module name is escaped.
        const auto record = "<DSP DEV=\"" + webDeviceText (identifier->KgetDevicePhysicalID()) + "\""
                          + " NAME=\"" + KUtility::KescapeXMLText (identifier->KgetModuleDefinitionName()) + "\""
                          + " MT=\"" + juce::String (identifier->KgetModuleType()) + "\""
                          + " MOD=\"" + juce::String (identifier->KgetModuleID()) + "\""
                          + " CH=\"" + juce::String (identifier->KgetChannel()) + "\""
                          + " AUX=\"" + juce::String (identifier->KgetAux()) + "\""
                          + " PARAM=\"" + juce::String (identifier->KgetParameterNumber()) + "\""
                          + " PAGE=\"" + pageTexts.joinIntoString (", ") + "\" ></DSP>\n";

        if (stream != nullptr)
            KUtility::KwriteStringToStream (*stream, record);
    }

    return true;
}

// The result is true so that the caller can go on with the next control. Nothing is written and
// the object counter is not touched, which leaves no gap in the numbering of the entries.
bool KControlBaseComponent::kskipWebEntry (const char* className)
{
    KUtility::KwriteLogText (K_LOG_WARNING, juce::String (className) + "::KgenerateWebFiles: No web form for this control; not written on the web page.");
    return true;
}
