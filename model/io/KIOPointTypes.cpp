/*
 * Answers questions about a point type from constant tables: its text, prefix, link object ID and
 * element names. KgetPrefix feeds the two name builders and these feed the two name tests, so a
 * prefix changed in the row table reaches all of them. The three family tables spell their names
 * out separately and have to be kept in step with the prefixes by hand.
 */
#include "model/io/KIOPointTypes.h"

namespace
{
    constexpr int kIOTypesPlainLinkObjectID = 90000;

    struct KIOPointTypeRow
    {
        // Not unique: types 0 and 4 are both "Audio", so a type can't be found from this text. The
        // prefixes do differ from row to row.
        const char* typeName;
        const char* prefix;
        int linkObjectID;
    };

    // Indexed by point type. The physical card points make the links of the local points of
    // the same signal.
    constexpr KIOPointTypeRow ioPointTypeRows[K_NUM_IO_POINT_TYPES] = {
        { "Audio",                  "LA",   290000 },
        { "Logic",                  "LL",   290001 },
        { "Dante",                  "NA",   290002 },
        { "Net Logic",              "NL",   290003 },
        { "Audio",                  "SA",   290004 },
        { "Logic",                  "SL",   290005 },
        { "Control",                "LC",   290006 },
        { "Net Control",            "NC",   290007 },
        { "Control",                "SC",   290008 },
        { "Network",                "SE",   290009 },
        { "RS232",                  "S232", 290010 },
        { "RS485",                  "S485", 290011 },
        { "POT",                    "SPOT", 290012 },
        { "Dante Detail",           "DD",   290013 },
        { "H/W Audio",              "PA",   290000 },
        { "H/W Logic",              "PL",   290001 },
        { "H/W Control",            "PC",   290006 },
        { "Controller Logic",       "CL",   290014 },
        { "Controller Numeric",     "CN",   290015 },
        { "Controller Byte Stream", "CB",   290016 },
        { "USB",                    "SUSB", 290017 },
    };

    bool ioTypesIsKnownType (int type)
    {
        return type >= 0 && type < K_NUM_IO_POINT_TYPES;
    }

    // The DSP in-out table has no rows for the physical card points.
    const char* const dspInputNames[] = { "LA_IN", "LL_IN", "LC_IN", "PA_IN", "PL_IN", "PC_IN", "SA_IN", "SL_IN", "SC_IN" };
    const char* const dspOutputNames[] = { "LA_OUT", "LL_OUT", "LC_OUT", "PA_OUT", "PL_OUT", "PC_OUT", "SA_OUT", "SL_OUT", "SC_OUT" };
    // A row here need not be the same kind as in the two arrays above: row 3 is SA_INOUT beside
    // PA_IN. That does no harm, as the lookup returns an array and not a row. The empty strings
    // fill the array up to the nine rows the loop reads.
    const char* const dspInOutNames[] = { "LA_INOUT", "LL_INOUT", "LC_INOUT", "SA_INOUT", "SL_INOUT", "SC_INOUT", "", "", "" };

    const char* const ctlInputNames[] = { "CL_IN", "CN_IN", "CB_IN" };
    const char* const ctlOutputNames[] = { "CL_OUT", "CN_OUT", "CB_OUT" };
    const char* const ctlInOutNames[] = { "CL_INOUT", "CN_INOUT", "CB_INOUT" };

    const char* const systemInputNames[] = { "SA_IN", "SL_IN", "SC_IN", "NA_IN", "NL_IN", "NC_IN", "SE_IN", "S232_IN",
                                             "S485_IN", "SPOT_IN", "SUSB_IN" };
    const char* const systemOutputNames[] = { "SA_OUT", "SL_OUT", "SC_OUT", "NA_OUT", "NL_OUT", "NC_OUT", "SE_OUT", "S232_OUT",
                                              "S485_OUT", "SPOT_OUT", "SUSB_OUT" };
    const char* const systemInOutNames[] = { "SA_INOUT", "SL_INOUT", "SC_INOUT", "NA_INOUT", "NL_INOUT", "NC_INOUT", "SE_INOUT",
                                             "S232_INOUT", "S485_INOUT", "SPOT_INOUT", "SUSB_INOUT" };

