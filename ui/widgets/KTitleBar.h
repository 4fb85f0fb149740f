#pragma once

#include "foundation/KListenerList.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>

/** What a title bar reports to the panel that carries it. The bar never acts on its panel
    itself; every press, drag, button and zoom change comes here. The order of the operations
    is fixed: panels written against it rely on it. */
class KTitleBarListener
{
public:
    virtual ~KTitleBarListener() = default;

    /** The left button went down on the bar (after KtitleBarSelected). */
    virtual void KtitleBarDragStarted() = 0;

    /** The left button was released. */
    virtual void KtitleBarDragEnded() = 0;

    /** The mouse moved with the left button down; offsets from the press, whole pixels. */
    virtual void KtitleBarDragged (int dx, int dy) = 0;

    /** Kept for the order of the operations; no title bar calls it. */
    virtual void KtitleBarReserved() = 0;

    /** The bar was pressed; its panel becomes the active one. */
    virtual void KtitleBarSelected() = 0;

    /** A title-bar button was clicked. */
    virtual void KtitleButtonActionHandler (int buttonID) = 0;

    /** A new entry was chosen in the project title bar's preset selector. */
    virtual void KtitleComboBoxActionHandler (int itemID) = 0;

    /** The user moved the zoom slider to the scale. */
    virtual void KtitleBarZoomChanged (double scale) = 0;
};

/** The bar across the top of a workspace panel: its title, a row of small image buttons from
    the right edge and an optional zoom slider. Presses and drags on the bar itself are
    reported as requests to activate and move the panel. Message thread. */
class KTitleBar : public juce::Component,
                  public juce::Button::Listener,
                  public juce::Slider::Listener
{
public:
    /** The standard buttons, by ID; 11 has no picture and 12 is the derived bars' mode
        button, so neither is ever made by this bar. */
    enum ButtonID
    {
        kCloseButton = 0,
        kSaveButton = 1,
        kPinButton = 2,
        kPinnedButton = 3,
        kTileButton = 4,
        kTileResumeButton = 5,
        kMuteButton = 6,
        kUnmuteButton = 7,
        kMaximizeButton = 8,
        kMinimizeButton = 9,
        kResumeButton = 10,
        kModeButton = 12,
        kDeviceResourceButton = 13,
        kNumButtons = 14
    };

    static constexpr juce::uint32 kDefaultBackgroundColour = 0xff555555;
    static constexpr double kMinimumZoom = 0.3;
    static constexpr double kMaximumZoom = 1.0;

    KTitleBar();
    ~KTitleBar() override;

    /** Store the value and repaint. */
    void KsetTitle (const juce::String& newTitle);
    void KsetBackgroundColour (juce::Colour colour);
    void KsetActive (bool isActive);

    const juce::String& KgetTitle() const noexcept { return title; }
    juce::Colour KgetBackgroundColour() const noexcept { return backgroundColour; }
    bool KisActive() const noexcept { return active; }

    /** Appends the listener (not owned); null and one already present are ignored. */
    void KaddListener (KTitleBarListener* listener);
    void KremoveListener (KTitleBarListener* listener);

    /** Clamps the scale to 0.3 ... 1.0, stores it and moves the slider (if made) to it. The
        listeners are not told: it is the panel's own zoom coming back. */
    void KsetZoomValue (double scale);
    double KgetZoomValue() const noexcept { return zoomValue; }

    /** Makes the button of the ID on first use (nothing when its picture is missing, for IDs
        11 and 12 or outside 0 ... 13) and shows it. The caller lays out again. */
    virtual void KshowButton (int buttonID);

    /** Hides the button of the ID; it is kept for the next show. */
    virtual void KhideButton (int buttonID);

    /** Makes the zoom slider on first use (at 1.0) and shows it; both lay the bar out again
        and repaint it. */
    void KshowZoomSlider();
    void KhideZoomSlider();

    /** The height the bar needs at that width: the height of its panel's style, but for a
        bar that stacks its items where one row cannot show them. */
    virtual int KgetHeightForWidth (int width, int styleHeight) const
    {
        juce::ignoreUnused (width);
        return styleHeight;
    }

    /** Places the buttons and the slider again after the panel changed the set. */
    void KlayoutTitleBar() { resized(); }

    /** Where the title is drawn: from the left, at most 400 pixels wide, ending before the
        first shown button or slider so that it never runs under them. */
    juce::Rectangle<int> KgetTitleArea() const;

    /** The standard button of the ID, null until first shown (or never made). */
    juce::Button* KgetButton (int buttonID) const;

    /** The zoom slider, null until first shown. */
    juce::Slider* KgetZoomSlider() const noexcept { return zoomSlider.get(); }
    bool KisZoomSliderShown() const noexcept { return zoomShown; }

    /** An image button showing the compiled-in picture of the name, stretched to the button,
        at 70 % opacity and fully opaque under the mouse; the tooltip when not empty. Null
        when the picture is missing. */
    static std::unique_ptr<juce::ImageButton> KmakeImageButton (const char* imageName, const juce::String& tooltip);

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void resized() override;
    void buttonClicked (juce::Button* button) override;
    void sliderValueChanged (juce::Slider* slider) override;

protected:
    /** Calls every listener, the last added first. */
    template <typename Callback>
    void KnotifyListeners (Callback&& callback)
    {
        listeners.Kcall (std::forward<Callback> (callback));
    }

    /** Where the derived bars put the zoom slider for a bar width and the share v of it. */
    static juce::Rectangle<int> KgetDerivedZoomSliderBounds (int width, int v);

    /** Where they draw the "-   Zoom   +" caption under it. */
    static juce::Rectangle<int> KgetDerivedZoomCaptionBounds (int width, int v);

private:
    void kplaceZoomSlider();

    juce::String title;
    KListenerList<KTitleBarListener> listeners;
    juce::Colour backgroundColour { kDefaultBackgroundColour };
    std::unique_ptr<juce::Slider> zoomSlider;
    double zoomValue = kMaximumZoom;
    bool zoomShown = false;
    std::array<std::unique_ptr<juce::ImageButton>, kNumButtons> buttons;
    std::array<bool, kNumButtons> buttonShown {};
    // The panel sets it when it is first activated; until then the bar is drawn washed out.
    bool active = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KTitleBar)
};
