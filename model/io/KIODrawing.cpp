/*
 * Writes a point to a DXF stream: its label first, then the links it owns, which export
 * themselves. The links that end here are left out, as their source points write them. Position
 * and handle counter go by reference through each call, and the first failed write ends the export
 * with false.
 */
#include "model/io/KIO.h"

#include "export/KDXFEntityWriters.h"
#include "foundation/KTextConversions.h"
#include "model/io/KLink.h"

namespace
{
    constexpr int kioLabelBoxHeight = 6;
    constexpr float kioLabelTextHeight = 5.0f;
    constexpr int kioAttachMiddleLeft = 4;
    constexpr int kioAttachMiddleRight = 6;
}

bool KIO::KexportDXF (juce::OutputStream& stream, juce::Point<int>& position, const juce::Point<int>& size, int& handleCounter)
{
    if (! KexportDXFColoured (stream, position, size, handleCounter, KUtility::kDXFNoColour))
        return false;

    for (auto* link : outputLinks)
        if (! link->KexportDXF (stream, position, size, handleCounter))
            return false;

    for (auto* link : inOutSourceLinks)
        if (! link->KexportDXF (stream, position, size, handleCounter))
            return false;

    return true;
}

bool KIO::KexportDXFColoured (juce::OutputStream& stream, juce::Point<int>& position, const juce::Point<int>& size,
                              int& handleCounter, juce::uint32)
{
    // The label stands inside the component: left of an output, right of every other point.
    const int width = size.x;
    // With position.x 200 and width 100, an output's label gets x 98 (200 - 100 - 2) and an
    // input's or in-out point's gets 215.
    const bool output = info.behaviour == K_IO_OUTPUT;
    const int x = output ? position.x - width - 2 : position.x + 15;

    return KUtility::KwriteDXFMText (stream, handleCounter, KgetDisplayLabel(), width, kioLabelBoxHeight, kioLabelTextHeight,
                                     output ? kioAttachMiddleRight : kioAttachMiddleLeft, labelColour, x, position.y - 1);
}
