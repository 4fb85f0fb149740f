#pragma once

#include <vector>

/** What the constructor of a class in the object ID table receives. */
enum class KConstructorArgument
{
    none,              ///< no argument
    extra,             ///< the factory's extra argument
    extraAndTwoZeros   ///< the extra argument followed by two integer zeros (the processor panel editor)
};

/** What the factory gives an object after its initialisation, besides its view object ID. */
enum class KFactoryExtras
{
    none,
    uniqueNames,          ///< a unique-name set
    uniqueNamesAndIDs,    ///< a unique-name set and a 16-bit ID allocator
    pointType             ///< the class's construction sets a point type (see pointType)
};

/** No object / no view. */
inline constexpr int kNoObjectID = 9999999;

/** One row of the object ID table for one inclusive range of object IDs. A table row that
    names several ranges is held as several entries with the same class. */
struct KObjectIDRow
{
    int first;
    int last;
    const char* className;
    int guiObjectID;                      ///< kNoObjectID when objects of the class have no view
    KConstructorArgument argument;
    KFactoryExtras extras;
    int pointType;                        ///< for KFactoryExtras::pointType, otherwise -1
};

/** One inclusive range of reserved object IDs, which build nothing. */
struct KObjectIDRange
{
    int first;
    int last;
};

/** The table of every object ID that the factory knows. Object IDs are written into files as
    DEF_ID and are the numbers of the definitions, so the numbers are part of the file format.
    Fixed data, read on any thread. */
namespace KObjectIDTable
{
    /** Every entry, sorted by first object ID, ranges not overlapping. */
    const std::vector<KObjectIDRow>& KgetRows();

    /** Every reserved range, sorted, not overlapping any row. */
    const std::vector<KObjectIDRange>& KgetReservedRanges();

    /** The entry holding an object ID, or null when the table has none. */
    const KObjectIDRow* KfindRow (int objectID);

    /** True for a reserved object ID. */
    bool KisReserved (int objectID);

    /** True for the object IDs of the system view's components and drawing items (70000 to
        78000), which a project holds beside its devices. */
    bool KisSystemViewObjectID (int objectID);

    /** True for the object IDs of control-page controls and drawing items (112000 to 113005
        and 115000 to 116006), which control pages hold. Some of their classes are also
        system-view drawing items under other object IDs. */
    bool KisControlPageObjectID (int objectID);
}
