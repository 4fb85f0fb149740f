/*
 * Keeps the input and output points of a component and passes the component's work on to them:
 * loading, saving, copying, drawing, labels and links. In-out points sit in the input array, so
 * both their source and destination links are reached through it. The stored counts say how many
 * points are in use, and the loops that go by them are also held to the array sizes. The layout
 * comes from KreConstructIOPointsFromDefinition or from the point elements of a loaded file. Links
 * are attached in a separate step, KreConnectComponentLinks, once the points at both ends exist.
 */
#include "model/io/KConnectivityComponent.h"

#include "foundation/KCheckedAttributes.h"

#include "definitions/KConnectivityObjectDefinition.h"
#include "dsp/KBOMData.h"
#include "foundation/KLogger.h"
#include "foundation/KTextConversions.h"
#include "model/KElementObject.h"
#include "model/KObjectIDTable.h"
#include "model/KObjectXmlNames.h"
#include "model/KRefusedObject.h"
#include "model/io/KLink.h"
#include "model/system/KSystemIO.h"

namespace
{
    constexpr const char* kPointLoader = "KConnectivityComponent::KloadXML";

    void connectivityLog (const juce::String& text)
    {
        KUtility::KwriteLogText (K_LOG_ERROR, text);
    }

    // A zero is left out and counts as written. The loader reads a missing number as 0, so the
    // value survives the round trip.
    bool connectivityWriteNumber (juce::OutputStream& stream, const char* name, int value)
    {
        return value == 0 || KUtility::KwriteStringToStream (stream, juce::String (" ") + name + "=\"" + juce::String (value) + "\"");
    }

    // The stored count and the array can differ, so the loops take the smaller, held between 0 and
    // kMaxPoints. A count of 5 with 3 points gives 3, and a count of -1 gives 0.
    int connectivityPointsInUse (int count, const juce::OwnedArray<KIO>& points)
    {
        return juce::jmax (0, juce::jmin (count, points.size(), KConnectivityComponent::kMaxPoints));
    }
}

KConnectivityComponent::KConnectivityComponent() = default;

KConnectivityComponent::~KConnectivityComponent()
{
    // Each point deletes the links it owns; links that end at a point only lose their
    // reference to it.
    inputPoints.clear (true);
    outputPoints.clear (true);
}

//==============================================================================
void KConnectivityComponent::KobjectInitialize()
{
    // The points go first, while the links they hold can still be detached from their peers. The
    // counts are then cleared to match the empty arrays.
    kdeleteAllPoints();
    numInputIO = 0;
    numOutputIO = 0;
    inputOffset = 0;
    outputOffset = 0;
    channelOffsetDone = false;
    // Without this table kloadCurrentForm recognises no point element, so it has to be set again
    // before a load can bring in points.
    elementNames = nullptr;
    KNamedComponent::KobjectInitialize();
}

void KConnectivityComponent::KobjectClone (KBaseObject* clone, bool deep)
{
    KNamedComponent::KobjectClone (clone, deep);
    if (clone == nullptr || clone == this)
        return;

    auto* target = dynamic_cast<KConnectivityComponent*> (clone);
    if (target == nullptr)
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KConnectivityComponent::KobjectClone: Invalid object type!");
        return;
    }

    // The table is shared by pointer, not copied. The counts and the flag are set before the
    // rebuild, so it starts from the same values as this component.
    target->elementNames = elementNames;
    target->numInputIO = numInputIO;
    target->numOutputIO = numOutputIO;
    target->channelOffsetDone = channelOffsetDone;
    target->KreConstructIOPointsFromDefinition();

    // The points are paired by index. Where either side lacks a point the pair is skipped, so a
    // target with a shorter layout receives only what fits.
    for (int i = 0; i < connectivityPointsInUse (numInputIO, inputPoints); ++i)
        if (auto* point = target->KgetInputPoint (i))
            if (auto* own = inputPoints[i])
                own->KobjectClone (point, deep);

    for (int i = 0; i < connectivityPointsInUse (numOutputIO, outputPoints); ++i)
        if (auto* point = target->KgetOutputPoint (i))
            if (auto* own = outputPoints[i])
                own->KobjectClone (point, deep);
}

