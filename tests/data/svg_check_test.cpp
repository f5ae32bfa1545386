#include "platform/data/svg_check.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

using pm::data::svg_text_fault;

const std::string open_svg = R"(<svg xmlns="http://www.w3.org/2000/svg" width="4" height="4">)";

std::string nested_groups(int depth) {
    std::string tags;
    for (int i = 0; i < depth; ++i) tags += "<g>";
    return tags;
}

struct SvgCase {
    const char* name;
    std::string text;
    const char* fragment;  // part of the fault; "" when the text is a good picture
};

const SvgCase svg_cases[] = {
    // Pictures the rasteriser draws.
    {"Plain", open_svg + "<rect width=\"4\" height=\"4\"/></svg>", ""},
    {"SelfClosedRoot", R"(<svg width="4" height="4"/>)", ""},
    {"DeclarationCommentsAndDoctype",
     "\xef\xbb\xbf<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- art -->\n<!DOCTYPE svg PUBLIC \"-//W3C//DTD SVG "
     "1.1//EN\" \"http://www.w3.org/Graphics/SVG/1.1/DTD/svg11.dtd\">\n" +
         open_svg + "<!-- a <g> --><?pi x?></svg>\n<!-- after -->\n",
     ""},
    {"EntityOfTheInternalSubset", "<!DOCTYPE svg [<!ENTITY ink \"#123\">]>" + open_svg + "<g fill=\"&ink;\"/></svg>", ""},
    {"ReferencesAndCdata", open_svg + "<text>&lt;&amp;&#233;&#x1F41B;<![CDATA[ < & ]]></text></svg>", ""},
    {"SingleQuotesAndSpaces", "<svg  width = '4mm'\n height=' 2.5e1 ' >\n</svg >", ""},
    {"UnitsOfLength", R"(<svg width="1in" height="2em"/>)", ""},
    {"Utf8Text", open_svg + "<text>Porc, ténia, œuf</text></svg>", ""},

    // Broken pictures.
    {"Empty", "", "holds no element"},
    {"Truncated", R"(<svg xmlns="http://www.w3.org/2000/svg" width="4")", "not closed"},
    {"UnclosedElement", open_svg + "<g>", "element 'g' is not closed"},
    {"CrossedElements", open_svg + "<g><a></g></a></svg>", "'</g>' closes element 'a'"},
    {"RootIsNotSvg", R"(<g width="4" height="4"/>)", "not <svg>"},
    {"SecondRoot", open_svg + "</svg><svg/>", "more after the end"},
    {"TextAfterTheRoot", open_svg + "</svg>junk", "more after the end"},
    {"UnquotedAttribute", R"(<svg width=4 height="4"/>)", "not in quotes"},
    {"AttributeTwice", R"(<svg width="4" width="5" height="4"/>)", "given twice"},
    {"AttributesWithoutSpace", R"(<svg width="4"height="4"/>)", "a space is expected"},
    {"LessThanInAValue", R"(<svg width="<4" height="4"/>)", "holds a '<'"},
    {"BareAmpersand", open_svg + "<text>salt & pepper</text></svg>", "starts no entity reference"},
    {"UnknownEntity", open_svg + "<text>&nbsp;</text></svg>", "entity 'nbsp' is not defined"},
    {"BadCharacterReference", open_svg + "<text>&#xZZ;</text></svg>", "bad character reference"},
    {"UnclosedComment", open_svg + "<!-- </svg>", "a comment is not closed"},
    {"NotUtf8", open_svg + "<text>\xe9</text></svg>", "line 1: a control character or a byte that is not UTF-8"},
    {"ControlCharacter", open_svg + "\n<text>\x01</text></svg>", "line 2: a control character"},
    {"TooDeep", open_svg + nested_groups(300), "nested more than 256 deep"},
    {"NoSize", R"(<svg xmlns="http://www.w3.org/2000/svg"/>)", "gives no width and height in pixels"},
    {"NoHeight", R"(<svg width="4"/>)", "gives no width and height in pixels"},
    {"PercentSize", R"(<svg width="100%" height="4"/>)", "gives no width and height in pixels"},
    {"ZeroSize", R"(<svg width="0" height="4"/>)", "gives no width and height in pixels"},
    {"NegativeSize", R"(<svg width="-4" height="4"/>)", "gives no width and height in pixels"},
    {"WordForASize", R"(<svg width="wide" height="4"/>)", "gives no width and height in pixels"},
};

class SvgCheck : public ::testing::TestWithParam<SvgCase> {};

TEST_P(SvgCheck, FindsWhatIsWrong) {
    const SvgCase& c = GetParam();
    const auto fault = svg_text_fault(c.text);
    if (std::string(c.fragment).empty()) {
        EXPECT_FALSE(fault) << *fault;
    } else {
        ASSERT_TRUE(fault);
        EXPECT_NE(fault->find(c.fragment), std::string::npos) << *fault;
    }
}

INSTANTIATE_TEST_SUITE_P(Texts, SvgCheck, ::testing::ValuesIn(svg_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SvgCheck, NamesTheLineOfTheFault) {
    const auto fault = svg_text_fault(open_svg + "\n<g>\n<a></g>\n</svg>");
    ASSERT_TRUE(fault);
    EXPECT_EQ(fault->rfind("line 3: ", 0), 0u) << *fault;
}

}  // namespace
