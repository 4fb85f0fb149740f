/*
 * Lets the user edit a control's generic-protocol identifier through a working copy:
 * KactivateScreen copies the identifier in, the widget callbacks change the copy and show it
 * again, and Ok copies it back. Refused input therefore vanishes at the next refresh, and Cancel
 * has nothing to undo. The chosen protocol decides which messages the lists offer and which key
 * rows exist, so kbindProtocol has to run before the rows are rebuilt and the widgets refreshed.
 * The dialog is one cached object whose screen is bound afresh at each activation.
 */
#include "ui/dialogs/KConsoleGenericControlDialog.h"

#include "definitions/KDefinitionLibraryManager.h"
#include "definitions/KGenericProtocolDefinition.h"
#include "definitions/KObjectDefinitionLibrary.h"
#include "foundation/KLocalizedText.h"
#include "foundation/KModalDialogs.h"
#include "foundation/KNetworkAddress.h"
#include "foundation/KTextConversions.h"
#include "pages/KControlBaseComponent.h"
#include "thirdparty/KGenericMessageDescription.h"
#include "thirdparty/KGenericTypedValue.h"
#include "ui/dialogs/KParameterRowLook.h"

#include <cmath>

namespace
{
    // The holder is returned by reference so that KgetInstance can fill it and KreleaseInstance
    // can empty it.
    std::unique_ptr<KConsoleGenericControlDialog>& cachedGenericControlDialog()
    {
        static std::unique_ptr<KConsoleGenericControlDialog> instance;
        return instance;
    }

    using GenericScreen = KConsoleGenericControlScreen;

    // Tops and heights leave 10 pixels between the frames: 10 + 55 = 65 before 75, 75 + 80 = 155
    // before 165, 165 + 155 = 320 before 330. The fourth section has no entry among the heights
    // because it grows with the key rows; paint works its height out.
    constexpr int kGenericSectionTops[] = { 10, 75, 165, GenericScreen::kKeySectionTop };
    constexpr int kGenericSectionHeights[] = { 55, 80, 155 };
    constexpr int kGenericSectionTitles[] = { 634, 428, 635, 636 };
    constexpr int kGenericLabelLeft = 60;
    constexpr int kGenericLabelWidth = 130;
    constexpr int kGenericFieldLeft = 195;
    constexpr int kGenericFieldHeight = 20;

    /** Selects an item without a change notification; an ID the list lacks shows none. */
    void selectGenericItem (juce::ComboBox& box, int id)
    {
        // The selection has to be silent: a notification would lead from a refresh back into
        // comboBoxChanged, which refreshes again.
        if (box.indexOfItemId (id) >= 0)
            box.setSelectedId (id, juce::dontSendNotification);
        else
            box.setSelectedItemIndex (-1, juce::dontSendNotification);
    }

    /** A message ID as its item: 0 (none) is the item -1. */
    int genericMessageItem (juce::uint32 id)
    {
        // A combo box keeps item ID 0 for "nothing selected", so a missing message needs an item
        // ID of its own.
        return id == 0 ? GenericScreen::kNoMessageItem : (int) id;
    }

    // The way back from an item to a message ID: item 12 gives 12, while -1 (none) and 0 (nothing
    // selected) both give 0.
    juce::uint32 genericMessageID (int item)
    {
        return item <= 0 ? 0u : (juce::uint32) item;
    }

    // Null for ID 0 and for a definition of another type, which the dynamic_cast turns down.
    // Callers take null as "no messages and no key rows".
    const KGenericProtocolDefinition* genericProtocolOf (juce::uint32 id)
    {
        if (id == 0)
            return nullptr;
        return dynamic_cast<const KGenericProtocolDefinition*> (KDefinitionLibraryManager::KgetInstance().KgetDefinition ((int) id));
    }
}

