#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "engine/DupDetector.h"
#include "engine/Text.h"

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

// The rules as they are stated, editing the text in place while walking it;
// the yardstick for the one-pass versions above.
namespace literal {

std::string CompactBlanks(std::string_view text) {
    std::string t = Strip(text);
    for (char& c : t) {
        if (c == '\t')
            c = ' ';
    }
    bool quoted = false;
    std::size_t count = 0;
    std::size_t start = 0;
    for (std::size_t i = 0; i < t.size(); ++i) {
        const char c = t[i];
        if (quoted) {
            if (c == '\'')
                quoted = false;
            continue;
        }
        if (c == ' ') {
            if (count == 0)
                start = i;
            ++count;
            continue;
        }
        if (count >= 2) {
            t.erase(start + 1, count - 1);
            i = start + 1;
        }
        count = 0;
        if (c == '\'')
            quoted = true;
    }
    return t;
}

std::string CleanNaturalLine(const std::string& text) {
    std::string w = text;
    const Pos p = Find(" ", text);
    if (p > 1 && Copy(text, p - 1, 1) == ".")
        w = CopyFrom(text, p + 1);
    const Pos q = Find("/*", w);
    if (q == 0) {
        if (Copy(w, static_cast<Pos>(w.size()), 1) == "." &&
            IsLetter(static_cast<unsigned char>(Copy(w, 1, 1).c_str()[0])))
            return {};
        return w;
    }
    const std::string t = Strip(Copy(w, 1, q - 1));
    if (t.find('\'') == std::string::npos)
        return t;
    const auto apostrophes = std::count(t.begin(), t.end(), '\'');
    return apostrophes % 2 == 1 ? w : t;
}

bool PositiveNumber(const std::string& s) {
    return StrToIntDef(s, -1) > 0;
}

std::string MaskReference(const std::string& content) {
    const Pos n = static_cast<Pos>(content.size());
    const bool letterFirst = IsLetter(static_cast<unsigned char>(content[0]));
    if (n == 4 && PositiveNumber(content))
        return "$L";
    if (letterFirst && content[static_cast<std::size_t>(n - 1)] == '.')
        return "$L";
    const Pos slash = Find("/", content);
    if (slash == 0)
        return content;
    if (slash == 5 && PositiveNumber(Copy(content, 1, 4)))
        return "$L" + CopyFrom(content, slash);
    if (letterFirst && Copy(content, slash - 1, 1) == ".")
        return "$L" + CopyFrom(content, slash);
    return content;
}

std::string MaskReferences(const std::string& text) {
    std::string t = text;
    Pos open = 0;  // 1-based position of the remembered "(", 0 for none
    Pos i = 1;
    while (i <= static_cast<Pos>(t.size())) {
        const char c = t[static_cast<std::size_t>(i - 1)];
        if (c == '(') {
            open = i;
        } else if (c == ')' && open > 0 && i - open > 1) {
            const std::string content = Copy(t, open + 1, i - open - 1);
            const std::string r = MaskReference(content);
            if (r != content) {
                t = Copy(t, 1, open) + r + CopyFrom(t, i);
                i = open + static_cast<Pos>(r.size()) + 2;
                open = 0;
                continue;
            }
        }
        ++i;
    }
    return t;
}

}  // namespace literal

TEST(Normalise, AgreesWithTheLiteralWalksOnRandomTexts) {
    const std::vector<std::string> pieces = {
        "(",  ")", "(", ")",  "0150", "R1.",  "/",    "1",  "A", ".",    " ",    "  ", "\t", "'",
        "/*", "*", "$", "+1", "x1A",  "0000", "1234", "a.", "#", "\x01", "\xe9", "0",  "X"};
    std::mt19937 rng(5150);
    for (int round = 0; round < 20000; ++round) {
        std::string text;
        const int count = static_cast<int>(rng() % 14);
        for (int k = 0; k < count; ++k)
            text += pieces[rng() % pieces.size()];
        SCOPED_TRACE(testing::PrintToString(text));
        ASSERT_EQ(DupDetector::CompactBlanks(text), literal::CompactBlanks(text));
        ASSERT_EQ(DupDetector::MaskReferences(text), literal::MaskReferences(text));
        if (!text.empty()) {
            ASSERT_EQ(DupDetector::MaskReference(text), literal::MaskReference(text));
        }
        const std::string stripped = Strip(text);
        if (!stripped.empty()) {
            ASSERT_EQ(DupDetector::CleanNaturalLine(stripped), literal::CleanNaturalLine(stripped));
        }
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
