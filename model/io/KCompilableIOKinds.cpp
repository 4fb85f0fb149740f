/*
 * Supplies the point and link kinds of the compiled schematics, which differ in the data given to
 * their constructors. A point kind keeps its own type, which picks its element name and link
 * object ID, and a signal type, which picks the link elements it reads and the symbol it draws.
 * Loading, saving and drawing run the base class's part first or inside the kind's own element,
 * and stop at the first failure. The link kinds follow the same pattern with one type.
 */
#include "model/io/KCompilableIOKinds.h"

#include "export/KDXFEntityWriters.h"
#include "foundation/KTextConversions.h"
#include "model/io/KPointSymbols.h"

namespace
{
    // Gives string literals, which live as long as the program, so className can keep the bare
    // pointer. An unlisted type asserts in a debug build and otherwise goes by the base class's
    // name.
    const char* kindClassName (int pointType)
    {
        switch (pointType)
        {
            case K_IO_LOCAL_AUDIO:     return "KLocalAudioIO";
            case K_IO_LOCAL_LOGIC:     return "KLocalLogicIO";
            case K_IO_LOCAL_CONTROL:   return "KLocalControlIO";
            case K_IO_CTL_LOGIC:       return "KCtlLogicIO";
            case K_IO_CTL_NUMERIC:     return "KCtlNumericIO";
            case K_IO_CTL_BYTE_STREAM: return "KCtlByteStreamIO";
            default:                   jassertfalse; return "KCompilableIO";
        }
    }
}

//==============================================================================
KCompilableIOKind::KCompilableIOKind (int pointType)
    : KCompilableIOKind (pointType, pointType, kindClassName (pointType), kConnectedColour, kUnconnectedColour)
{
}

// Only stores the values. The point type itself is set in KobjectInitialize, so a newly
// constructed point has not yet been given it.
KCompilableIOKind::KCompilableIOKind (int pointType, int signal, const char* name, juce::uint32 connected, juce::uint32 unconnected)
    : kindType (pointType), signalType (signal), className (name), connectedColour (connected), unconnectedColour (unconnected)
{
}

KCompilableIOKind::~KCompilableIOKind() = default;

void KCompilableIOKind::KobjectInitialize()
{
    // The base initialisation comes first so that the kind's type is the last one set.
    KCompilableIO::KobjectInitialize();
    KsetPointType (kindType);
}

bool KCompilableIOKind::KloadXML (const juce::XmlElement& element)
{
    // The links are read only once the point itself has loaded. Their element name comes from
    // signalType, so a kind carrying another type's signal reads that type's links.
    return KCompilableIO::KloadXML (element)
        && kloadLinkElements (element, KIOPointTypes::KgetLinkElementName (signalType),
                              juce::String (className) + "::KloadXML: Error Adding OLD Link.");
}

bool KCompilableIOKind::KsaveXML (juce::OutputStream& stream, int a, int b, int c)
{
    // The name depends on the behaviour, so it is taken once and used for both tags. The opening
    // text has no closing bracket, which leaves the base class room to write the attributes.
    const auto name = KgetElementName();
    return KUtility::KwriteStringToStream (stream, "\n<" + name)
        && KCompilableIO::KsaveXML (stream, a, b, c)
        && KUtility::KwriteStringToStream (stream, "</" + name + ">");
}

bool KCompilableIOKind::KexportDXFColoured (juce::OutputStream& stream, juce::Point<int>& position, const juce::Point<int>& size,
                                            int& handleCounter, juce::uint32)
{
    // The position goes in by reference and is read again below, so the symbol is placed wherever
    // this call leaves it.
    if (! KCompilableIO::KexportDXFColoured (stream, position, size, handleCounter, KUtility::kDXFNoColour))
        return false;

    return kdrawSymbol (stream, position.x, position.y, handleCounter, KisConnected() ? connectedColour : unconnectedColour);
}

int KCompilableIOKind::KgetLinkObjectID()
{
    return KIOPointTypes::KgetLinkObjectID (kindType);
}

juce::String KCompilableIOKind::KgetElementName() const
{
    return KIOPointTypes::KgetPointElementName (kindType, KgetBehaviour());
}

int KCompilableIOKind::KgetKindPointType() const
{
    return kindType;
}

bool KCompilableIOKind::kdrawSymbol (juce::OutputStream& stream, int x, int y, int& handleCounter, juce::uint32 colour)
{
    // Chosen by the signal carried: local audio gives a box, local control a box with an arrow,
    // and every other signal, such as local logic, a plain arrow.
    const auto symbol = signalType == K_IO_LOCAL_AUDIO ? KPointSymbol::box
                      : (signalType == K_IO_LOCAL_CONTROL ? KPointSymbol::boxAndArrow : KPointSymbol::arrow);
    return KPointSymbols::KwritePointSymbol (stream, handleCounter, symbol, KgetBehaviour(), x, y, colour);
}

KLocalAudioIO::KLocalAudioIO() : KCompilableIOKind (K_IO_LOCAL_AUDIO) {}
KLocalLogicIO::KLocalLogicIO() : KCompilableIOKind (K_IO_LOCAL_LOGIC) {}
KLocalControlIO::KLocalControlIO() : KCompilableIOKind (K_IO_LOCAL_CONTROL) {}
KCtlLogicIO::KCtlLogicIO() : KCompilableIOKind (K_IO_CTL_LOGIC) {}
KCtlNumericIO::KCtlNumericIO() : KCompilableIOKind (K_IO_CTL_NUMERIC) {}
KCtlByteStreamIO::KCtlByteStreamIO() : KCompilableIOKind (K_IO_CTL_BYTE_STREAM) {}

//==============================================================================
KCompilableLinkKind::KCompilableLinkKind (int pointType) : kindType (pointType) {}
KCompilableLinkKind::~KCompilableLinkKind() = default;

bool KCompilableLinkKind::KsaveXML (juce::OutputStream& stream, int a, int b, int c)
{
    const auto name = KgetElementName();
    return KUtility::KwriteStringToStream (stream, "\n<" + name)
        && KCompilableLink::KsaveXML (stream, a, b, c)
        && KUtility::KwriteStringToStream (stream, "\n</" + name + ">");
}

juce::String KCompilableLinkKind::KgetElementName() const
{
    return KIOPointTypes::KgetLinkElementName (kindType);
}

KLocalAudioLink::KLocalAudioLink() : KCompilableLinkKind (K_IO_LOCAL_AUDIO) {}
KLocalLogicLink::KLocalLogicLink() : KCompilableLinkKind (K_IO_LOCAL_LOGIC) {}
KLocalControlLink::KLocalControlLink() : KCompilableLinkKind (K_IO_LOCAL_CONTROL) {}
KCtlLogicLink::KCtlLogicLink() : KCompilableLinkKind (K_IO_CTL_LOGIC) {}
KCtlNumericLink::KCtlNumericLink() : KCompilableLinkKind (K_IO_CTL_NUMERIC) {}
KCtlByteStreamLink::KCtlByteStreamLink() : KCompilableLinkKind (K_IO_CTL_BYTE_STREAM) {}
