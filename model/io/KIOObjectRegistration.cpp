/*
 * Gives the object factory one maker function for each point and link class listed here, filed
 * under the class's name. A single template turns a class and its name into a registration, and
 * KregisterIOObjects runs these one after another.
 */
#include "model/io/KIOObjectRegistration.h"

#include "model/KObjectFactory.h"
#include "model/io/KCompilableIOKinds.h"
#include "model/io/KIO.h"
#include "model/io/KLink.h"

namespace
{
    template <typename Class>
    void ioRegister (const char* className)
    {
        // The lambda captures nothing and ignores its argument, so a class added below needs a
        // default constructor. The new object leaves in a unique_ptr, which hands its ownership to
        // the caller.
        KObjectFactory::KregisterConstructor (className, [] (void*) { return std::make_unique<Class>(); });
    }
}

namespace KObjectFactory
{
    void KregisterIOObjects()
    {
        ioRegister<KIO> ("KIO");
        ioRegister<KLink> ("KLink");

        // The points and links of the two compiled schematics.
        ioRegister<KCompilableIO> ("KCompilableIO");
        ioRegister<KCompilableLink> ("KCompilableLink");
        ioRegister<KLocalAudioIO> ("KLocalAudioIO");
        ioRegister<KLocalLogicIO> ("KLocalLogicIO");
        ioRegister<KLocalControlIO> ("KLocalControlIO");
        ioRegister<KCtlLogicIO> ("KCtlLogicIO");
        ioRegister<KCtlNumericIO> ("KCtlNumericIO");
        ioRegister<KCtlByteStreamIO> ("KCtlByteStreamIO");
        ioRegister<KLocalAudioLink> ("KLocalAudioLink");
        ioRegister<KLocalLogicLink> ("KLocalLogicLink");
        ioRegister<KLocalControlLink> ("KLocalControlLink");
        ioRegister<KCtlLogicLink> ("KCtlLogicLink");
        ioRegister<KCtlNumericLink> ("KCtlNumericLink");
        ioRegister<KCtlByteStreamLink> ("KCtlByteStreamLink");
    }
}