    // The pointers carry no array length, so the last number must not exceed the length of any of
    // the three arrays, or the lookup reads past an end.
    const KIOElementNameTable dspElementNames { dspInputNames, dspOutputNames, dspInOutNames, 9 };
    const KIOElementNameTable ctlElementNames { ctlInputNames, ctlOutputNames, ctlInOutNames, 3 };
    const KIOElementNameTable systemElementNames { systemInputNames, systemOutputNames, systemInOutNames, 11 };

    bool ioTypesNameMatches (const char* name, const juce::String& elementName)
    {
        // The test for an empty name keeps the filler rows from matching an empty element name.
        // The comparison is case-sensitive, unlike the name tests further down.
        return name != nullptr && *name != 0 && elementName == name;
    }
}

int KIOElementNameTable::KfindArrayForElement (const juce::String& elementName) const
{
    for (int row = 0; row < rows; ++row)
    {
        // With the DSP table, "SA_INOUT" matches in row 3 and gives K_IO_INPUT, while "DD_IN"
        // matches no row and ends at -1.
        if (ioTypesNameMatches (inputNames[row], elementName) || ioTypesNameMatches (inOutNames[row], elementName))
            return K_IO_INPUT;

        if (ioTypesNameMatches (outputNames[row], elementName))
            return K_IO_OUTPUT;
    }

    return -1;
}

namespace KIOPointTypes
{
    const juce::String& KgetTypeName (int type)
    {
        // Made once, on first use, so that the references stay valid.
        static const juce::StringArray names = []
        {
            juce::StringArray all;
            for (const auto& row : ioPointTypeRows)
                all.add (row.typeName);
            return all;
        }();

        // Static as well, because the function returns a reference that must outlive the call.
        static const juce::String none;
        return ioTypesIsKnownType (type) ? names.getReference (type) : none;
    }

    const char* KgetPrefix (int type)
    {
        return ioTypesIsKnownType (type) ? ioPointTypeRows[type].prefix : "";
    }

    int KgetLinkObjectID (int type)
    {
        // Types 0 and 14 both give 290000, so a link's object ID does not tell which of the two
        // made it.
        return ioTypesIsKnownType (type) ? ioPointTypeRows[type].linkObjectID : kIOTypesPlainLinkObjectID;
    }

    juce::String KgetPointElementName (int type, int behaviour)
    {
        const char* suffix = behaviour == K_IO_INPUT ? "_IN" : (behaviour == K_IO_OUTPUT ? "_OUT" : "_INOUT");
        // Type 4 with behaviour 2 gives "SA_INOUT". An unknown type has an empty prefix, which
        // leaves the bare suffix.
        return juce::String (KgetPrefix (type)) + suffix;
    }

    juce::String KgetLinkElementName (int type)
    {
        return juce::String (KgetPrefix (type)) + "_LNK";
    }

    bool KisPointElementName (const juce::String& name)
    {
        // Tries all 63 pairs of type and behaviour, so it also accepts names that no family table
        // holds: "pa_inout" passes here, yet KfindArrayForElement returns -1 for it.
        for (int type = 0; type < K_NUM_IO_POINT_TYPES; ++type)
            for (const int behaviour : { K_IO_INPUT, K_IO_OUTPUT, K_IO_INOUT })
                if (name.equalsIgnoreCase (KgetPointElementName (type, behaviour)))
                    return true;
        return false;
    }

    bool KisLinkElementName (const juce::String& name)
    {
        for (int type = 0; type < K_NUM_IO_POINT_TYPES; ++type)
            if (name.equalsIgnoreCase (KgetLinkElementName (type)))
                return true;
        return false;
    }

    const KIOElementNameTable& KgetDSPElementNames() { return dspElementNames; }
    const KIOElementNameTable& KgetControlLogicElementNames() { return ctlElementNames; }
    const KIOElementNameTable& KgetSystemElementNames() { return systemElementNames; }
}
