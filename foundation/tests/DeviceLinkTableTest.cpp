#include "foundation/KDeviceLinkTable.h"

#include <gtest/gtest.h>

namespace
{
    class DeviceLinkTableTest : public ::testing::Test
    {
    protected:
        void TearDown() override { KDeviceLinkTable::KdeleteInstance(); }
    };
}

TEST_F (DeviceLinkTableTest, GroupsAreCountedPerDeviceAndSideInTableOrder)
{
    auto* table = KDeviceLinkTable::KgetInstance();
    table->KsetLink (7, 1, 0, 5);
    table->KsetLink (7, 1, 0, 2);
    table->KsetLink (7, 0, 0, 3);   // the other side
    table->KsetLink (8, 1, 0, 4);   // another device
    table->KsetLink (7, 1, 1, 6);   // another group

    EXPECT_EQ (2, table->KcountLinkedChannels (7, 1, 0));
    EXPECT_EQ (5, table->KgetLinkedChannel (7, 1, 0, 0));
    EXPECT_EQ (2, table->KgetLinkedChannel (7, 1, 0, 1));
    EXPECT_EQ (0, table->KgetLinkedChannel (7, 1, 0, 2)) << "past the group";
    EXPECT_EQ (1, table->KfindLink (7, 1, 6));
    EXPECT_EQ (-1, table->KfindLink (7, 1, 9));
}

TEST_F (DeviceLinkTableTest, ARelinkedChannelKeepsItsOneRecord)
{
    auto* table = KDeviceLinkTable::KgetInstance();
    table->KsetLink (7, 1, 0, 5);
    table->KremoveLink (7, 1, 5);
    EXPECT_EQ (-1, table->KfindLink (7, 1, 5));
    EXPECT_EQ (0, table->KcountLinkedChannels (7, 1, 0));

    table->KsetLink (7, 1, 3, 5);
    EXPECT_EQ (3, table->KfindLink (7, 1, 5));
    EXPECT_EQ (1, table->KcountLinkedChannels (7, 1, 3));
    EXPECT_EQ (0, table->KcountLinkedChannels (7, 1, -1)) << "no second record was made";

    // A new table starts empty.
    KDeviceLinkTable::KdeleteInstance();
    EXPECT_EQ (-1, KDeviceLinkTable::KgetInstance()->KfindLink (7, 1, 5));
}