KConsoleGenericControlScreen::KConsoleGenericControlScreen()
{
    // A caption is either a localized text row or a fixed text; the fixed text wins, so the -1
    // beside it is not looked up. The order matters, because resized() places the labels by index.
    const std::pair<int, const char*> captions[] = {
        { 429, nullptr }, { -1, "Control Value Max" }, { -1, "Control Value Min" }, { -1, "Num of decimal" },
        { 431, nullptr }, { 630, nullptr }, { 631, nullptr }, { 632, nullptr }, { 633, nullptr },
    };
    for (const auto& [row, fixed] : captions)
    {
        auto* label = labels.add (new juce::Label());
        label->setText (fixed != nullptr ? juce::String (fixed) : KUtility::KgetLocalizedText (row), juce::dontSendNotification);
        KParameterRowLook::KstyleLabel (*label);
        addAndMakeVisible (label);
    }

    // Editors, and the lists below, are added in enum order, so that the enum values serve as
    // array indexes everywhere else.
    for (int i = 0; i < kNumEditors; ++i)
    {
        auto* editor = editors.add (new juce::TextEditor());
        KParameterRowLook::KstyleEditor (*editor);
        editor->addListener (this);
        addAndMakeVisible (editor);
    }

    for (int i = 0; i < kNumLists; ++i)
    {
        auto* box = lists.add (new juce::ComboBox());
        box->setColour (juce::ComboBox::backgroundColourId, juce::Colour (KBaseDialog::kEditableFieldColour));
        box->setColour (juce::ComboBox::textColourId, juce::Colours::black);
        box->setColour (juce::ComboBox::arrowColourId, juce::Colours::black);
        box->setJustificationType (juce::Justification::centredLeft);
        box->addListener (this);
        addAndMakeVisible (box);
    }
    // Item ID 0 is reserved, so the decimals 0 to 3 become the items 1 to 4. KrefreshLists adds
    // the 1 and comboBoxChanged takes it off again.
    for (int d = 0; d <= 3; ++d)
        lists[kDecimalList]->addItem (juce::String (d), d + 1);

    // Comes last because setSize calls resized(), which dereferences the labels, editors and lists
    // made above. The height is provisional; kfitHeight replaces it at activation.
    setSize (765, 370);
}

KConsoleGenericControlScreen::~KConsoleGenericControlScreen()
{
    for (auto* editor : editors)
        editor->removeListener (this);
    rows.KremoveListener (*this);
    for (auto* box : lists)
        box->removeListener (this);
}

void KConsoleGenericControlScreen::kfillProtocolList()
{
    // Taken afresh at every activation, so that a protocol made since the last opening is
    // offered too.
    auto& box = *lists[kProtocolList];
    // Cleared without a notification, or emptying the list would count as a choice of the user.
    box.clear (juce::dontSendNotification);
    box.addItem (KUtility::KgetLocalizedText (453), kNoneProtocolItem);

    const auto& library = KDefinitionLibraryManager::KgetInstance().KgetLibrary (K_LIBRARY_GENERIC_PROTOCOL);
    const auto ids = library.KgetDefinitionIDList();
    const auto texts = library.KgetDefinitionDescriptionList();
    // The two library lists run in parallel. The IDs 0 and 1 are left out because a combo box
    // reserves 0 and item 1 already stands for "None"; a definition with either ID could not be
    // told apart from them.
    for (int i = 0; i < juce::jmin (ids.size(), texts.size()); ++i)
        if (ids[i] != 0 && ids[i] != kNoneProtocolItem && texts[i].isNotEmpty())
            box.addItem (texts[i], ids[i]);
}

