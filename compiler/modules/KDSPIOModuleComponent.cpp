/*
 * Gives four kinds of input/output module their shared behaviour; the subclasses at the end differ
 * only in the point kind they hand to the constructor. The two active counts are the state kept
 * here: the setters store them and send a notification, cloning copies them, and the DXF export
 * turns them into label colours and a band behind the active rows. Labels take another path:
 * KcheckLabel may refuse one, and KlabelApplied carries an applied one over to the device
 * connector of the opposite direction.
 */
#include "compiler/modules/KDSPIOModuleComponent.h"

#include "compiler/modules/KModulePointLabels.h"
#include "export/KDXFEntityWriters.h"
#include "foundation/KLocalizedText.h"
#include "foundation/KLogger.h"
#include "model/KObjectPropertyList.h"

namespace
{
    constexpr int ioModulePropertyInputs = 10;
    constexpr int ioModulePropertyOutputs = 11;
    constexpr int ioModuleCaptionText = 441;

    // The points' own label colour, which the channels not in use get back.
    constexpr juce::uint32 ioModulePlainLabelColour = 0xffffffff;

    // Drawing: the caption's box below the module's top edge, and the rows of the points,
    // the first 37 units down and 10 apart (as the connectivity drawing places them).
    constexpr int ioModuleCaptionInset = 3;
    constexpr int ioModuleCaptionDepth = 20;
    constexpr int ioModuleCaptionHeight = 15;
    constexpr float ioModuleCaptionTextHeight = 5.0f;
    constexpr int ioModuleCaptionCentred = 5;
    constexpr int ioModuleFirstRowDepth = 37;
    constexpr int ioModuleRowSpacing = 10;
    constexpr int ioModuleBandAboveRow = 2;

    // A null point counts as not physical, so callers can pass the result of a point lookup
    // straight in.
    bool ioModuleIsPhysicalPoint (const KIO* point)
    {
        if (point == nullptr)
            return false;

        const int type = point->KgetPointInfo().pointType;
        return type == K_IO_PHYSICAL_AUDIO || type == K_IO_PHYSICAL_LOGIC || type == K_IO_PHYSICAL_CONTROL;
    }
}

//==============================================================================
KDSPIOModuleComponent::KDSPIOModuleComponent (int kind) : pointKind (kind) {}
KDSPIOModuleComponent::~KDSPIOModuleComponent() = default;

void KDSPIOModuleComponent::KobjectInitialize()
{
    // Cleared before the base class initializes, so anything that step sets off already reads
    // zero.
    activeInputs = 0;
    activeOutputs = 0;
    KDSPCompilableComponent::KobjectInitialize();
}

void KDSPIOModuleComponent::KobjectClone (KBaseObject* clone, bool deep)
{
    KDSPCompilableComponent::KobjectClone (clone, deep);

    auto* target = dynamic_cast<KDSPIOModuleComponent*> (clone);
    if (target == nullptr)
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KDSPIOModuleComponent::KobjectClone: Invalid object type!");
        return;
    }

    // Written straight to the members, not through the setters, so this copy sends no change
    // notification from the clone.
    target->activeInputs = activeInputs;
    target->activeOutputs = activeOutputs;
}

bool KDSPIOModuleComponent::KgetPropertyData (KObjectPropertyList& list, bool allowed1, bool allowed2)
{
    // When the base class fails, the list is left as the base class made it.
    if (! KDSPCompilableComponent::KgetPropertyData (list, allowed1, allowed2))
        return false;

    // A `Calvoria` device fixes its channel counts.
    if (KgetDSPType() == 0)
    {
        list.KresetProperty (ioModulePropertyInputs);
        list.KresetProperty (ioModulePropertyOutputs);
    }

    return true;
}

bool KDSPIOModuleComponent::KexportDXFColoured (juce::OutputStream& stream, juce::Point<int>& origin, const juce::Point<int>& size,
                                                int& handleCounter, juce::uint32 colour)
{
    if (! KDSPCompilableComponent::KexportDXFColoured (stream, origin, size, handleCounter, colour))
        return false;

    // The points are drawn after this, each in its own label colour.
    kcolourActiveLabels();

    // One band serves both sides, so the larger count decides its height: 2 inputs and 5 outputs
    // give 5 rows, 10 * 5 - 1 = 49 units.
    const int active = juce::jmax (activeInputs, activeOutputs);
    // Without an active channel there is neither caption nor band. This return has to stay after
    // the recolouring, or channels no longer in use would keep their mark.
    if (active < 1)
        return true;

    const int left = origin.x + KgetX();
    // Module positions grow downwards and the drawing's y axis upwards, so depths are subtracted.
    // With origin.y 1000 and KgetY() 200, top is 800, the caption is placed at 780 and the band at
    // 800 - 37 + 2 = 765.
    const int top = origin.y - KgetY();
    return KUtility::KwriteDXFMText (stream, handleCounter, KUtility::KgetLocalizedText (ioModuleCaptionText),
                                     KgetWidth() - 2 * ioModuleCaptionInset, ioModuleCaptionHeight, ioModuleCaptionTextHeight,
                                     ioModuleCaptionCentred, KUtility::kDXFNoColour, left + ioModuleCaptionInset, top - ioModuleCaptionDepth)
        && KUtility::KwriteDXFHatchRectangle (stream, handleCounter, left, top - ioModuleFirstRowDepth + ioModuleBandAboveRow, KgetWidth(),
                                              ioModuleRowSpacing * active - 1, 0, kActiveBandColour);
}

