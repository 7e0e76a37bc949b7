#include <gtest/gtest.h>

#include <string>

#include "DupDetector.h"
#include "Text.h"

namespace twinscope {
namespace {

struct Case {
    std::string in;
    std::string out;
};

TEST(CompactBlanks, ShrinksRunsOutsideApostrophes) {
    const Case cases[] = {
        {"\tIF X\t\tTHEN   ", "IF X THEN"},
        {"     ", ""},
        {"", ""},
        {"a b", "a b"},
        {"MOVE  'A  B'  TO X", "MOVE 'A  B' TO X"},
        // An apostrophe without a partner leaves the rest as it is.
        {"X  'A  B", "X 'A  B"},
        // Double quotation marks have no special role.
        {"\"A  B\"", "\"A B\""},
        // TABs become blanks inside quotes as well, and stay there.
        {"'a\t\tb'  c", "'a  b' c"},
        // A run just before an apostrophe is shrunk too.
        {"a   ''   b", "a '' b"},
        // Other control bytes are neither blanks nor removed.
        {"a \f  b", "a \f b"},
        {"\x01 a  b \x02", "a b"},
        {"\xe9  \xff", "\xe9 \xff"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(DupDetector::CompactBlanks(c.in), c.out);
    }
}

TEST(CleanNaturalLine, DropsLabelsCommentsAndLoneWords) {
    const Case cases[] = {
        {"R1. READ EMPLOYEES BY NAME", "READ EMPLOYEES BY NAME"},
        {"R1.", ""},
        {"END.", ""},
        {"DISPLAY A.", ""},
        {"ADD 1 TO #A /* remark", "ADD 1 TO #A"},
        // One apostrophe before the "/*": it lies in a literal, keep all.
        {"WRITE 'PRICE /* 10'", "WRITE 'PRICE /* 10'"},
        {"WRITE 'A' /* x", "WRITE 'A'"},
        {"R1. /* remark", ""},
        // Only the first "/*" counts, even when a real comment follows.
        {"WRITE '/*' 'X' /* real", "WRITE '/*' 'X' /* real"},
        // The label is dropped with its blank; further blanks stay.
        {"R1.  X", " X"},
        // The first blank decides: a full stop later is no label.
        {"A B. C", "A B. C"},
        {".X Y", ".X Y"},
        {"1. X.", ""},
        {"X. 1.", "1."},
        {"#A.", "#A."},
        {"\xe9.", "\xe9."},
        // A statement word ending in a full stop before the first blank reads
        // as a label, so it goes with the comment after it.
        {"END. /* x", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(DupDetector::CleanNaturalLine(c.in), c.out);
    }
}

TEST(MaskReference, MasksLineNumbersAndLabels) {
    const Case cases[] = {
        {"0150", "$L"},   {"R1.", "$L"},        {"0150/1", "$L/1"},     {"R1./2", "$L/2"},
        {"+123", "$L"},   {" 123", "$L"},       {"$00A", "$L"},         {"A5", "A5"},
        {"0000", "0000"}, {"150", "150"},       {"01500", "01500"},     {"A.", "$L"},
        {"1.", "1."},     {"0000/1", "0000/1"}, {"A/B", "A/B"},         {"A./", "$L/"},
        {"/", "/"},       {"1234/", "$L/"},     {"12345/6", "12345/6"}, {"\xe9.", "\xe9."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(DupDetector::MaskReference(c.in), c.out);
    }
}

TEST(MaskReferences, MasksEveryParenthesisedReference) {
    const Case cases[] = {
        {"DISPLAY NAME (R1.)", "DISPLAY NAME ($L)"},
        {"ESCAPE BOTTOM (0150)", "ESCAPE BOTTOM ($L)"},
        {"#A (0150/1)", "#A ($L/1)"},
        {"(R1./2)", "($L/2)"},
        {"(A5) (0000) ()", "(A5) (0000) ()"},
        {"((0150))", "(($L))"},
        {"IF *COUNTER (0050) > 5", "IF *COUNTER ($L) > 5"},
        {"(0010)(0020) (R2.)", "($L)($L) ($L)"},
        // After an unchanged group the "(" stays remembered: the next ")"
        // pairs with it, and the content spans the earlier ")".
        {"(A)B.)", "($L)"},
        {"(X)1)234)", "(X)1)234)"},
        {"(A)./)", "($L/)"},
        // A changed group forgets its "(": the next ")" has none.
        {"(0150)R1.)", "($L)R1.)"},
        {")R1.(", ")R1.("},
        {"(((", "((("},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(DupDetector::MaskReferences(c.in), c.out);
    }
}

TEST(Normalise, LongLinesStayLinear) {
    const std::string opens(1 << 20, '(');
    EXPECT_EQ(DupDetector::MaskReferences(opens), opens);

    std::string unchanged = "(";
    for (int i = 0; i < 300000; ++i)
        unchanged += "ab)";
    EXPECT_EQ(DupDetector::MaskReferences(unchanged), unchanged);

    std::string refs;
    for (int i = 0; i < 100000; ++i)
        refs += "(0150/1)(R1.)";
    std::string masked;
    for (int i = 0; i < 100000; ++i)
        masked += "($L/1)($L)";
    EXPECT_TRUE(DupDetector::MaskReferences(refs) == masked);

    std::string slashes = "(";
    for (int i = 0; i < 300000; ++i)
        slashes += "x/)";
    EXPECT_EQ(DupDetector::MaskReferences(slashes), slashes);

    const std::string blanks = "a" + std::string(1 << 20, ' ') + "b";
    EXPECT_EQ(DupDetector::CompactBlanks(blanks), "a b");
    const std::string quoted = "'" + std::string(1 << 20, ' ');
    EXPECT_TRUE(DupDetector::CompactBlanks(quoted + "x") == quoted + "x");
}

}  // namespace
}  // namespace twinscope