bool KConnectivityComponent::KloadXML (const juce::XmlElement& element)
{
    if (! KNamedComponent::KloadXML (element))
        return false;

    // One old element on either side is enough to treat the whole component as the older form.
    const bool olderForm = element.getChildByName (KObjectXml::OLD_INPUT_ELEMENT) != nullptr
                        || element.getChildByName (KObjectXml::OLD_OUTPUT_ELEMENT) != nullptr;

    if (! (olderForm ? kloadOlderForm (element) : kloadCurrentForm (element)))
        return false;

    // Done before the links are attached to their far ends, so a duplicate never reaches the point
    // it leads to.
    for (auto* point : outputPoints)
        if (point != nullptr)
            point->KremoveDuplicateOutputLinks();

    // A Dante port's channel is its place among the ports of its side, whatever was stored.
    knumberNetworkAudioPoints();

    // A file without worked-out offsets gets them from the definition; the rebuild keeps the
    // loaded points that still fit.
    if (! channelOffsetDone)
        KreConstructIOPointsFromDefinition();

    return true;
}

bool KConnectivityComponent::kloadOlderForm (const juce::XmlElement& element)
{
    // The older form stores the points by position only: they take the definition's layout.
    KreConstructIOPointsFromDefinition();

    struct Side
    {
        const char* tag;
        juce::OwnedArray<KIO>& points;
        int count;
        const char* pointError;
        const char* countError;
    };

    // The arrays are held by reference, so loading changes the members, but the counts are copied.
    // The table therefore has to be built after the rebuild above, which may change the counts.
    const Side sides[] = {
        { KObjectXml::OLD_INPUT_ELEMENT, inputPoints, numInputIO, "KConnectivityComponent::KloadXML: Error loading OLD Input point #",
          "KConnectivityComponent::KloadXML: Number of IO IN points not match with definition " },
        { KObjectXml::OLD_OUTPUT_ELEMENT, outputPoints, numOutputIO, "KConnectivityComponent::KloadXML: Error loading OLD Output point #",
          "KConnectivityComponent::KloadXML: Number of IO OUT points not match with definition " },
    };

    for (const auto& side : sides)
    {
        int k = 0;
        for (auto* child : element.getChildWithTagNameIterator (side.tag))
        {
            // An element beyond the layout finds no point and refuses the load: with 3 points, the
            // fourth element has k = 3 and gets null.
            auto* point = k < side.points.size() ? side.points[k] : nullptr;
            if (point == nullptr || ! point->KloadXML (*child))
            {
                KRefusedObjectScope::Knote (*child);
                connectivityLog (side.pointError + juce::String (k));
                return false;
            }

            // Set after the load, so the place in the file decides the number whatever the element
            // held.
            point->KsetNumber (k);
            ++k;
        }

        // Reached when elements ran out early. With 4 points in the layout and 3 elements, k is 3
        // and the load is refused, since the last point would have been left unloaded.
        if (k != side.count)
        {
            connectivityLog (side.countError + juce::String (side.count) + " vs " + juce::String (k));
            return false;
        }
    }

    return true;
}