// Points keyList at the key parameters of the working protocol and refills the four message lists.
// It neither rebuilds the rows nor selects items, so callers go on with KrebuildKeyFieldRows and
// the refresh methods. Returns the protocol, or null when there is none.
const KGenericProtocolDefinition* KConsoleGenericControlScreen::kbindProtocol (bool offerNone)
{
    const auto* protocol = genericProtocolOf (working.KgetProtocol());
    // Borrowed from the definition, not copied; null makes KrebuildKeyFieldRows end up without key
    // rows.
    keyList = protocol != nullptr ? &protocol->KgetProtocolDescription().KgetKeyParameterList() : nullptr;

    // The lists name each message by its description (DESC), which is written for the
    // user; the protocol's message list gives the IDs in map order.
    juce::Array<int> ids;
    juce::StringArray texts;
    if (protocol != nullptr)
    {
        juce::StringArray names;
        protocol->KgetMessageLists (ids, names);
        for (const int id : ids)
        {
            const auto* message = protocol->KgetMessage (id);
            texts.add (message != nullptr ? message->KgetDescription() : juce::String());
        }
    }

    // Walks the message lists by enum value, so the four enumerators have to stay next to each
    // other and in this order.
    for (int which = kWriteMessageList; which <= kReadReplyList; ++which)
    {
        auto& box = *lists[which];
        box.clear (juce::dontSendNotification);
        // Opening offers "None" before the messages; a protocol chosen on the screen offers
        // its messages alone, and no protocol at all leaves "Unknown".
        const bool none = offerNone && (protocol != nullptr || working.KgetProtocol() == 0);
        if (protocol == nullptr || offerNone)
            box.addItem (KUtility::KgetLocalizedText (none ? 453 : 60), kNoMessageItem);
        // IDs of 0 or below are skipped, since genericMessageID would read such an item back as
        // "no message".
        for (int i = 0; i < juce::jmin (ids.size(), texts.size()); ++i)
            if (ids[i] > 0 && texts[i].isNotEmpty())
                box.addItem (texts[i], ids[i]);
    }
    return protocol;
}

// The order counts: the lists must be filled before KrefreshLists can select in them, keyList must
// be set before the rows are built, and the height needs the final row count. With a null
// identifier the working copy keeps what it held before.
void KConsoleGenericControlScreen::KactivateScreen (KControlBaseComponent* newControl, KDSPGenericParameterID* identifier)
{
    control = newControl;
    target = identifier;
    if (identifier != nullptr)
        working.KcopyFrom (identifier);

    kfillProtocolList();
    kbindProtocol (true);
    KrebuildKeyFieldRows();
    KrefreshLists();
    KrefreshTexts();
    kfitHeight();
}

// Section top, rows and a 30 pixel frame: four key rows give 330 + 25 * 4 + 30 = 460. The width
// stays as the dialog set it.
void KConsoleGenericControlScreen::kfitHeight()
{
    setSize (getWidth(), kKeySectionTop + kRowHeight * rows.KgetCount() + 30);
}

// Lays the new rows out itself, because the setSize in kfitHeight does not call resized() when the
// size stays the same, as it does when two protocols have equally many keys.
void KConsoleGenericControlScreen::KrebuildKeyFieldRows()
{
    rows.KsetRows (*this, *this, keyList);
    resized();
    repaint();
}

// Shows the working copy in the lists without changing it. A message ID that the current protocol
// does not offer leaves its list blank, yet stays stored until another item is picked.
void KConsoleGenericControlScreen::KrefreshLists()
{
    selectGenericItem (*lists[kDecimalList], working.KgetDecimal() + 1);
    selectGenericItem (*lists[kProtocolList], working.KgetProtocol() == 0 ? kNoneProtocolItem : (int) working.KgetProtocol());
    selectGenericItem (*lists[kWriteMessageList], genericMessageItem (working.KgetWriteMessageID()));
    selectGenericItem (*lists[kWriteReplyList], genericMessageItem (working.KgetWriteReplyID()));
    selectGenericItem (*lists[kReadMessageList], genericMessageItem (working.KgetReadMessageID()));
    selectGenericItem (*lists[kReadReplyList], genericMessageItem (working.KgetReadReplyID()));
}

// Overwrites the text in the editors, including one still being typed, so it also serves to throw
// away refused or cancelled input.
void KConsoleGenericControlScreen::KrefreshTexts()
{
    editors[kIPEditor]->setText (working.KgetIPText(), juce::dontSendNotification);
    editors[kMaximumEditor]->setText (juce::String (working.KgetMaximum()), juce::dontSendNotification);
    editors[kMinimumEditor]->setText (juce::String (working.KgetMinimum()), juce::dontSendNotification);
    rows.KshowValues (working.KgetKeyData(), KGenericTypedValue::kSixSignificantDigits);
}

