#pragma once

class KControlBaseComponent;

/** How a control tells its widget views about itself. The control calls its listeners from
    the last registered to the first, on the message thread; a listener removes itself from
    the control before it is destroyed. */
class KControlComponentListener
{
public:
    virtual ~KControlComponentListener() = default;

    /** Whether the view may let the user operate the control: online, the control's online
        state and-ed with the negation of ONLINE_DISABLE; in offline edit mode true. */
    virtual void KcontrolOnlineStateChanged (KControlBaseComponent* control, bool enabled) = 0;

    /** The control's value and its derived forms changed. */
    virtual void KcontrolValueChanged (KControlBaseComponent* control) = 0;
};