bool KConnectivityComponent::kloadCurrentForm (const juce::XmlElement& element)
{
    // The counts read from the attributes are dropped here and worked out again from the elements
    // that really arrive. A wrong stored count therefore does no harm in this form.
    kdeleteAllPoints();
    numInputIO = 0;
    numOutputIO = 0;

    for (auto* child : element.getChildIterator())
    {
        // Answers the array an element belongs to; -1 stands for none, including when there is no
        // name table at all.
        const int array = elementNames != nullptr ? elementNames->KfindArrayForElement (child->getTagName()) : -1;
        if (array < 0)
        {
            // A point of a kind that this component does not hold (a module's points under the
            // DEF_ID of a class without them) is left out, and counted so that the user hears
            // of it before a save drops it.
            if (KIOPointTypes::KisPointElementName (child->getTagName()))
                KRefusedObjectScope::KnoteLeftOut (*child, kPointLoader);
            continue;
        }

        const bool input = array == K_IO_INPUT;
        auto& points = input ? inputPoints : outputPoints;
        // References, so the code below serves both sides, and count is at once the number taken
        // so far and the place of the next point.
        int& count = input ? numInputIO : numOutputIO;

        // The point that cannot be taken is named to the user.
        const auto refuse = [child]
        {
            KRefusedObjectScope::Knote (*child);
            return false;
        };

        // A point's place in its array is its number, which the links name: one left out
        // would move every later point under the links to it, so a point that names no class
        // refuses the file as other damage does.
        int objectID = kNoObjectID;
        if (KObjectXml::KreadElementClass (*child, objectID) != KObjectXml::KElementClass::named)
        {
            connectivityLog ("KConnectivityComponent::KloadXML: Point element " + child->getTagName() + " names no class. Load refused");
            return refuse();
        }

        // A point beyond the limit would be dropped unseen by the next save: the file is
        // refused instead.
        if (count >= kMaxPoints)
        {
            connectivityLog (juce::String ("KConnectivityComponent::KloadXML: More than ") + juce::String (kMaxPoints)
                             + (input ? " input" : " output") + " points. Load refused");
            return refuse();
        }

        // The point is saved under the name of its own class and behaviour: one of another
        // kind's DEF_ID, or with an IO attribute that the element does not name, would be
        // lost, moved or renamed by the next save.
        auto made = KObjectXml::KmakeObjectFromElementAs<KIO> (*child, objectID, this, kPointLoader);
        if (made == nullptr)
            return false;

        // From here the array is the only owner. When a place is already filled, set with true
        // deletes the point it replaces.
        auto* point = made.release(); // the point array below owns it
        if (count < points.size())
            points.set (count, point, true);
        else
            points.add (point);

        ++count;
    }

    return true;
}

bool KConnectivityComponent::KloadXMLAttribute (const juce::XmlElement& element)
{
    if (! KNamedComponent::KloadXMLAttribute (element))
        return false;

    // These are only the stored values: kloadCurrentForm counts again, while the older form
    // rebuilds the layout before it compares its counts.
    numInputIO = KUtility::KreadCountAttribute (element, KObjectXml::NUM_IN_IO, 0);
    numOutputIO = KUtility::KreadCountAttribute (element, KObjectXml::NUM_OUT_IO, 0);
    inputOffset = KUtility::KreadIntAttribute<int> (element, KObjectXml::IN_OFFSET, 0);
    outputOffset = KUtility::KreadIntAttribute<int> (element, KObjectXml::OUT_OFFSET, 0);
    channelOffsetDone = kreadBoolAttribute (element, KObjectXml::CH_OFFSET_DONE);
    return true;
}

bool KConnectivityComponent::KsaveXML (juce::OutputStream& stream, int a, int b, int c)
{
    // The points follow whatever the base class writes, inputs before outputs. A missing point is
    // passed over without an error.
    if (! KNamedComponent::KsaveXML (stream, a, b, c))
        return false;

    // A point that cannot be written fails the element: writing on would leave a file whose
    // damage the caller never hears of.
    for (int i = 0; i < connectivityPointsInUse (numInputIO, inputPoints); ++i)
        if (auto* point = inputPoints[i]; point != nullptr && ! point->KsaveXML (stream, a, b, c))
            return false;

    for (int i = 0; i < connectivityPointsInUse (numOutputIO, outputPoints); ++i)
        if (auto* point = outputPoints[i]; point != nullptr && ! point->KsaveXML (stream, a, b, c))
            return false;

    return true;
}