void KConsoleGenericControlScreen::textEditorReturnKeyPressed (juce::TextEditor& editor)
{
    kacceptEditor (editor);
}

void KConsoleGenericControlScreen::textEditorFocusLost (juce::TextEditor& editor)
{
    kacceptEditor (editor);
}

void KConsoleGenericControlScreen::textEditorEscapeKeyPressed (juce::TextEditor&)
{
    KrefreshTexts();
}

void KConsoleGenericControlScreen::buttonClicked (juce::Button*)
{
    if (target != nullptr)
        KrefreshTexts();
}

// Shared by Return and loss of focus. The closing refresh shows what the working copy now holds,
// so a refused entry falls back to the stored value and an accepted one appears in its normal
// form. Without a target nothing is stored and the typed text stays.
void KConsoleGenericControlScreen::kacceptEditor (juce::TextEditor& editor)
{
    if (target == nullptr)
        return;

    const auto text = editor.getText();
    if (&editor == editors[kIPEditor])
    {
        // An empty address is dropped without a message, and a text that converts to 0 is refused
        // with one; in both cases the old address comes back.
        if (text.isNotEmpty())
        {
            if (KUtility::KconvertIPTextToInt (text) != 0)
                working.KsetIPText (text);
            else
                KUtility::KshowWarningOkCancelBox (KUtility::KgetLocalizedMessageText (53));
        }
    }
    else if (&editor == editors[kMaximumEditor] || &editor == editors[kMinimumEditor])
    {
        kacceptLimit (editor, &editor == editors[kMaximumEditor]);
    }
    else
    {
        // Whatever is none of the three fixed editors belongs to a key row; the rows find the
        // parameter by the editor and write into the working copy's key data.
        rows.KacceptValue (working.KgetKeyData(), editor);
    }
    KrefreshTexts();
}

// A text that is no decimal number is passed over silently, and the refresh in kacceptEditor puts
// the old limit back. A number the identifier itself refuses brings up a message, a different one
// for each limit.
void KConsoleGenericControlScreen::kacceptLimit (juce::TextEditor& editor, bool maximum)
{
    const auto text = editor.getText();
    if (! KUtility::KisValidDecimalText (text))
        return;

    // Halves round upwards; a number beyond the 32-bit range stops at its end.
    const double rounded = std::floor (text.getDoubleValue() + 0.5);
    // Clamped while still a double, because converting an out-of-range double to an integer is
    // undefined. So 2.5 gives 3, -2.5 gives -2 and 3000000000 gives 2147483647.
    const auto value = (juce::int32) juce::jlimit (-2147483648.0, 2147483647.0, rounded);

    bool changed = false;
    const bool stored = maximum ? working.KsetMaximum (value, changed) : working.KsetMinimum (value, changed);
    if (! stored)
        KUtility::KshowWarningOkCancelBox (KUtility::KgetLocalizedMessageText (maximum ? 145 : 146));
    else if (changed)
        KrefreshLists();
}

// Translates the chosen item back into a value of the working copy. Nothing selected (0) is
// ignored for the decimals and the protocol. The refreshes at the end select silently and so do
// not come back here.
void KConsoleGenericControlScreen::comboBoxChanged (juce::ComboBox* box)
{
    const int item = box->getSelectedId();
    bool changed = false;
    if (box == lists[kDecimalList])
    {
        if (item > 0)
            working.KsetDecimal (item - 1, changed);
    }
    else if (box == lists[kProtocolList])
    {
        if (item != 0)
            kchangeProtocol (item == kNoneProtocolItem ? 0 : item);
    }
    else if (box == lists[kWriteMessageList])
        working.KsetWriteMessageID (genericMessageID (item), changed);
    else if (box == lists[kWriteReplyList])
        working.KsetWriteReplyID (genericMessageID (item), changed);
    else if (box == lists[kReadMessageList])
        working.KsetReadMessageID (genericMessageID (item), changed);
    else if (box == lists[kReadReplyList])
        working.KsetReadReplyID (genericMessageID (item), changed);

    KrefreshLists();
    KrefreshTexts();
}