bool KDSPIOModuleComponent::KisRemovable() { return false; }
bool KDSPIOModuleComponent::KisCopyable() { return false; }

bool KDSPIOModuleComponent::KcheckLabel (bool propagate, KComponent* sender, KComponent* origin, const juce::String& label,
                                         juce::String& message)
{
    // The extra check concerns only input points of the network kind. Any other sender, a null one
    // included, goes straight to the base class check.
    if (auto* point = dynamic_cast<KIO*> (sender); point != nullptr && pointKind == K_IO_NETWORK_AUDIO && point->KgetBehaviour() == K_IO_INPUT)
        if (! KModulePointLabels::KcheckDanteOutputLabel (*this, *point, label, K_IO_LOCAL_AUDIO, message))
            return false;

    return KDSPCompilableComponent::KcheckLabel (propagate, sender, origin, label, message);
}

bool KDSPIOModuleComponent::KlabelApplied (bool, KComponent* sender, KComponent*, const juce::String& label)
{
    // Each path returns true: by now the label has been applied, and a sender that is not a point,
    // or a module with physical points, simply has no connector to rename.
    auto* point = dynamic_cast<KIO*> (sender);
    if (point == nullptr || khasPhysicalPoints())
        return true;

    const int behaviour = point->KgetBehaviour();
    // A negative index stands for a point that is not among this module's own, and its label is
    // not carried over.
    if ((behaviour != K_IO_INPUT && behaviour != K_IO_OUTPUT) || KModulePointLabels::KfindPointIndex (*this, *point) < 0)
        return true;

    // The direction is swapped because a signal entering this module leaves the device. An input
    // point with number 3 therefore relabels the output connector for number 3.
    KModulePointLabels::KrelabelDeviceConnector (*this, pointKind, behaviour == K_IO_INPUT ? K_IO_OUTPUT : K_IO_INPUT,
                                                 point->KgetPointInfo().number, point, label);
    return true;
}

int KDSPIOModuleComponent::KgetNumOfActivePhysicalInputs()  { return activeInputs; }
int KDSPIOModuleComponent::KgetNumOfActivePhysicalOutputs() { return activeOutputs; }

void KDSPIOModuleComponent::KsetNumOfActivePhysicalOutputs (int count)
{
    // Neither setter compares the new count with the old one or limits it to the number of points,
    // so storing the same value again still sends a notification.
    activeOutputs = count;
    KsendChangeNotification();
}

void KDSPIOModuleComponent::KsetNumOfActivePhysicalInputs (int count)
{
    activeInputs = count;
    KsendChangeNotification();
}

void KDSPIOModuleComponent::KgetNumOfActivePhysicalIO (int& inputs, int& outputs) const noexcept
{
    inputs = activeInputs;
    outputs = activeOutputs;
}

void KDSPIOModuleComponent::KsetOutputPointLabel (int k, const juce::String& label)
{
    // The flag selects the side: true for the output points, false for the input points.
    KModulePointLabels::KsetPointLabel (*this, true, k, label);
}

void KDSPIOModuleComponent::KsetInputPointLabel (int k, const juce::String& label)
{
    KModulePointLabels::KsetPointLabel (*this, false, k, label);
}

juce::uint32 KDSPIOModuleComponent::KgetSignalSourceFlag() const
{
    return KModulePointLabels::KgetSignalSourceFlag (*this);
}

// Searches the inputs, then the outputs, and stops at the first physical point. A module without
// points answers false.
bool KDSPIOModuleComponent::khasPhysicalPoints() const
{
    for (int i = 0; i < KgetNumInputPoints(); ++i)
        if (ioModuleIsPhysicalPoint (KgetInputPoint (i)))
            return true;

    for (int i = 0; i < KgetNumOutputPoints(); ++i)
        if (ioModuleIsPhysicalPoint (KgetOutputPoint (i)))
            return true;

    return false;
}

// Active channels are the first ones by index: with 4 inputs and activeInputs at 2, points 0 and 1
// get the active colour and points 2 and 3 the plain one. A count above the number of points marks
// them all, since the loops end at the last point.
void KDSPIOModuleComponent::kcolourActiveLabels()
{
    // A count that went down must not leave its former channels marked.
    for (int i = 0; i < KgetNumInputPoints(); ++i)
        if (auto* point = KgetInputPoint (i))
            point->KsetLabelColour (i < activeInputs ? kActiveLabelColour : ioModulePlainLabelColour);

    for (int i = 0; i < KgetNumOutputPoints(); ++i)
        if (auto* point = KgetOutputPoint (i))
            point->KsetLabelColour (i < activeOutputs ? kActiveLabelColour : ioModulePlainLabelColour);
}

//==============================================================================
KDSPAudioIOModuleComponent::KDSPAudioIOModuleComponent() : KDSPIOModuleComponent (K_IO_SYSTEM_AUDIO) {}
// This kind is the one KcheckLabel tests for, so only this subclass gets the additional label
// check on its inputs.
KDSPNetworkIOModuleComponent::KDSPNetworkIOModuleComponent() : KDSPIOModuleComponent (K_IO_NETWORK_AUDIO) {}
KDSPLogicIOModuleComponent::KDSPLogicIOModuleComponent() : KDSPIOModuleComponent (K_IO_SYSTEM_LOGIC) {}
KDSPControlIOModuleComponent::KDSPControlIOModuleComponent() : KDSPIOModuleComponent (K_IO_SYSTEM_CONTROL) {}