// Writes only what differs from the loader's defaults, so a component with zero counts and offsets
// and an unset flag adds nothing to the base attributes. The chain stops at the first failed
// write.
bool KConnectivityComponent::KsaveXMLAttribute (juce::OutputStream& stream, int b, int c)
{
    return KNamedComponent::KsaveXMLAttribute (stream, b, c)
        && connectivityWriteNumber (stream, KObjectXml::NUM_IN_IO, numInputIO)
        && connectivityWriteNumber (stream, KObjectXml::NUM_OUT_IO, numOutputIO)
        && (! channelOffsetDone || kwriteAttribute (stream, KObjectXml::CH_OFFSET_DONE, KObjectXml::TRUE_TEXT))
        && connectivityWriteNumber (stream, KObjectXml::IN_OFFSET, inputOffset)
        && connectivityWriteNumber (stream, KObjectXml::OUT_OFFSET, outputOffset);
}

bool KConnectivityComponent::KexportDXF (juce::OutputStream& stream, juce::Point<int>& origin, const juce::Point<int>& size, int& handleCounter)
{
    if (! KNamedComponent::KexportDXF (stream, origin, size, handleCounter))
        return false;

    // The places are fixed by index: a missing point leaves its row empty.
    const int top = origin.y - KgetY() - kFirstPointDepth;
    // Inputs start 2 units inside the left edge, and outputs 15 units short of the right edge.
    const int inputX = origin.x + KgetX() + 2;
    const int outputX = origin.x + KgetX() + KgetWidth() - 15;
    const juce::Point<int> box (KgetWidth(), KgetHeight());
    bool drawn = true;

    for (int i = 0; i < connectivityPointsInUse (numInputIO, inputPoints); ++i)
    {
        // A fresh position for each point, because the call takes it by reference and a change
        // made there must not move the next row. Rows go down by subtraction: the point with index
        // 2 lies two spacings below the first.
        juce::Point<int> position (inputX, top - kPointSpacing * i);
        // The call stands before "&& drawn" so that the remaining points are still drawn after a
        // failure, which the result nevertheless reports.
        if (auto* point = inputPoints[i])
            drawn = point->KexportDXF (stream, position, box, handleCounter) && drawn;
    }

    for (int i = 0; i < connectivityPointsInUse (numOutputIO, outputPoints); ++i)
    {
        juce::Point<int> position (outputX, top - kPointSpacing * i);
        if (auto* point = outputPoints[i])
            drawn = point->KexportDXF (stream, position, box, handleCounter) && drawn;
    }

    return drawn;
}

bool KConnectivityComponent::KexportDXFColoured (juce::OutputStream& stream, juce::Point<int>& origin, const juce::Point<int>& size,
                                                 int& handleCounter, juce::uint32)
{
    // The colour handed in is ignored; the base class is given a fixed one instead.
    return KNamedComponent::KexportDXFColoured (stream, origin, size, handleCounter, 0xff000000);
}

void KConnectivityComponent::KsetObjectID (int objectID)
{
    // The ID has to be in place before the rebuild, because the layout follows from the definition
    // that belongs to it. Each call rebuilds, even when the ID is the same as before.
    KNamedComponent::KsetObjectID (objectID);
    KreConstructIOPointsFromDefinition();
}

void KConnectivityComponent::KfillBOMList (KBOMData* record, bool add, bool& added, juce::OwnedArray<KBOMData>& records,
                                           bool mainItem, int& firstCounter, int& secondCounter)
{
    if (record == nullptr)
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KConnectivityComponent::KfillBOMList: null bomData");
        return;
    }

    KNamedComponent::KfillBOMList (record, add, added, records, mainItem, firstCounter, secondCounter);

    // The first input connection goes into the component's own record; once a point has
    // filled it, the points make records of their own.
    bool filled = false;
    // The flag goes in twice: by value as the add argument and by reference as the answer. Until a
    // point sets it, points get this component's record with add false; afterwards they get null
    // with add true, and so work on the shared list.
    for (int i = 0; i < connectivityPointsInUse (numInputIO, inputPoints); ++i)
        if (auto* point = inputPoints[i])
            point->KfillBOMList (filled ? nullptr : record, filled, filled, records, false, firstCounter, secondCounter);

    if (! filled)
        record->inputConnections = "None";
}