// Choosing the protocol already in use returns early and so keeps the key values the user has
// entered. The widgets still show the old values on return; comboBoxChanged refreshes them
// afterwards.
void KConsoleGenericControlScreen::kchangeProtocol (int protocolID)
{
    bool changed = false;
    working.KsetProtocol ((juce::uint32) protocolID, changed);
    if (! changed)
        return;

    // The four message IDs stay as they are; the key values start again from the new
    // protocol's defaults.
    if (const auto* protocol = kbindProtocol (false))
        protocol->KfillParameterID (&working);

    KrebuildKeyFieldRows();
    kfitHeight();
}

void KConsoleGenericControlScreen::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (KBaseDialog::kBackgroundColour));

    for (int i = 0; i < 4; ++i)
    {
        const int top = kGenericSectionTops[i];
        const int height = i < 3 ? kGenericSectionHeights[i] : kRowHeight * rows.KgetCount() + 30;
        KParameterRowLook::KdrawSection (g, getWidth(), top, height, KUtility::KgetLocalizedText (kGenericSectionTitles[i]), getWidth() - 110);
    }
}

// At a width of 825 the long fields get 825 - 70 - 195 = 560 pixels and half is 412: the maximum's
// editor runs from 195 to 402, the minimum's label starts at 412 and its editor at 547. The lower
// bounds keep fields usable on a narrow screen.
void KConsoleGenericControlScreen::resized()
{
    const int w = getWidth();
    const int fieldWidth = juce::jmax (60, w - 70 - kGenericFieldLeft);
    const int half = w / 2;
    const auto place = [] (juce::Component& c, int left, int top, int width) { c.setBounds (left, top, width, kGenericFieldHeight); };

    // Labels in constructor order: IP, Max, Min, decimals, protocol, the four messages.
    place (*labels[0], kGenericLabelLeft, 30, kGenericLabelWidth);
    place (*editors[kIPEditor], kGenericFieldLeft, 30, fieldWidth);

    place (*labels[1], kGenericLabelLeft, 95, kGenericLabelWidth);
    place (*editors[kMaximumEditor], kGenericFieldLeft, 95, half - kGenericFieldLeft - 10);
    place (*labels[2], half, 95, kGenericLabelWidth);
    place (*editors[kMinimumEditor], half + kGenericLabelWidth + 5, 95, juce::jmax (40, w - 70 - half - kGenericLabelWidth - 5));
    place (*labels[3], kGenericLabelLeft, 120, kGenericLabelWidth);
    place (*lists[kDecimalList], kGenericFieldLeft, 120, 80);

    // Protocol and messages share one grid: labels 4 to 8 pair with the five lists from
    // kProtocolList on, at the tops 185, 210, 235, 260 and 285.
    for (int i = 0; i < 5; ++i)
    {
        const int top = 185 + kRowHeight * i;
        place (*labels[4 + i], kGenericLabelLeft, top, kGenericLabelWidth);
        place (*lists[kProtocolList + i], kGenericFieldLeft, top, fieldWidth);
    }

    rows.KlayOut (kKeySectionTop + 20, kRowHeight, { kGenericLabelLeft, 0, kGenericLabelWidth, kGenericFieldHeight },
                  kGenericFieldLeft, kGenericFieldLeft + 155, juce::jmax (40, w - 20 - kGenericFieldLeft - 155));
}

