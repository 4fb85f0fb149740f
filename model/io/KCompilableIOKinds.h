#pragma once

#include "model/io/KCompilableIO.h"
#include "model/io/KCompilableLink.h"

/** What the point kinds of the two compiled schematics share: each sets its point type after
    the point's initialisation, writes its element named by its prefix and behaviour
    ("LA_IN", "CN_OUT", "CB_INOUT"), reads its links from the elements named by its prefix and
    "_LNK", makes new links as its link kind and draws its symbol after the label. The six
    kinds below are made here; the physical card points of the DSP schematic build on it with
    the links and symbol of the local signal they carry. */
class KCompilableIOKind : public KCompilableIO
{
public:
    ~KCompilableIOKind() override;

    /** The point's initialisation, then the kind's point type. */
    void KobjectInitialize() override;

    /** The point's element, then for an output or in-out point the kind's link elements; an
        element that names no link (9999999 or no DEF_ID) is skipped. */
    bool KloadXML (const juce::XmlElement& element) override;

    /** The point written inside the kind's element; false at the first failed write. */
    bool KsaveXML (juce::OutputStream& stream, int a, int b, int c) override;

    /** The label (in the point's label colour, whatever colour is given), then the kind's
        symbol at the position: light when the point is connected, dark when it is not. False
        when a write failed. */
    bool KexportDXFColoured (juce::OutputStream& stream, juce::Point<int>& position, const juce::Point<int>& size,
                             int& handleCounter, juce::uint32 colour) override;

    int KgetLinkObjectID() override;

    juce::String KgetElementName() const override;

    int KgetKindPointType() const override;

    /** Colours of the symbols (0xRRGGBB). */
    static constexpr juce::uint32 kConnectedColour = 0xffb8c4;
    static constexpr juce::uint32 kUnconnectedColour = 0x93777b;

protected:
    explicit KCompilableIOKind (int pointType);

    /** A kind that carries the signal of another point type: it reads that type's link
        elements and draws that type's symbol, in its own colours. The class name heads its
        log lines. */
    KCompilableIOKind (int pointType, int signalType, const char* className, juce::uint32 connectedColour,
                       juce::uint32 unconnectedColour);

private:
    bool kdrawSymbol (juce::OutputStream& stream, int x, int y, int& handleCounter, juce::uint32 colour);

    const int kindType;
    const int signalType;
    const char* const className;
    const juce::uint32 connectedColour;
    const juce::uint32 unconnectedColour;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KCompilableIOKind)
};

/** Local audio points of a DSP schematic (object ID 280000, "LA_", links 290000). */
class KLocalAudioIO : public KCompilableIOKind
{
public:
    KLocalAudioIO();
};

/** Local logic points of a DSP schematic (280001, "LL_", links 290001). */
class KLocalLogicIO : public KCompilableIOKind
{
public:
    KLocalLogicIO();
};

/** Local control points of a DSP schematic (280006, "LC_", links 290006). */
class KLocalControlIO : public KCompilableIOKind
{
public:
    KLocalControlIO();
};

/** Logic points of the control-logic schematic (280017, "CL_", links 290014). */
class KCtlLogicIO : public KCompilableIOKind
{
public:
    KCtlLogicIO();
};

/** Numeric points of the control-logic schematic (280018, "CN_", links 290015). */
class KCtlNumericIO : public KCompilableIOKind
{
public:
    KCtlNumericIO();
};

/** Byte-stream points of the control-logic schematic (280019, "CB_", links 290016). */
class KCtlByteStreamIO : public KCompilableIOKind
{
public:
    KCtlByteStreamIO();
};

/** What the link kinds share: the link's attributes inside the kind's element, "LA_LNK" and
    so on, with an empty body. */
class KCompilableLinkKind : public KCompilableLink
{
public:
    ~KCompilableLinkKind() override;

    /** False at the first failed write. */
    bool KsaveXML (juce::OutputStream& stream, int a, int b, int c) override;

    juce::String KgetElementName() const override;

protected:
    /** The link kind of the points of that type. */
    explicit KCompilableLinkKind (int pointType);

private:
    const int kindType;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KCompilableLinkKind)
};

class KLocalAudioLink : public KCompilableLinkKind
{
public:
    KLocalAudioLink();
};

class KLocalLogicLink : public KCompilableLinkKind
{
public:
    KLocalLogicLink();
};

class KLocalControlLink : public KCompilableLinkKind
{
public:
    KLocalControlLink();
};

class KCtlLogicLink : public KCompilableLinkKind
{
public:
    KCtlLogicLink();
};

class KCtlNumericLink : public KCompilableLinkKind
{
public:
    KCtlNumericLink();
};

class KCtlByteStreamLink : public KCompilableLinkKind
{
public:
    KCtlByteStreamLink();
};