// True when the flag changed on this component or on one of its points. Each point is called
// before its answer is joined with the earlier ones, so an early change does not keep later points
// from being set.
bool KConnectivityComponent::KsetModifiedWithChildren (bool flag)
{
    bool changed = KsetModified (flag);

    for (int i = 0; i < connectivityPointsInUse (numInputIO, inputPoints); ++i)
        if (auto* point = inputPoints[i])
            changed = point->KsetModifiedWithChildren (flag) || changed;

    for (int i = 0; i < connectivityPointsInUse (numOutputIO, outputPoints); ++i)
        if (auto* point = outputPoints[i])
            changed = point->KsetModifiedWithChildren (flag) || changed;

    return changed;
}

//==============================================================================
bool KConnectivityComponent::kpropagates() const
{
    // A missing definition, or one of another class, counts as no propagation.
    auto* definition = dynamic_cast<KConnectivityObjectDefinition*> (KgetDefinition());
    return definition != nullptr && definition->KisPropagationSupported();
}

// Finds the output that carries on the signal arriving at a point. The excluded output is the one
// a label change started from, so the change does not come back to it. Null means that the label
// goes no further here.
KIO* KConnectivityComponent::kfindMatchingOutput (KComponent* arriving, KComponent* excluded) const
{
    auto* point = dynamic_cast<KIO*> (arriving);
    if (point == nullptr)
        return nullptr;

    const auto& info = point->KgetPointInfo();
    for (int i = 0; i < KgetNumOutputPoints(); ++i)
    {
        auto* output = outputPoints[i];
        if (output == nullptr || output == excluded)
            continue;

        const auto& outputInfo = output->KgetPointInfo();
        // All four values must agree. An arriving point with number 2 in group 1 continues at
        // output number 2 of group 1 with the same group type and point type, and at no other.
        if (outputInfo.pointType == info.pointType && output->KgetGroupType() == point->KgetGroupType()
            && output->KgetGroupIndex() == point->KgetGroupIndex() && outputInfo.number == info.number)
            return output;
    }

    return nullptr;
}

bool KConnectivityComponent::KcheckLabel (bool propagate, KComponent* sender, KComponent* origin, const juce::String& text,
                                          juce::String& message)
{
    if (! propagate || ! kpropagates())
        return true;

    // No matching output means nobody further along can object, so the text is accepted. The
    // origin is handed on unchanged, which lets the search exclude it again further down the path.
    auto* output = kfindMatchingOutput (sender, origin);
    return output == nullptr || output->KcheckLabel (true, nullptr, origin, text, message);
}

bool KConnectivityComponent::KapplyLabel (bool propagate, KComponent* sender, KComponent* origin, int reserved, const juce::String& text)
{
    if (! propagate || ! kpropagates())
        return true;

    // Uses the same search as KcheckLabel, so the text is applied along the path that was checked.
    auto* output = kfindMatchingOutput (sender, origin);
    return output == nullptr || output->KapplyLabel (true, output, origin, reserved, text);
}

bool KConnectivityComponent::KlabelApplied (bool propagate, KComponent* sender, KComponent* origin, const juce::String& text)
{
    // The parent is told first and even without propagation. If it answers false, the outputs are
    // not told.
    if (auto* parent = dynamic_cast<KComponent*> (KgetParent()))
        if (! parent->KlabelApplied (propagate, sender, origin, text))
            return false;

    if (! propagate || ! kpropagates())
        return true;

    auto* output = kfindMatchingOutput (sender, origin);
    return output == nullptr || output->KlabelApplied (true, nullptr, origin, text);
}

