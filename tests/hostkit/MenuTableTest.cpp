/*
 * Tests for CMenuTable. Items and dividers are added with an id, a submenu and a caption, and
 * their flags are changed through the records FindByName and FindById return. Build then flattens
 * the shown items in id order, trimming dividers. Shown turns the built list into one short
 * string, so each expectation reads as a single line.
 */
#include "hostkit/MenuTable.h"

#include <gtest/gtest.h>

namespace {

using kiv::menus::CMenuTable;
using kiv::menus::EMenuKind;
using kiv::menus::SMenuEntry;

// The built entries as "caption" (a divider "-"), "!" when disabled, "*" when checked.
std::string Shown(const std::vector<SMenuEntry>& vEntries)
{
    std::string str;
    for (const SMenuEntry& entry : vEntries) {
        if (!str.empty()) {
            str += " ";
        }
        // Captions are narrowed char by char, which is enough for the ASCII captions used here.
        str += entry.bDivider ? std::string("-")
                              : std::string(entry.strCaption.begin(), entry.strCaption.end());
        str += entry.bEnabled ? "" : "!";
        str += entry.bChecked ? "*" : "";
    }
    return str;
}

TEST(MenuTableTest, ShowsItemsInIdOrderWithTheirStates)
{
    CMenuTable table(EMenuKind::Tray);
    table.AddItem(0, 1, L"Open");
    table.AddItem(1, 1, L"Save");
    table.AddItem(2, 1, L"Quit");
    // FindByName returns a pointer into the table, so setting a flag on it changes what Build
    // shows.
    table.FindByName(L"Save")->bEnabled = false;
    table.FindByName(L"Quit")->bChecked = true;
    EXPECT_EQ(Shown(table.Build()), "Open Save! Quit*");
    // A hidden item drops out of Build but stays in the table.
    table.FindByName(L"Open")->bVisible = false;
    EXPECT_EQ(Shown(table.Build()), "Save! Quit*");
    EXPECT_EQ(table.GetKind(), EMenuKind::Tray);
}

TEST(MenuTableTest, ADividerBeforeAnyShownItemIsLeftOut)
{
    CMenuTable table(EMenuKind::Context);
    table.AddDivider(0, 1);
    table.AddItem(1, 1, L"Hidden");
    table.AddDivider(2, 1);
    table.AddItem(3, 1, L"Shown");
    table.AddDivider(4, 1);
    table.FindByName(L"Hidden")->bVisible = false;
    // With Hidden hidden, both dividers at ids 0 and 2 come before any shown item and are dropped;
    // the divider after Shown is kept.
    EXPECT_EQ(Shown(table.Build()), "Shown -");
    table.FindByName(L"Hidden")->bVisible = true;
    EXPECT_EQ(Shown(table.Build()), "Hidden - Shown -");
}

TEST(MenuTableTest, AnItemBeforeADividerCountsInAnySubmenu)
{
    CMenuTable table(EMenuKind::Main);
    table.AddItem(0, 10, L"New");
    table.AddDivider(1, 20);
    const std::vector<SMenuEntry> vEntries = table.Build();
    ASSERT_EQ(vEntries.size(), 2U);
    EXPECT_EQ(vEntries[0].menu, 10U);
    // The divider belongs to submenu 20, but New in submenu 10 still counts as an item before it,
    // so it is kept.
    EXPECT_EQ(vEntries[1].menu, 20U);
    EXPECT_TRUE(vEntries[1].bDivider);
}

TEST(MenuTableTest, ARemovedItemNeverComesBackAndItsNameMakesANewRecord)
{
    CMenuTable table(EMenuKind::Tray);
    table.AddItem(0, 1, L"Open");
    table.FindByName(L"Open")->bRemoved = true;
    // Setting bVisible again does not bring back a removed item.
    table.FindByName(L"Open")->bVisible = true;
    EXPECT_EQ(Shown(table.Build()), "");
    // Adding the name again makes a new record with id 5; the old record stays in Items with
    // bRemoved set.
    table.AddItem(5, 1, L"Open");
    EXPECT_EQ(table.FindByName(L"Open")->id, 5);
    EXPECT_EQ(table.Items().size(), 2U);
    EXPECT_TRUE(table.FindById(0)->bRemoved);
    EXPECT_EQ(Shown(table.Build()), "Open");
}

TEST(MenuTableTest, TheSameNameAddressesTheLaterItem)
{
    CMenuTable table(EMenuKind::Main);
    table.AddItem(0, 10, L"Close");
    table.AddItem(1, 20, L"Close");
    // With two records of the same name, FindByName returns the one added later.
    table.FindByName(L"Close")->bChecked = true;
    EXPECT_FALSE(table.FindById(0)->bChecked);
    EXPECT_TRUE(table.FindById(1)->bChecked);
    // An unknown name or id gives nullptr.
    EXPECT_EQ(table.FindByName(L"Nope"), nullptr);
    EXPECT_EQ(table.FindById(9), nullptr);
}

} // namespace
