#include "engine/LineClassTable.h"

#include <gtest/gtest.h>

#include "engine/Errors.h"

namespace twinscope {
namespace {

TEST(LineClassTable, EqualTextsShareANumberWhileHeld) {
    LineClassTable table;
    const int a = table.Acquire("int a;");
    const int b = table.Acquire("int b;");
    EXPECT_NE(a, b);
    EXPECT_EQ(table.Acquire(std::string("int a;")), a);
    // A prefix, or the same bytes with a zero inside, is another text.
    EXPECT_NE(table.Acquire("int a"), a);
    EXPECT_NE(table.Acquire(std::string_view("int a;\0", 7)), a);
    EXPECT_EQ(table.Text(a), "int a;");
    table.Release(a);
    EXPECT_EQ(table.Text(a), "int a;");  // one hold is left
    EXPECT_EQ(table.Acquire("int a;"), a);
    EXPECT_EQ(table.Held(), 4u);
}

TEST(LineClassTable, ANumberLetGoIsReusedAndNoTextKeepsIt) {
    LineClassTable table;
    const int a = table.Acquire("first");
    table.Acquire("second");
    table.Release(a);
    EXPECT_EQ(table.Held(), 1u);
    const int c = table.Acquire("third");
    EXPECT_EQ(c, a);  // the freed number, no new one
    EXPECT_EQ(table.Bound(), 2);
    EXPECT_EQ(table.Text(c), "third");
    // "first" is gone: it comes back under a new number.
    const int again = table.Acquire("first");
    EXPECT_EQ(table.Text(again), "first");
    EXPECT_NE(again, c);
}

TEST(LineClassTable, LettingGoOfANumberNotHeldIsRefused) {
    LineClassTable table;
    const int a = table.Acquire("x");
    table.Release(a);
    EXPECT_THROW(table.Release(a), IndexError);
    EXPECT_THROW(table.Release(-1), IndexError);
    EXPECT_THROW(table.Release(7), IndexError);
}

}  // namespace
}  // namespace twinscope