void KConnectivityComponent::KdisconnectLinks()
{
    // Every point, not only those counted: none may keep a link.
    for (auto* point : inputPoints)
        if (point != nullptr)
            point->KdisconnectLinks();

    for (auto* point : outputPoints)
        if (point != nullptr)
            point->KdisconnectLinks();
}

void KConnectivityComponent::KsetOwnerComponent (KComponent* owner)
{
    KComponent::KsetOwnerComponent (owner);

    // The points hold the owner as well, so they must be given the new one whenever the component
    // changes hands. Only points in use are reached.
    for (int i = 0; i < connectivityPointsInUse (numInputIO, inputPoints); ++i)
        if (auto* point = inputPoints[i])
            point->KsetOwnerComponent (owner);

    for (int i = 0; i < connectivityPointsInUse (numOutputIO, outputPoints); ++i)
        if (auto* point = outputPoints[i])
            point->KsetOwnerComponent (owner);
}

// Leaves the points as they are and answers false. KsetObjectID, KobjectClone and the loaders
// ignore that answer and go on with the points already there, so a class with a layout of its own
// has to replace this.
bool KConnectivityComponent::KreConstructIOPointsFromDefinition()
{
    KUtility::KwriteLog (K_LOG_ERROR, "KConnectivityComponent::KreConstructIOPointsFromDefinition: Function NOT IMPLEMENTED");
    return false;
}

// Accepts every connection; the arguments play no part.
bool KConnectivityComponent::KisLoopFree (KComponent*, int, int)
{
    return true;
}

//==============================================================================
KIO* KConnectivityComponent::KgetInputPoint (int number) const
{
    // Checked against the array, not the count in use, so a point beyond numInputIO can still be
    // reached. Callers have to expect null, both for a number out of range and for an empty place.
    return number >= 0 && number < inputPoints.size() ? inputPoints[number] : nullptr;
}

KIO* KConnectivityComponent::KgetOutputPoint (int number) const
{
    return number >= 0 && number < outputPoints.size() ? outputPoints[number] : nullptr;
}

// Adds one entry for each counted place from first on, with null for a missing point, so that the
// entries stay in step with the point numbers. With first 2 and 4 inputs, it adds the labels of
// points 2 and 3. The pointers lead into the points themselves and are valid only while those
// live.
void KConnectivityComponent::KgetInputPointLabels (int first, juce::Array<const juce::String*>& labels) const
{
    for (int i = juce::jmax (0, first); i < juce::jmin (numInputIO, kMaxPoints); ++i)
    {
        auto* point = KgetInputPoint (i);
        labels.add (point != nullptr ? &point->KgetDisplayLabel() : nullptr);
    }
}

void KConnectivityComponent::KgetOutputPointLabels (int first, juce::Array<const juce::String*>& labels) const
{
    for (int i = juce::jmax (0, first); i < juce::jmin (numOutputIO, kMaxPoints); ++i)
    {
        auto* point = KgetOutputPoint (i);
        labels.add (point != nullptr ? &point->KgetDisplayLabel() : nullptr);
    }
}

int KConnectivityComponent::KgetNumInputPoints() const
{
    return connectivityPointsInUse (numInputIO, inputPoints);
}

int KConnectivityComponent::KgetNumOutputPoints() const
{
    return connectivityPointsInUse (numOutputIO, outputPoints);
}

//==============================================================================
bool KConnectivityComponent::KconnectInputPoint (int number, KComponent* link)
{
    // The link is not touched when the number is wrong; otherwise the point decides whether to
    // take it, and its answer is returned.
    auto* point = KgetInputPoint (number);
    if (point == nullptr)
    {
        connectivityLog ("KConnectivityComponent::KconnectInputPoint: Error conencting Input Point index:" + juce::String (number)
                         + " Available Points:" + juce::String (inputPoints.size()));
        return false;
    }

    return point->KaddInputLink (link);
}