//==============================================================================
KConsoleGenericControlDialog::KConsoleGenericControlDialog()
    : screen (std::make_unique<KConsoleGenericControlScreen>()),
      scrollWindow (std::make_unique<KScrollWindow>())
{
    // False keeps the ownership with this dialog; the scroll window merely shows the screen.
    scrollWindow->setViewedComponent (screen.get(), false);
    addAndMakeVisible (*scrollWindow);
    okButton.setButtonText (KUtility::KgetLocalizedText (79));
    cancelButton.setButtonText (KUtility::KgetLocalizedText (80));
    for (auto* button : { &okButton, &cancelButton })
    {
        button->addListener (this);
        addAndMakeVisible (button);
    }
    setSize (845, 610);
}

// The screen is detached before it is deleted, so that the scroll window does not hold a dead
// component.
KConsoleGenericControlDialog::~KConsoleGenericControlDialog()
{
    okButton.removeListener (this);
    cancelButton.removeListener (this);
    scrollWindow->setViewedComponent (nullptr, false);
    screen.reset();
    scrollWindow.reset();
}

// Makes the dialog on first use and registers its release each time one is made, so a call after a
// release simply starts again. The plain new is needed because the constructor is private.
KConsoleGenericControlDialog* KConsoleGenericControlDialog::KgetInstance()
{
    auto& instance = cachedGenericControlDialog();
    if (instance == nullptr)
    {
        instance.reset (new KConsoleGenericControlDialog());
        KregisterCachedDialogRelease (kReleaseRank, &KConsoleGenericControlDialog::KreleaseInstance);
    }
    return instance.get();
}

void KConsoleGenericControlDialog::KreleaseInstance()
{
    cachedGenericControlDialog().reset();
}

// Both pointers are borrowed, and Ok writes through them, so the control and the identifier must
// outlive the open dialog.
void KConsoleGenericControlDialog::KactivateDialog (KControlBaseComponent* newControl, KDSPGenericParameterID* identifier)
{
    control = newControl;
    target = identifier;
    screen->KactivateScreen (newControl, identifier);
}

// Copies back first and looks at the control afterwards, so that limits taken from the same
// identifier are the edited ones. Without a target the copy is skipped, but the dialog still ends
// with Ok.
void KConsoleGenericControlDialog::kacceptChanges()
{
    if (auto* edited = screen->KgetTarget())
    {
        edited->KcopyFrom (&screen->KgetWorking());
        // The copy keeps the identifier's cached key, which the edited key values have
        // outdated; the proxies find the parameter by it.
        edited->KupdateParameterKey();
    }

    auto* edited = screen->KgetControl();
    if (edited != nullptr && edited->KgetParameterKind() == KControlBaseComponent::kGenericParameter && edited->KhasDSPParameterID())
    {
        // Reads the control's own first identifier. The control is marked modified here only if a
        // limit was in fact filled in.
        if (auto* identifier = dynamic_cast<KDSPGenericParameterID*> (edited->KgetDSPParameterID (0)))
            if (edited->KfillUnsetLimits (identifier->KgetMaximum(), identifier->KgetMinimum()))
                edited->KsetModifiedAndNotifyParent (true);
    }
    KcloseWithResult (kOkResult);
}

// At 845 by 610 the window is 841 by 556 and the screen 825 wide; its height is left to
// kfitHeight. The centre is 420, so Ok spans 310 to 380 and Cancel 460 to 530, each 40 pixels away
// from the centre.
void KConsoleGenericControlDialog::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    scrollWindow->setSize (w - 4, h - 54);
    screen->setSize (juce::jmax (825, w - 24), screen->getHeight());
    const int centre = (w - 4) / 2;
    okButton.setBounds (centre - 110, h - 39, 70, 30);
    cancelButton.setBounds (centre + 40, h - 39, 70, 30);
}

void KConsoleGenericControlDialog::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (kBackgroundColour));
}

// Cancel needs no undo: the edits live in the working copy, which the next activation with an
// identifier overwrites.
void KConsoleGenericControlDialog::buttonClicked (juce::Button* button)
{
    if (button == &okButton)
        kacceptChanges();
    else if (button == &cancelButton)
        KcloseWithResult (kCancelResult);
}
