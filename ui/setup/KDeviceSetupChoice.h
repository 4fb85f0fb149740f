#pragma once

class KPhysicalDevice;

/** Which of the three device setup dialogs the tile of a Calvoria-family device opens. */
namespace KDeviceSetupChoice
{
    enum class KDialogKind
    {
        withDante,   ///< the device's Dante interface was found
        forceDante,  ///< the model has a Dante interface that was not found
        plain        ///< every other device
    };

    /** What the choice depends on, read from the device at the moment of the choice. */
    struct KFacts
    {
        bool danteInterfaceFound = false;   ///< the device holds a Dante proxy
        bool calvoriaDefinition = false;    ///< a Calvoria-family proxy with a model definition
        bool definitionDante = false;       ///< that definition's DANTE
        bool pembraRecord = false;          ///< the identity record is a Pembra one
        bool danteOptionAvailable = false;  ///< the definition's DANTE_OPTION_AVAILABLE
        int cardDante = 0;                  ///< the record's CARD_DANTE
    };

    /** The dialog for the facts. A Pembra record must also report a Dante option card that
        its model allows before the interface counts as missing. Pure. */
    KDialogKind KchooseDialog (const KFacts& facts);

    /** The facts of a device; all false and 0 for a null device. Message thread. */
    KFacts KfactsOf (const KPhysicalDevice* device);
}