bool KConnectivityComponent::KconnectInOutDestPoint (int number, KComponent* link)
{
    auto* point = KgetInputPoint (number);
    // An in-out point shares the input array with plain inputs, so the behaviour is checked before
    // a link is added to its destination list.
    if (point == nullptr || point->KgetBehaviour() != K_IO_INOUT)
    {
        connectivityLog ("KConnectivityComponent::KconnectInOutDestPoint: Error connecting InOut Destination Point index:" + juce::String (number));
        return false;
    }

    return point->KaddInOutDestLink (link);
}

bool KConnectivityComponent::KdisconnectInputPoint (int number, KComponent* link)
{
    auto* point = KgetInputPoint (number);
    // An unknown number and a link that the point does not give up end the same way, with a log
    // line and false.
    if (point == nullptr || ! point->KremoveInputLink (link))
    {
        connectivityLog ("KConnectivityComponent::KdisconnectInputPoint: Error disconnecting Input Point index:" + juce::String (number));
        return false;
    }

    return true;
}

bool KConnectivityComponent::KdisconnectOutputPoint (int number, KComponent* link)
{
    auto* point = KgetOutputPoint (number);
    if (point == nullptr || ! point->KremoveOutputLink (link))
    {
        connectivityLog ("KConnectivityComponent::KdisconnectOutputPoint: Error disconnecting Output Point index:" + juce::String (number));
        return false;
    }

    return true;
}

bool KConnectivityComponent::KdisconnectInOutSourcePoint (int number, KComponent* link)
{
    // Looked up among the inputs although the link starts here, because in-out points are kept on
    // that side.
    auto* point = KgetInputPoint (number);
    if (point == nullptr || point->KgetBehaviour() != K_IO_INOUT || ! point->KremoveInOutSourceLink (link))
    {
        connectivityLog ("KConnectivityComponent::KdisconnectInOutSourcePoint: Error disconnecting InOut Source Point index:" + juce::String (number));
        return false;
    }

    return true;
}

bool KConnectivityComponent::KdisconnectInOutDestPoint (int number, KComponent* link)
{
    auto* point = KgetInputPoint (number);
    if (point == nullptr || point->KgetBehaviour() != K_IO_INOUT || ! point->KremoveInOutDestLink (link))
    {
        connectivityLog ("KConnectivityComponent::KdisconnectInOutDestPoint: Error disconnecting InOut Destination Point index:" + juce::String (number));
        return false;
    }

    return true;
}

bool KConnectivityComponent::KreConnectComponentLinks()
{
    bool allConnected = true;

    // A failure is logged and remembered, but the loop goes on, so one broken link does not leave
    // the others unattached. The inputs are visited too, since an in-out point owns links of its
    // own.
    for (int i = 0; i < juce::jmin (numOutputIO, outputPoints.size()); ++i)
    {
        auto* point = outputPoints[i];
        if (point != nullptr && ! point->KreConnectIOLinks())
        {
            connectivityLog ("KConnectivityComponent::KreConnectComponentLinks: Error conencting Output Point index:" + juce::String (i));
            allConnected = false;
        }
    }

    for (int i = 0; i < juce::jmin (numInputIO, inputPoints.size()); ++i)
    {
        auto* point = inputPoints[i];
        if (point != nullptr && ! point->KreConnectIOLinks())
        {
            connectivityLog ("KConnectivityComponent::KreConnectComponentLinks: Error conencting Input Point index:" + juce::String (i));
            allConnected = false;
        }
    }

    return allConnected;
}

