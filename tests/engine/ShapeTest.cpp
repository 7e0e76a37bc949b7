/*
 * Checks how lines of source are reduced to shapes, in which names, numbers and literals become
 * marks while keywords and operators stay, so that renamed copies compare equal. Lines go through
 * ShapeOf in file order with one ShapeState, which carries an open string or here-document over to
 * the next line; unrelated texts therefore get states of their own. The table tests translate the
 * marks with Readable before comparing, and ShapeDefect judges separately whether a shape is well
 * formed. Later tests cover the recorded texts, lines with arbitrary bytes, and the choice of a
 * language or family from a file name.
 */
#include "engine/Shape.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/ShapeCheck.h"

namespace twinscope {
namespace {

using F = ShapeFamily;
using L = ShapeLanguage;

// Marks spelled out, so that expected shapes read as text: ID, NUM, STR, and
// an escaped byte as "\e" and the byte after it.
std::string Readable(std::string_view shape) {
    // Only the mark bytes are translated. The byte after an escape mark is copied by the default
    // branch, so an escaped space (0x20, stored as 0x60) comes out as "\e" followed by a
    // backquote, which is how the tables below spell it.
    std::string out;
    for (const char c : shape) {
        switch (c) {
            case kIdentifierMark:
                out += "ID";
                break;
            case kNumberMark:
                out += "NUM";
                break;
            case kLiteralMark:
                out += "STR";
                break;
            case kEscapeMark:
                out += "\\e";
                break;
            default:
                out += c;
        }
    }
    return out;
}

// Readable shapes of consecutive lines of one file; every shape checked.
std::vector<std::string> ShapesOf(L language, const std::vector<std::string_view>& lines) {
    // One state serves all the lines, since whether a line begins as code or as the rest of a
    // string depends on the lines before it.
    ShapeState state;
    std::vector<std::string> shapes;
    for (const std::string_view line : lines) {
        const LineShape s = ShapeOf(line, language, state);
        EXPECT_EQ(testing::ShapeDefect(s), "") << line;
        shapes.push_back(Readable(s.shape));
    }
    return shapes;
}

// Shapes holds one entry for each entry of lines, in the same order. The vectors are compared
// whole, so a missing entry fails the case too.
struct LexCase {
    L language;
    std::vector<std::string_view> lines;
    std::vector<std::string> shapes;
};

// ShapesOf starts each case with a fresh state, so a string or here-document left open by one case
// cannot change how the next is read.
void ExpectShapes(const std::vector<LexCase>& cases) {
    for (const LexCase& c : cases)
        EXPECT_EQ(ShapesOf(c.language, c.lines), c.shapes)
            << ShapeLanguageName(c.language) << ": " << c.lines.front();
}

// Tokens are separated by one space. A literal is STR on the line that opens it; on later lines
// its text is kept up to the closing quote, with inner spaces escaped so that it stays one token,
// and code follows from there. The same operator text can split differently by language: ">>>=" is
// one token in JavaScript but ">>" and ">=" in C.
TEST(ShapeLexerTest, CFamilyTokens) {
    ExpectShapes({
        {L::C, {R"(printf("it's \"ok\"\n", 'x', '\'');)"}, {"ID ( STR , STR , STR ) ;"}},
        {L::Cpp,
         {"n = 0x1F + 1e-9 + 1_000 + 1.5f + 07L + 1'000 + .5 + 0x1p-3 + 1.;"},
         {"ID = NUM + NUM + NUM + NUM + NUM + NUM + NUM + NUM + NUM ;"}},
        // In hexadecimal the "e" is a digit: 0x1e-5 is a subtraction.
        {L::C, {"x = 0x1e-5;"}, {"ID = NUM - NUM ;"}},
        {L::Rust, {"for i in 0..10 {"}, {"for ID in NUM .. NUM {"}},
        // Raw strings spanning lines: C++, Rust, Kotlin/Java triple quotes.
        {L::Cpp,
         {R"~(s = R"xy(one )" two)~", R"~(three)xy" + 1;)~"},
         {"ID = STR", "three)xy\" + NUM ;"}},
        {L::Rust, {R"(let r = r#"a "b" c"#;)"}, {"let ID = STR ;"}},
        {L::Rust, {R"(let r = br"one)", R"(two";)"}, {"let ID = STR", "two\" ;"}},
        {L::Kotlin,
         {R"(val s = """a)", R"("b" c""".trim())"},
         {"val ID = STR", R"("b"\e`c""" . ID ( ))"}},
        {L::Swift, {R"(s = #"a\"# + ##"b"#c"##;)"}, {"ID = STR + STR ;"}},
        {L::CSharp, {R"(p = @"C:\dir\" + @"say ""hi""";)"}, {"ID = STR + STR ;"}},
        {L::Cpp, {R"(a = u8"x" + L'y' + U"z";)"}, {"ID = STR + STR + STR ;"}},
        {L::CSharp, {R"(s = $"{a} b" + $@"c:\{d}";)"}, {"ID = STR + STR ;"}},
        {L::JavaScript, {"x = `a ${y[\"k\"]}", "b` + 1;"}, {"ID = STR", "b` + NUM ;"}},
        // Rust lifetimes and labels against character literals.
        {L::Rust,
         {"fn f<'a>(x: &'a str) -> &'static str { 'outer: loop {} }"},
         {"fn ID < ' ID > ( ID : & ' ID str ) -> & ' static str { ' ID : loop { } }"}},
        {L::C, {"c = 'ab'; d = '\\n';"}, {"ID = STR ; ID = STR ;"}},
        // A plain string open at the end of a line ends there, unless a
        // backslash continues it.
        {L::C, {R"(s = "open)", "x = 1;"}, {"ID = STR", "ID = NUM ;"}},
        {L::C, {R"(s = "a\)", R"(b"; x = 1;)"}, {"ID = STR", "b\" ; ID = NUM ;"}},
        // Regular expressions where an operand is expected, division elsewhere.
        {L::JavaScript, {"a = b / c / d;"}, {"ID = ID / ID / ID ;"}},
        {L::JavaScript,
         {R"(if (/a\/b[/]/i.test(s)) x = 1;)"},
         {"if ( STR . ID ( ID ) ) ID = NUM ;"}},
        {L::JavaScript, {"x = (a) / 2 / y;"}, {"ID = ( ID ) / NUM / ID ;"}},
        // Directives and annotations keep their word; "#" elsewhere does not.
        {L::C, {"#include <stdio.h>"}, {"# include < ID . ID >"}},
        {L::C, {"# define MAX 10"}, {"# define ID NUM"}},
        {L::Java, {"@Override public void run() {"}, {"@ Override public void ID ( ) {"}},
        // Maximal munch of each language's operators.
        {L::JavaScript, {"a >>>= b?.c ?? d;"}, {"ID >>>= ID ?. ID ?? ID ;"}},
        {L::C, {"a >>>= b->c ?? d;"}, {"ID >> >= ID -> ID ? ? ID ;"}},
        {L::Go, {"x := <-ch &^ m"}, {"ID := <- ID &^ ID"}},
        // PHP here-document: its lines are literal, code follows the word.
        {L::Php,
         {"$t = <<<EOT", "it's $x \"q", "EOT;", "echo 1;"},
         {"ID = <<< STR", "it's\\e`$x\\e`\"q", "EOT ;", "echo NUM ;"}},
    });
}

// A triple-quoted string runs on over lines, so the apostrophe in "it's" opens nothing there,
// while a plain quote left open ends with its line and "y = 2" is code again. Prefixes such as r,
// f and rb belong to the literal and leave no name before STR.
TEST(ShapeLexerTest, PythonTokens) {
    ExpectShapes({
        {L::Python,
         {"s = \"\"\"doc", "it's \"x\"", "\"\"\"", "t = 1"},
         {"ID = STR", "it's\\e`\"x\"", "\"\"\"", "ID = NUM"}},
        {L::Python, {"x = '''a''' + \"\"\"b\"\"\""}, {"ID = STR + STR"}},
        {L::Python,
         {R"(return r'\d+' + f"{d['k']}" + rb"\x00" + R'\'')"},
         {"return STR + STR + STR + STR"}},
        {L::Python,
         {"x = 1_000 + 0o17 + 1e-9 + 2j + 1. + 0x1F"},
         {"ID = NUM + NUM + NUM + NUM + NUM + NUM"}},
        {L::Python, {"@property", "def f(self): pass"}, {"@ ID", "def ID ( ID ) : pass"}},
        {L::Python, {"x = 'open", "y = 2"}, {"ID = STR", "ID = NUM"}},
        {L::Python, {"if a is not None and b: x //= 2"}, {"if ID is not None and ID : ID //= NUM"}},
    });
}

// A here-document's text starts on the line after its "<<" and ends at a line that is exactly its
// word. With "paste <<A <<B" the line "A" ends the first text, "B y" is still text of the second,
// and "B" ends it, so "z=1" is code. Neither the shift in "$((1<<2))" nor "<<<" may open one, or
// the following lines would be swallowed. Options such as -f keep their spelling.
TEST(ShapeLexerTest, ShellTokens) {
    ExpectShapes({
        {L::Shell, {R"(echo $'it\'s' "a \"b\"" 'c\')"}, {"echo STR STR STR"}},
        {L::Shell,
         {R"(if [ -f "$f" ] && [ $a -eq 1 ]; then)"},
         {"if [ -f STR ] && [ $ ID -eq NUM ] ; then"}},
        {L::Shell,
         {"cat <<-'EOF' > out", "it's $x", "EOF", "x=1"},
         {"ID <<- STR > ID", "it's\\e`$x", "EOF", "ID = NUM"}},
        {L::Shell, {"cat << END", "a \"", "END"}, {"ID << STR", "a\\e`\"", "END"}},
        // Two here-documents on one line are read one after the other.
        {L::Shell,
         {"paste <<A <<B", "x", "A", "B y", "B", "z=1"},
         {"ID << STR << STR", "x", "A", "B\\e`y", "B", "ID = NUM"}},
        {L::Shell, {"x=$((1<<2))"}, {"ID = $(( NUM << NUM ))"}},
        {L::Shell, {"cat <<< \"$x\""}, {"ID <<< STR"}},
        // Plain quotes end with the line: comment removal may have cut them.
        {L::Shell, {"echo \"${", "b' x"}, {"echo STR", "ID STR"}},
        {L::Shell, {"echo \"a\\", "b\" x"}, {"echo STR", "b\" ID"}},
    });
}

// The same characters quote or operate depending on what surrounds them. In "y => 2" and "$h{y}"
// the y is a name and not a transliteration, "$a<<B" is a shift, and "%" is a remainder after a
// name but opens "%w[a b]" where an operand is due. Brackets nest: "q{a {b}" is still one level
// deep at the end of its line, so the brace after "c" closes it.
TEST(ShapeLexerTest, PerlAndRubyTokens) {
    ExpectShapes({
        {L::Perl, {"my @w = qw(a b c);"}, {"my @ ID = STR ;"}},
        {L::Perl, {"$s =~ s{a}{b}g; $t =~ tr/a-z/A-Z/;"}, {"$ ID =~ STR ; $ ID =~ STR ;"}},
        {L::Perl,
         {"my %h = (s => 1, y => 2); $x = $h{y} / 2;"},
         {"my % ID = ( ID => NUM , ID => NUM ) ; $ ID = $ ID { ID } / NUM ;"}},
        {L::Perl, {"print <<\"END\";", "it's", "END"}, {"print << STR ;", "it's", "END"}},
        {L::Perl, {"print <<~EOT;", "a", "EOT"}, {"print <<~ STR ;", "a", "EOT"}},
        {L::Perl, {"C<<name>> $a<<B;", "n1 = 1"}, {"ID << ID >> $ ID << ID ;", "ID = NUM"}},
        {L::Perl,
         {"if ($x =~ /a+b/i) { split /,/, $y; }"},
         {"if ( $ ID =~ STR ) { split STR , $ ID ; }"}},
        {L::Perl, {"my $q = q{a {b}", "c}; print 1;"}, {"my $ ID = STR", "c} ; print NUM ;"}},
        {L::Perl, {"my $s = 'it' . `ls -l`;"}, {"my $ ID = STR . STR ;"}},
        {L::Ruby, {"out = `ls -l` if s =~ /a b/"}, {"ID = STR if ID =~ STR"}},
        {L::Ruby, {"x = %w[a b] + %r{a/b}i"}, {"ID = STR + STR"}},
        {L::Ruby, {"y = a % b"}, {"ID = ID % ID"}},
        {L::Ruby, {R"(puts "a #{h["k"]} b" unless x.nil?)"}, {"ID STR unless ID . ID"}},
        {L::Ruby, {"text = <<~EOS", "it's", "EOS"}, {"ID = <<~ STR", "it's", "EOS"}},
        {L::Ruby, {"arr << Item"}, {"ID << ID"}},
        {L::Ruby, {"@count += 1 if empty? && a != b"}, {"@ ID += NUM if ID && ID != ID"}},
        {L::Ruby, {"3.times { |i| i + 1.5 }"}, {"NUM . ID { | ID | ID + NUM }"}},
        {L::Ruby, {"puts \"a ", "x = 1"}, {"ID STR", "ID = NUM"}},
        {L::Ruby, {"x = %w(a", "b) + y"}, {"ID = STR", "b) + ID"}},
    });
}

// Keywords come out in lower case whatever their spelling. Quoted names such as [dbo] or "Co""l"
// count as names, while the bracket in "a[1]" is an index. A dollar-quoted body ends only at its
// full tag, so "x$body'" does not close "$body$". A plain SQL quote runs on to the next line, but
// a Pascal one ends with its line. In Pascal "&17" is a number and "&begin" a name, not the
// keyword.
TEST(ShapeLexerTest, SqlAndPascalTokens) {
    ExpectShapes({
        {L::Sql,
         {"SELECT name, 'it''s' FROM [dbo].[t] WHERE a[1] = N'x';"},
         {"select ID , STR from ID . ID where ID [ NUM ] = STR ;"}},
        {L::Sql, {"select \"Co\"\"l\", `b` from t"}, {"select ID , ID from ID"}},
        {L::Sql,
         {"create function f() returns int as $body$", "select 'x$body';", "$body$ language sql;"},
         {"create function ID ( ) returns int as STR", "select\\e`'x$body';",
          "$body$ language ID ;"}},
        {L::Sql,
         {"insert into t values ('a", "b''c');"},
         {"insert into ID values ( STR", "b''c' ) ;"}},
        {L::Sql, {R"(x = E'a\'b' and y = 'it\'s' || 1.5e3)"}, {"ID = STR and ID = STR || NUM"}},
        {L::Pascal,
         {"Writeln('it''s', #13#10, $FF, %101, &17, &begin);"},
         {"ID ( STR , STR STR , NUM , NUM , NUM , ID ) ;"}},
        {L::Pascal,
         {"FOR i := 1 TO 10 DO a[i] := 1.5e-3;"},
         {"for ID := NUM to NUM do ID [ ID ] := NUM ;"}},
        {L::Pascal, {"if x <> 1..5 then"}, {"if ID <> NUM .. NUM then"}},
        {L::Pascal, {"s := 'open", "x := 1;"}, {"ID := STR", "ID := NUM ;"}},
    });
}

// In Fortran a trailing "&" inside a string carries it to the next line; without it an open quote
// ends there. COBOL words contain hyphens and may begin with a digit, so "1ST-PASS" and "A-B" are
// one name each and only the spaced "-" is an operator. The period that ends a sentence is kept
// apart from the number before it: "3.14." gives NUM and then ".".
TEST(ShapeLexerTest, FortranAndCobolTokens) {
    ExpectShapes({
        {L::Fortran,
         {"IF (X .EQ. 1.0D0 .AND. Y .NE. 2.5_dp) THEN"},
         {"if ( ID .eq. NUM .and. ID .ne. NUM ) then"}},
        {L::Fortran,
         {"print *, 'it''s &", "  &continued', z'FF'", "x = 1"},
         {"print * , STR", "continued' , STR", "ID = NUM"}},
        {L::Fortran, {"s = 'open", "x = 1"}, {"ID = STR", "ID = NUM"}},
        {L::Fortran, {"print *, \"it's\""}, {"print * , STR"}},
        {L::Fortran, {"a = b**2 // c(1:n) /= 1.e0"}, {"ID = ID ** NUM // ID ( NUM : ID ) /= NUM"}},
        {L::Cobol, {"01 WS-TOTAL PIC 9(5)V99 VALUE 0."}, {"NUM ID pic NUM ( NUM ) ID value NUM ."}},
        {L::Cobol, {"DISPLAY 'it''s' X\"FF\" 3.14."}, {"display STR STR NUM ."}},
        {L::Cobol, {"DISPLAY \"a b\"."}, {"display STR ."}},
        {L::Cobol, {"ADD 1 TO 1ST-PASS GIVING A-B - C."}, {"add NUM to ID giving ID - ID ."}},
    });
}

TEST(ShapeTest, EqualShapesForRenamedCopiesOnly) {
    struct Case {
        L language;
        std::string_view a, b;
        // Whether the shapes of a and b must match. The unequal pairs matter as much as the equal
        // ones: "a++ + b" and "a + ++b" hold the same characters but for spacing, and would
        // compare equal if operators were split into single signs.
        bool equal;
    } cases[] = {
        {L::C, "a=b+1;", "x = y + 22;", true},
        {L::C, "total += price * qty;", "sum += cost * n;", true},
        {L::C, "log(\"total: %d\", t);", "log('x', sum);", true},
        {L::C, "a = b + 1;", "a = b - 1;", false},                 // operator
        {L::C, "if (a) return b;", "while (a) return b;", false},  // keyword
        {L::C, "foo(a);", "sizeof(a);", false},                    // name against keyword
        {L::C, "a = 1;", "a = \"1\";", false},                     // number against string
        {L::C, "a = b;", "a = 1;", false},                         // name against number
        {L::C, "x = a++ + b;", "x = a + ++b;", false},             // maximal munch
        {L::C, "f(a, b);", "f(a b);", false},
        // Other languages' keywords are names in C; PHP's keywords ignore case.
        {L::C, "int list = open(map, new);", "int items = start(table, old);", true},
        {L::Cpp, "p = new T;", "p = old T;", false},
        {L::Php, "ECHO $x;", "echo $y;", true},
        {L::Python, "def f(a, b): return a + b", "def g(x, y): return x + y", true},
        {L::Sql, "SELECT a FROM t WHERE b = 'x'", "select c from u where d = 'yy'", true},
        {L::Sql, "select a from t", "delete a from t", false},
        {L::Pascal, "BEGIN x := 1 END;", "begin y := 2 end;", true},
        {L::Fortran, "x = a .AND. b", "y = c .and. d", true},
        {L::Fortran, "x = a .and. b", "x = a .or. b", false},
        {L::Cobol, "MOVE WS-A TO WS-B.", "move total to sum.", true},
        // Sequence and identification areas read as a number and a name.
        {L::Cobol, "000100 MOVE A TO B. PAY00010", "000200 MOVE X TO Y. PAY00020", true},
        {L::Fortran, "DO 10 I = 1, N", "DO 20 J = 1, M", true},
        {L::Shell, "rm -rf $dir", "rm -f $dir", false},
        {L::Perl, "$x = $y;", "@x = $y;", false},
    };
    for (const Case& c : cases) {
        // Each side has its own state, so nothing that the first line leaves open can reach the
        // second.
        ShapeState sa, sb;
        EXPECT_EQ(ShapeOf(c.a, c.language, sa).shape == ShapeOf(c.b, c.language, sb).shape, c.equal)
            << c.a << " | " << c.b;
    }
}

// A copy that renamed its variables and changed its constants and messages
// has the shape of the original on every line, and the identifiers of the
// two pair up one to one: the pairing a renaming report shows.
TEST(ShapeTest, RenamedCopiesHaveTheOriginalsShapesAndPairUp) {
    struct Case {
        L language;
        // Both lists must have the same length, as copy is read at every index of original. In the
        // Python case the second docstring line is the same in both, because the later lines of a
        // string stay in the shape as text; only the opening part, "Area" against "Size",
        // disappears under the mark.
        std::vector<std::string_view> original, copy;
    } cases[] = {
        {L::C,
         {"int total = 0;", "for (i = 0; i < count; ++i) {", "total += prices[i] * 2;",
          "printf(\"sum %d\\n\", total);", "}"},
         {"int sum = 0;", "for (k = 0; k < n; ++k) {", "sum += costs[k] * 3;",
          "printf(\"total: %d\\n\", sum);", "}"}},
        {L::Python,
         {"def area(w, h):", "    doc = \"\"\"Area", "    of a box\"\"\"",
          "    return w * h * 1.5"},
         {"def size(a, b):", "    doc = \"\"\"Size", "    of a box\"\"\"",
          "    return a * b * 2.0"}},
        {L::Sql,
         {"SELECT name, price FROM items", "WHERE price > 10 AND kind = 'food'"},
         {"select title, cost from goods", "where cost > 99 and kind = 'tool'"}},
    };
    for (const Case& c : cases) {
        // The two files are lexed side by side, each with its own state, so each docstring opens
        // and closes independently of the other.
        ShapeState a, b;
        std::map<std::string, std::string> pairs;
        for (std::size_t k = 0; k < c.original.size(); ++k) {
            const LineShape o = ShapeOf(c.original[k], c.language, a);
            const LineShape r = ShapeOf(c.copy[k], c.language, b);
            EXPECT_EQ(o.shape, r.shape) << c.original[k];
            // This stops the test on a mismatch, because the loop below reads both lists at the
            // same index.
            ASSERT_EQ(o.identifiers.size(), r.identifiers.size()) << c.original[k];
            for (std::size_t j = 0; j < o.identifiers.size(); ++j) {
                // emplace leaves an existing entry alone and returns it, so the first pairing of a
                // name decides. "total" is paired with "sum" on the first C line; when it comes
                // back on the third, the stored "sum" is returned and must equal the name found
                // there.
                const std::string& paired =
                    pairs.emplace(o.identifiers[j], r.identifiers[j]).first->second;
                EXPECT_EQ(paired, r.identifiers[j]) << o.identifiers[j];
            }
        }
    }
}

// Without a language, a family keeps the words of all its languages.
TEST(ShapeTest, FamilyUnionKeepsEveryLanguagesWords) {
    ShapeState state;
    EXPECT_EQ(Readable(ShapeOf("int list = map;", F::CFamily, state).shape), "int list = map ;");
    EXPECT_EQ(Readable(ShapeOf("int list = map;", L::C, state).shape), "int ID = ID ;");
    EXPECT_EQ(Readable(ShapeOf("a >>>= b->c ?? d;", F::CFamily, state).shape),
              "ID >>>= ID -> ID ?? ID ;");
}

TEST(ShapeTest, CountsTokensAndRecordsTextsInOrder) {
    ShapeState state;
    const LineShape s = ShapeOf("total = price * 2 + sizeof(\"s\") - 0x1F;", F::CFamily, state);
    EXPECT_EQ(Readable(s.shape), "ID = ID * NUM + sizeof ( STR ) - NUM ;");
    // Every piece of the shape counts, punctuation included: seven up to and including sizeof,
    // then "(", STR, ")", "-", NUM and ";" make 13.
    EXPECT_EQ(s.tokens, 13);
    // The keyword sizeof is missing here since it stays in the shape as a word. Texts are recorded
    // as written, so "0x1F" and the quotes around the literal survive below.
    EXPECT_EQ(s.identifiers, (std::vector<std::string>{"total", "price"}));
    EXPECT_EQ(s.numbers, (std::vector<std::string>{"2", "0x1F"}));
    EXPECT_EQ(s.literals, (std::vector<std::string>{"\"s\""}));

    // Names keep their spelling where keywords are case-insensitive.
    const LineShape sql = ShapeOf("Select Total From T", F::Sql, state);
    EXPECT_EQ(sql.identifiers, (std::vector<std::string>{"Total", "T"}));
    EXPECT_EQ(sql.tokens, 4);

    // A literal over three lines counts once on each line; the line that
    // opens it records its part, the lines after keep their part as text.
    ShapeState open;
    // The recorded part includes the opening quotes and ends with the line.
    EXPECT_EQ(ShapeOf("s = \"\"\"a", F::Python, open).literals,
              (std::vector<std::string>{"\"\"\"a"}));
    EXPECT_TRUE(open.InsideConstruct());
    const LineShape middle = ShapeOf("middle", F::Python, open);
    EXPECT_EQ(middle.tokens, 1);
    EXPECT_EQ(Readable(middle.shape), "middle");
    EXPECT_TRUE(middle.literals.empty());
    // The rest of the string up to its closing quotes is one token, followed by "+" and the name.
    EXPECT_EQ(ShapeOf("b\"\"\" + x", F::Python, open).tokens, 3);
    EXPECT_FALSE(open.InsideConstruct());

    ShapeState empty;
    const LineShape none = ShapeOf("", F::CFamily, empty);
    EXPECT_EQ(none.shape, "");
    EXPECT_EQ(none.tokens, 0);
}

// A line that holds mark bytes itself must not be mistaken for marks.
TEST(ShapeTest, ControlBytesInTheLineCannotForgeMarks) {
    ShapeState state;
    // The length is given because the text ends in a zero byte, at which a plain C string would
    // stop: x, five spaces and five control bytes make 11.
    const std::string forged("x \x01 \x02 \x03 \x04 \0", 11);
    const LineShape s = ShapeOf(forged, F::CFamily, state);
    // The name becomes the mark 0x01. Each control byte from the line becomes the escape mark 0x04
    // and the byte plus 0x40, so 0x01 turns into 0x41 and zero into 0x40. That makes 1 + 5 * 3 =
    // 16 bytes, and a bare 0x01 in a shape can only be a real mark.
    EXPECT_EQ(s.shape, std::string("\x01 \x04\x41 \x04\x42 \x04\x43 \x04\x44 \x04\x40", 16));
    EXPECT_EQ(testing::ShapeDefect(s), "");
    EXPECT_NE(s.shape, ShapeOf("x a b c d e", F::CFamily, state).shape);
}

TEST(ShapeTest, ConstructsCloseAndLaterLinesAreCodeAgain) {
    // After each construct closes, "n1 = 1" has its plain shape again.
    struct Case {
        F family;
        // Lines that open a construct and close it again on the last one. Some hold a false end on
        // the way: in the C# string the doubled quotes around b are text and only the last quote
        // closes, and in "%w(a (b)" the first ")" closes just the inner bracket.
        std::vector<std::string_view> opening;
    } cases[] = {
        {F::CFamily, {"s = R\"(a", "b)\";"}},
        {F::CFamily, {"s = `a", "b`;"}},
        {F::CFamily, {"s = @\"a", "\"\"b\"\"\";"}},
        {F::Python, {"'''", "'''"}},
        {F::Shell, {"cat <<EOF", "x = 1", "EOF"}},
        {F::Perl, {"s{a", "}{b}x;"}},
        {F::Ruby, {"%w(a (b)", "c)"}},
        {F::Sql, {"$$a", "b$$"}},
    };
    for (const Case& c : cases) {
        ShapeState state;
        // The shapes are dropped here, since these lines are fed only for what they do to the
        // state.
        for (const std::string_view line : c.opening)
            ShapeOf(line, c.family, state);
        EXPECT_FALSE(state.InsideConstruct()) << c.opening.front();
        EXPECT_EQ(Readable(ShapeOf("n1 = 1", c.family, state).shape), "ID = NUM")
            << c.opening.front();
    }
}

// Hostile lines: every byte value, long runs of openers that never close,
// and constructs nested past any sensible depth. Each comes out well formed.
TEST(ShapeTest, AnyBytesGiveWellFormedShapes) {
    std::string allBytes;
    // The counter is an int because a char could never reach 256 and the loop would not end.
    for (int b = 0; b < 256; ++b)
        allBytes += static_cast<char>(b);
    // Built as std::string, since the lines are assembled at run time and one contains a zero
    // byte.
    const std::string lines[] = {
        allBytes,
        std::string(20000, '\''),
        std::string(20000, '"'),
        std::string(20000, '/'),
        std::string(20000, '\\'),
        std::string(20000, '#'),
        std::string(20000, '$'),
        "R\"" + std::string(40, 'x') + "(",
        "r" + std::string(20000, '#') + "\"" + std::string(5000, '#'),
        [] {
            // Every quote here is a new choice between a literal and, in Rust, a lifetime.
            std::string s;
            for (int k = 0; k < 5000; ++k)
                s += "'a ";
            return s;
        }(),
        [] {
            // Each slash follows an "=", where a regular expression may begin, so every one has to
            // be considered as an opener.
            std::string s;
            for (int k = 0; k < 5000; ++k)
                s += "= / ";
            return s;
        }(),
        [] {
            // A hundred here-document words on a single line, far more than the 16 pending ones
            // the state is allowed to keep below.
            std::string s;
            for (int k = 0; k < 100; ++k)
                s += "<<W" + std::to_string(k) + " ";
            return s;
        }(),
        "q{" + std::string(20000, '{'),
        "s{a}" + std::string(20000, ' '),
        "%w(" + std::string(20000, '('),
        "\"${" + std::string(20000, '{'),
    };
    // The loop counts from 0 to Cobol, so it covers every family only while Cobol is the last
    // enumerator and the values have no gaps. The loop over family names further down relies on
    // the same order.
    for (int f = 0; f <= static_cast<int>(F::Cobol); ++f) {
        const auto family = static_cast<F>(f);
        // The state is kept over all the lines of a family on purpose: whatever one line leaves
        // open is how the next one starts, so the order of the lines is part of the test.
        ShapeState state;
        for (const std::string& line : lines) {
            const LineShape s = ShapeOf(line, family, state);
            EXPECT_EQ(testing::ShapeDefect(s), "")
                << ShapeFamilyName(family) << ": " << line.substr(0, 40);
            // Pending here-documents must stay bounded, however many a line announces, or such
            // input could make the state grow without limit.
            EXPECT_LE(state.hereDocs.size(), 16u);
        }
    }
}

TEST(ShapeFamilyTest, ByFileEndingAndName) {
    // A name that is only an ending (".sh") has that ending, as the pattern
    // "*.sh" of the file walk takes it.
    struct Case {
        // Only the last ending of the last path part counts, in either case: "src/a.HPP" has a
        // family, but "a.c.bak" and "dir.c/file" have none. A backslash separates path parts as a
        // slash does.
        std::string_view file;
        std::optional<F> family;
    } cases[] = {
        {"main.c", F::CFamily},    {"src/a.HPP", F::CFamily},
        {"App.java", F::CFamily},  {"x.tsx", F::CFamily},
        {"lib.rs", F::CFamily},    {"index.php", F::CFamily},
        {"tool.py", F::Python},    {"run.sh", F::Shell},
        {"a.bash", F::Shell},      {"M.pm", F::Perl},
        {"x.rb", F::Ruby},         {"q.SQL", F::Sql},
        {"u.dpr", F::Pascal},      {"p.pp", F::Pascal},
        {"old.f", F::Fortran},     {"new.F90", F::Fortran},
        {"pay.cbl", F::Cobol},     {"rec.cpy", F::Cobol},
        {"README", std::nullopt},  {"notes.txt", std::nullopt},
        {".sh", F::Shell},         {"dir.c/file", std::nullopt},
        {"a.c.bak", std::nullopt}, {"C:\\src\\a.cs", F::CFamily},
        {"", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ShapeFamilyForFile(c.file), c.family) << c.file;

    // Names and values must convert both ways, so a family or language whose name is missing or
    // used twice fails here.
    for (int f = 0; f <= static_cast<int>(F::Cobol); ++f) {
        const auto family = static_cast<F>(f);
        EXPECT_EQ(ShapeFamilyByName(ShapeFamilyName(family)), family);
    }
    for (int k = 0; k < static_cast<int>(kShapeLanguageCount); ++k) {
        const auto language = static_cast<L>(k);
        EXPECT_EQ(ShapeLanguageByName(ShapeLanguageName(language)), language);
    }
    // Language and family are checked together: the language comes from the file name and the
    // family from that language, so an entry that is wrong in either step shows up.
    struct LanguageCase {
        std::string_view file;
        L language;
        F family;
    } languages[] = {
        {"main.c", L::C, F::CFamily},
        {"a.h", L::Cpp, F::CFamily},
        {"v.mm", L::ObjectiveC, F::CFamily},
        {"x.tsx", L::TypeScript, F::CFamily},
        {"y.mjs", L::JavaScript, F::CFamily},
        {"index.PHP", L::Php, F::CFamily},
        {"b.kts", L::Kotlin, F::CFamily},
        {"t.py", L::Python, F::Python},
        {"q.sql", L::Sql, F::Sql},
        {"r.cob", L::Cobol, F::Cobol},
        {"detail.inl", L::Cpp, F::CFamily},
        {"lib/Rakefile", L::Ruby, F::Ruby},  // a whole name
    };
    for (const LanguageCase& c : languages) {
        EXPECT_EQ(ShapeLanguageForFile(c.file), c.language) << c.file;
        EXPECT_EQ(ShapeFamilyOf(c.language), c.family) << c.file;
    }
    EXPECT_EQ(ShapeLanguageForFile("notes.txt"), std::nullopt);
    EXPECT_EQ(ShapeLanguageForFile("Makefile"), std::nullopt);  // a language without a lexer
    EXPECT_EQ(ShapeLanguageByName("C#"), L::CSharp);
    EXPECT_EQ(ShapeFamilyByName("COBOL"), F::Cobol);
    // The whole name has to match; the beginning of one is not enough.
    EXPECT_EQ(ShapeFamilyByName("cobo"), std::nullopt);
}

// Where the lexer finds the comments, the lines are whole, and a plain quote
// of shell, Perl and Ruby spans lines: a "<<WORD" or "#" on a later line of
// the string is text, and the code after the string is code again.
TEST(ShapeTest, PlainQuotesSpanWholeLines) {
    // Compare the plain quotes in ShellTokens, which end with their line. Here "data <<EOF" is
    // still text of the string opened above it, so no here-document starts, and "x=1" is code. In
    // the test_expect_success case the last quote ends its line, so the lines after it are read as
    // code and "cat <<EOF" does open one, which the line "EOF" closes.
    const std::vector<LexCase> cases = {
        {L::Shell,
         {"echo \"one", "data <<EOF\" &&", "x=1"},
         {"echo STR", "data\\e`<<EOF\" &&", "ID = NUM"}},
        {L::Shell,
         {"echo 'one", "# <<EOF' two", "x=1"},
         {"echo STR", "#\\e`<<EOF' ID", "ID = NUM"}},
        // A quote that ends its line opens a script argument, read as code.
        {L::Shell,
         {"test_expect_success 'name' '", "cat <<EOF", "it'\\''s", "EOF", "x=1"},
         {"ID STR STR", "ID << STR", "it'\\''s", "EOF", "ID = NUM"}},
        {L::Shell, {"echo it\\'s", "x=1"}, {"echo ID \\' ID", "ID = NUM"}},
        {L::Shell, {"msg=\"a '\\''b\" 'c'\\''d'", "x=1"}, {"ID = STR STR \\' STR", "ID = NUM"}},
        {L::Perl,
         {"print \"one", "<<EOF\";", "$x = 1;"},
         {"print STR", "<<EOF\" ;", "$ ID = NUM ;"}},
        {L::Ruby, {"puts 'one", "<<EOF'", "x = 1"}, {"ID STR", "<<EOF'", "ID = NUM"}},
    };
    for (const LexCase& c : cases) {
        ShapeState state;
        std::vector<std::string> shapes;
        // The same object receives every line, so ShapeInto has to replace what the previous line
        // left in it; any remainder would appear in the next shape.
        LineShape s;
        for (const std::string_view line : c.lines) {
            // The options given here are what lets a plain quote stay open past its line; the
            // calls to ShapeOf in the other tests pass none.
            ShapeInto(line, ShapeSyntax::Of(c.language), state, s, ShapeOptions{true, true, true});
            EXPECT_EQ(testing::ShapeDefect(s), "") << line;
            shapes.push_back(Readable(s.shape));
        }
        EXPECT_EQ(shapes, c.shapes) << ShapeLanguageName(c.language) << ": " << c.lines.front();
        // Every case closes what it opens, so the state must be at rest at the end. A quote
        // matched wrongly could still give the expected shapes and be noticed only here.
        EXPECT_TRUE(state.AtRest()) << c.lines.front();
    }
}

}  // namespace
}  // namespace twinscope
