#pragma once

#include <juce_core/juce_core.h>

/** The kind of an IO point (attribute PT). Each kind is a class of its own with the object ID
    280000 + type; its element names begin with the kind's prefix. */
enum KIOPointType : int
{
    K_IO_LOCAL_AUDIO = 0,
    K_IO_LOCAL_LOGIC = 1,
    K_IO_NETWORK_AUDIO = 2,
    K_IO_NETWORK_LOGIC = 3,
    K_IO_SYSTEM_AUDIO = 4,
    K_IO_SYSTEM_LOGIC = 5,
    K_IO_LOCAL_CONTROL = 6,
    K_IO_NETWORK_CONTROL = 7,
    K_IO_SYSTEM_CONTROL = 8,
    K_IO_SYSTEM_ETHERNET = 9,
    K_IO_SYSTEM_RS232 = 10,
    K_IO_SYSTEM_RS485 = 11,
    K_IO_SYSTEM_POT = 12,
    K_IO_DANTE_CONNECTION_DETAIL = 13,
    K_IO_PHYSICAL_AUDIO = 14,
    K_IO_PHYSICAL_LOGIC = 15,
    K_IO_PHYSICAL_CONTROL = 16,
    K_IO_CTL_LOGIC = 17,
    K_IO_CTL_NUMERIC = 18,
    K_IO_CTL_BYTE_STREAM = 19,
    K_IO_SYSTEM_USB = 20,
    K_NUM_IO_POINT_TYPES = 21
};

/** The behaviour of an IO point (attribute IO). */
enum KIOBehaviour : int
{
    K_IO_INPUT = 0,
    K_IO_OUTPUT = 1,
    K_IO_INOUT = 2
};

/** The element names under which one family of components stores its points: a row holds
    the IN, OUT and INOUT names of one point kind; an empty name matches no element. */
struct KIOElementNameTable
{
    const char* const* inputNames;
    const char* const* outputNames;
    const char* const* inOutNames;
    int rows;

    /** Which array an element of that name belongs to: K_IO_INPUT for an IN or INOUT name
        (in-out points live with the inputs), K_IO_OUTPUT for an OUT name, -1 for none. Rows
        are tried in order, within a row IN, then INOUT, then OUT. */
    int KfindArrayForElement (const juce::String& elementName) const;
};

/** Fixed data of the 21 point kinds. Process-wide constants; any thread. */
namespace KIOPointTypes
{
    /** Object ID of a point of that type: 280000 + type. */
    inline constexpr int kFirstPointObjectID = 280000;

    /** The text used in bill-of-material records ("Audio", "H/W Logic", ...); empty out of
        range. */
    const juce::String& KgetTypeName (int type);

    /** The element-name prefix ("LA", "SUSB", ...); empty out of range. */
    const char* KgetPrefix (int type);

    /** The object ID of the links that a point of that type makes; 90000 out of range. */
    int KgetLinkObjectID (int type);

    /** The prefix followed by "_IN" (behaviour 0), "_OUT" (1) or "_INOUT" (anything else). */
    juce::String KgetPointElementName (int type, int behaviour);

    /** The prefix followed by "_LNK". */
    juce::String KgetLinkElementName (int type);

    /** Whether the name (letter case aside) is the element name of a point of some kind and
        behaviour, or of a link of some kind: the elements a component or point reads as its
        points or links, whether or not it reads that one. */
    bool KisPointElementName (const juce::String& name);
    bool KisLinkElementName (const juce::String& name);

    /** The element-name tables of the DSP modules (9 rows), the control-logic blocks (3 rows)
        and the system components and project devices (11 rows). */
    const KIOElementNameTable& KgetDSPElementNames();
    const KIOElementNameTable& KgetControlLogicElementNames();
    const KIOElementNameTable& KgetSystemElementNames();
}