bool KConnectivityComponent::KreConnectComponentLinksFromPastedObjects (KConnectivityComponent* source, const juce::Array<juce::uint16>& sourceIDs,
                                                                        const juce::Array<juce::uint16>& copyIDs, int dx, int dy)
{
    if (source == nullptr)
        return false;

    bool allMade = true;
    auto pasteSide = [&] (const juce::OwnedArray<KIO>& from, int fromCount, const juce::OwnedArray<KIO>& into, int intoCount,
                          const char* error)
    {
        // Points are paired by index as far as both components have them: 4 outputs in the source
        // and 3 here give the pairs 0 to 2.
        const int n = juce::jmin (juce::jmin (fromCount, from.size()), juce::jmin (intoCount, into.size()));
        for (int i = 0; i < n; ++i)
        {
            auto* original = from[i];
            auto* copy = into[i];
            // A point without links has nothing to copy, so passing it over is not a failure.
            if (original == nullptr || copy == nullptr || ! original->KisConnected())
                continue;

            if (! copy->KreConnectIOLinksFromPastedObjects (original, sourceIDs, copyIDs, dx, dy))
            {
                connectivityLog (error + juce::String (i));
                allMade = false;
            }
        }
    };

    pasteSide (source->outputPoints, source->numOutputIO, outputPoints, numOutputIO,
               "KConnectivityComponent::KreConnectComponentLinksFromPastedObjects: Error conencting Output Point index:");
    pasteSide (source->inputPoints, source->numInputIO, inputPoints, numInputIO,
               "KConnectivityComponent::KreConnectComponentLinksFromPastedObjects: Error conencting Input Point index:");
    return allMade;
}

// True when the name is free among the outputs in use. Links not shown as tags do not count, even
// with the same text, and neither do those of the excluded point, so a point can keep its own
// name.
bool KConnectivityComponent::KcheckLinkTagName (const juce::String& tagName, const KIO* excludedPoint) const
{
    for (int i = 0; i < KgetNumOutputPoints(); ++i)
    {
        auto* point = outputPoints[i];
        if (point == nullptr || point == excludedPoint)
            continue;

        if (point->KgetBehaviour() != K_IO_OUTPUT)
        {
            KUtility::KwriteLog (K_LOG_ERROR, "KIO::KcheckLinkTagName: Trying to check name tag for an input point");
            return false;
        }

        for (auto* link : point->KgetOutputLinks())
            if (link->KgetTagFlag() && link->KgetTag() == tagName)
                return false;
    }

    return true;
}

//==============================================================================
void KConnectivityComponent::kdeletePointAt (juce::OwnedArray<KIO>& points, int index)
{
    if (index < 0 || index >= points.size())
        return;

    // The links are detached while the point still exists, so that the points at their other ends
    // do not keep references to something deleted.
    if (auto* point = points[index])
        point->KdisconnectLinks();

    // Removes an empty place as well, and moves the later points down by one, so a caller that
    // deletes several has to go from the back.
    points.remove (index, true);
}

void KConnectivityComponent::knumberNetworkAudioPoints()
{
    for (auto* side : { &inputPoints, &outputPoints })
    {
        const int count = connectivityPointsInUse (side == &inputPoints ? numInputIO : numOutputIO, *side);
        // Starts again at 0 for each side and goes up only at a network audio port. A side with a
        // port, another kind of point and a second port gets channels 0 and 1. An empty place ends
        // the numbering of that side.
        int channel = 0;
        for (int i = 0; i < count; ++i)
        {
            auto* point = (*side)[i];
            if (point == nullptr)
                break;

            if (auto* port = dynamic_cast<KSystemNetworkAudioIO*> (point))
                port->KsetDanteIndex (channel++);
        }
    }
}

void KConnectivityComponent::kdeleteAllPoints()
{
    // Runs from the back over the whole array, not only the points in use, so that removal never
    // shifts a point still to be visited.
    for (int i = inputPoints.size(); --i >= 0;)
        kdeletePointAt (inputPoints, i);

    for (int i = outputPoints.size(); --i >= 0;)
        kdeletePointAt (outputPoints, i);
}
