#include "model/io/KCompilableIOKinds.h"

#include "export/KDXFEntityWriters.h"
#include "foundation/KTextConversions.h"

namespace
{
    constexpr int kindSymbolWidth = 13;
    constexpr int kindSymbolHeight = 6;
    constexpr int kindControlBoxWidth = 9;
    constexpr int kindControlArrowWidth = 4;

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

    bool kindWriteBox (juce::OutputStream& stream, int& handleCounter, int x, int y, int width, juce::uint32 colour)
    {
        return KUtility::KwriteDXFHatchRectangle (stream, handleCounter, x, y, width, kindSymbolHeight, 0, colour);
    }

    bool kindWriteArrow (juce::OutputStream& stream, int& handleCounter, int x, int y, int width, int behaviour, juce::uint32 colour)
    {
        // An input's arrow points right, an output's left.
        return KUtility::KwriteDXFHatchPolygon (stream, handleCounter, width, kindSymbolHeight, behaviour != K_IO_INPUT, colour, x, y);
    }
}

//==============================================================================
KCompilableIOKind::KCompilableIOKind (int pointType)
    : KCompilableIOKind (pointType, pointType, kindClassName (pointType), kConnectedColour, kUnconnectedColour)
{
}

KCompilableIOKind::KCompilableIOKind (int pointType, int signal, const char* name, juce::uint32 connected, juce::uint32 unconnected)
    : kindType (pointType), signalType (signal), className (name), connectedColour (connected), unconnectedColour (unconnected)
{
}

KCompilableIOKind::~KCompilableIOKind() = default;

void KCompilableIOKind::KobjectInitialize()
{
    KCompilableIO::KobjectInitialize();
    KsetPointType (kindType);
}

bool KCompilableIOKind::KloadXML (const juce::XmlElement& element)
{
    return KCompilableIO::KloadXML (element)
        && kloadLinkElements (element, KIOPointTypes::KgetLinkElementName (signalType),
                              juce::String (className) + "::KloadXML: Error Adding OLD Link.");
}

bool KCompilableIOKind::KsaveXML (juce::OutputStream& stream, int a, int b, int c)
{
    const auto name = KIOPointTypes::KgetPointElementName (kindType, KgetBehaviour());
    return KUtility::KwriteStringToStream (stream, "\n<" + name)
        && KCompilableIO::KsaveXML (stream, a, b, c)
        && KUtility::KwriteStringToStream (stream, "</" + name + ">");
}

bool KCompilableIOKind::KexportDXFColoured (juce::OutputStream& stream, juce::Point<int>& position, const juce::Point<int>& size,
                                            int& handleCounter, juce::uint32)
{
    if (! KCompilableIO::KexportDXFColoured (stream, position, size, handleCounter, KUtility::kDXFNoColour))
        return false;

    return kdrawSymbol (stream, position.x, position.y, handleCounter, KisConnected() ? connectedColour : unconnectedColour);
}

int KCompilableIOKind::KgetLinkObjectID()
{
    return KIOPointTypes::KgetLinkObjectID (kindType);
}

bool KCompilableIOKind::kdrawSymbol (juce::OutputStream& stream, int x, int y, int& handleCounter, juce::uint32 colour)
{
    const int behaviour = KgetBehaviour();

    if (signalType == K_IO_LOCAL_AUDIO)
        return kindWriteBox (stream, handleCounter, x, y, kindSymbolWidth, colour);

    // In-out points of the other kinds have no symbol.
    if (behaviour != K_IO_INPUT && behaviour != K_IO_OUTPUT)
        return true;

    if (signalType != K_IO_LOCAL_CONTROL)
        return kindWriteArrow (stream, handleCounter, x, y, kindSymbolWidth, behaviour, colour);

    // A control point is a box and an arrow: the arrow after the box on an input, before it
    // on an output.
    if (behaviour == K_IO_INPUT)
        return kindWriteBox (stream, handleCounter, x, y, kindControlBoxWidth, colour)
            && kindWriteArrow (stream, handleCounter, x + kindControlBoxWidth, y, kindControlArrowWidth, behaviour, colour);

    return kindWriteArrow (stream, handleCounter, x, y, kindControlArrowWidth, behaviour, colour)
        && kindWriteBox (stream, handleCounter, x + kindControlArrowWidth, y, kindControlBoxWidth, colour);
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
    const auto name = KIOPointTypes::KgetLinkElementName (kindType);
    return KUtility::KwriteStringToStream (stream, "\n<" + name)
        && KCompilableLink::KsaveXML (stream, a, b, c)
        && KUtility::KwriteStringToStream (stream, "\n</" + name + ">");
}

KLocalAudioLink::KLocalAudioLink() : KCompilableLinkKind (K_IO_LOCAL_AUDIO) {}
KLocalLogicLink::KLocalLogicLink() : KCompilableLinkKind (K_IO_LOCAL_LOGIC) {}
KLocalControlLink::KLocalControlLink() : KCompilableLinkKind (K_IO_LOCAL_CONTROL) {}
KCtlLogicLink::KCtlLogicLink() : KCompilableLinkKind (K_IO_CTL_LOGIC) {}
KCtlNumericLink::KCtlNumericLink() : KCompilableLinkKind (K_IO_CTL_NUMERIC) {}
KCtlByteStreamLink::KCtlByteStreamLink() : KCompilableLinkKind (K_IO_CTL_BYTE_STREAM) {}
