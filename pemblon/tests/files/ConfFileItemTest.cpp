/*
 * Tests ConfFile's item and parameter access on a small loaded XML file. The ConfFileConf declares
 * "a" as unique, with a default and a parameter "p", and "r" as repeatable; everything else is
 * undeclared. The fixture writes the file, declares the items and loads the file through
 * getConfFile(true). Each test then works through that ConfFile and through conf, whose lookups
 * see the same items. The tests cover index access and its out-of-range results, lookup by name
 * with its case rules, adding and removing under the declarations, parameters, and both the path
 * form and the ';' command form of set.
 */
#include "pemblon/core/Exception.h"
#include "pemblon/files/ConfFile.h"
#include "pemblon/files/ConfFileConf.h"
#include "pemblon/files/ConfFileConfItem.h"
#include "pemblon/xml/XMLAttribute.h"
#include "pemblon/xml/XMLDoc.h"

#include "pemblon/tests/files/FilesTestSupport.h"

using namespace PBN::Files;
using FilesTest::contains;
using FilesTest::readFile;
using FilesTest::TempDir;
using FilesTest::writeFile;
using PBN::Strings::ostring;
using PBN::XML::XMLNode;

namespace {

// A loaded file with declared unique "a", declared repeatable "r", and undeclared "other".
class ConfFileItems : public ::testing::Test {
protected:
    // The five root children in file order are a, r, other, r and ITEM; the index tests depend on
    // this order.
    void SetUp() override {
        path = dir.file("items.xml");
        writeFile(path, "<root><a p=\"1\">A</a><r>1</r><other>O</other><r>2</r><ITEM>x</ITEM></root>");
        conf.setPath(path.c_str());
        // addParam on the returned declaration declares parameter p with "0" as its default.
        conf.addItem("a", "dft")->addParam("p", "0");
        conf.addItem("r", "")->setUnique(false);
        file = conf.getConfFile(true);
    }
    TempDir dir;
    std::string path;
    ConfFileConf conf{"root", false};
    // Null until SetUp loads the file.
    ConfFile* file = nullptr;
};

} // namespace

// Index 5 is one past the last of five items: each getter gives a null or empty result instead of
// throwing.
TEST_F(ConfFileItems, ByIndex) {
    ASSERT_EQ(file->getItemsCount(), 5u);
    EXPECT_EQ(conf.size(), 5u);
    EXPECT_TRUE(file->getItemAt(5).isNull());
    EXPECT_EQ(file->getItemNameAt(5), ostring(""));
    EXPECT_EQ(file->getItemValueAt(5), ostring(""));
    EXPECT_TRUE(file->getItemNative(5).isNull());
    EXPECT_FALSE(file->isItemStandard(5u));
    // Index 2 is the undeclared "other", index 3 the second "r" with text "2", and index 1 the
    // declared "r".
    EXPECT_EQ(conf.getItemNameAt(2), ostring("other"));
    EXPECT_EQ(conf.getItemValueAt(3), ostring("2"));
    EXPECT_TRUE(conf.isItemStandard(1u));
    EXPECT_FALSE(conf.isItemStandard(2u));

    // A value holding '<' reads back unchanged under the new name.
    conf.setItemNameAt(2, "renamed");
    conf.setItemValueAt(2, "a<b");
    EXPECT_EQ(file->getItemValue("renamed"), ostring("a<b"));
    // A name with a blank is no XML name, so it is refused.
    EXPECT_THROW(conf.setItemNameAt(2, "two words"), PBN::Exception);
    // Index 40 lies past the end and is ignored; only the removal at 2 counts, leaving 4.
    file->removeItemAt(2);
    file->removeItemAt(40);
    EXPECT_EQ(file->getItemsCount(), 4u);
}

TEST_F(ConfFileItems, ByNameCaseRulesAndOtherItems) {
    EXPECT_EQ(file->getItem("item").getValue(), ostring("x")); // ignoring case
    EXPECT_TRUE(file->getItems("item").empty());               // exact
    // The conf's operator[] ignores case as well: "A" finds "a".
    EXPECT_EQ(conf["A"].getValue(), ostring("A"));
    try {
        file->getItem("missing");
        FAIL() << "no exception";
    } catch (const PBN::Exception& e) {
        // The exact wording is checked, so changing the message breaks this test.
        EXPECT_EQ(e.getMessage().str(), "The configuration file does not contain any item named missing.");
    }
    EXPECT_THROW(file->getItemValue("missing"), PBN::Exception);
    EXPECT_THROW(file->setItemValue("missing", "v"), PBN::Exception);
    EXPECT_THROW(file->isItemStandard(ostring("missing")), PBN::Exception);
    EXPECT_THROW(conf[ostring("missing")], PBN::Exception);

    // The undeclared items come back in file order, "other" then "ITEM"; both "r" and "a" are
    // declared.
    auto others = conf.getOtherItems();
    ASSERT_EQ(others.size(), 2u);
    EXPECT_EQ(others[0].getName(), ostring("other"));
    EXPECT_EQ(others[1].getName(), ostring("ITEM"));
    EXPECT_TRUE(conf["a"].isStandard());
    EXPECT_FALSE(conf["other"].isStandard());
}

TEST_F(ConfFileItems, AddAndRemove) {
    try {
        file->addItem("a", "second");
        FAIL() << "no exception";
    } catch (const PBN::Exception& e) {
        EXPECT_EQ(e.getMessage().str(), "The item \"a\" of the configuration file already exists.");
    }
    file->removeItems("a");
    EXPECT_THROW(file->addItem("a", "again"), PBN::Exception); // the declaration decides
    // "r" is repeatable, so this third copy joins the two that were loaded.
    EXPECT_EQ(file->addItem("r", "3").getValue(), ostring("3"));
    EXPECT_EQ(file->getItems("r").size(), 3u);
    EXPECT_EQ(file->addItem("new", "x&y").getValue(), ostring("x&y"));
    // A leading blank makes the name invalid.
    EXPECT_THROW(file->addItem(" new", "v"), PBN::Exception);

    // removeItems matches the name exactly, so "R" survives the removal of "r".
    file->addItem("R", "case");
    file->removeItems("r");
    EXPECT_TRUE(file->getItems("r").empty());
    EXPECT_EQ(file->getItems("R").size(), 1u);
    file->clearItems();
    EXPECT_EQ(file->getItemsCount(), 0u);
}

TEST_F(ConfFileItems, Parameters) {
    ConfFileItem item = file->getItem("other");
    item.addParam("first", "1");
    item.addParam("second", "2");
    item.addParam("third", "3");
    // Renaming "first" moves it to the end: the order becomes second, third, renamed, so it reads
    // at index 2 with its value "1".
    item.setParamNameAt(0, "renamed");
    EXPECT_EQ(item.getParamNameAt(2), ostring("renamed"));
    EXPECT_EQ(item.getParamValueAt(2), ostring("1"));
    // Index 3 lies past the three parameters and gives an empty name.
    EXPECT_EQ(item.getParamNameAt(3), ostring(""));
    EXPECT_THROW(item.setParamNameAt(0, "third"), PBN::Exception); // two of one name: unreadable
    // A name that starts with a digit is no XML name.
    EXPECT_THROW(item.addParam("9x", "v"), PBN::Exception);

    // setParamValue on a missing name adds nothing, so the count stays 3.
    item.setParamValue("missing", "v");
    EXPECT_EQ(item.getParamsCount(), 3u);
    item.setParamValue("SECOND", "22");
    EXPECT_EQ(item.getParamValue("second"), ostring("22"));
    // Index 0 is now "second".
    item.setParamValueAt(0, "20");
    EXPECT_EQ(item.getParamValueAt(0), ostring("20"));
    // With "THIRD" added there are four, and the removal takes both "third" and "THIRD", leaving
    // second and renamed.
    item.addParam("THIRD", "x");
    item.removeParam("third"); // every match ignoring case
    EXPECT_EQ(item.getParamsCount(), 2u);
    // Index 9 is ignored; removing index 0 drops "second".
    item.removeParamAt(9);
    item.removeParamAt(0);
    EXPECT_EQ(item.getParamNameAt(0), ostring("renamed"));
    item.clearParams();
    EXPECT_EQ(item.getParamsCount(), 0u);

    // The rename applies to the element in the file, so the new name finds the loaded text "O".
    item.setName("other2");
    EXPECT_EQ(file->getItemValue("other2"), ostring("O"));
    EXPECT_THROW(item.setName(""), PBN::Exception);

    // A default item is null: reads give empty results and writes do nothing, all without
    // throwing.
    ConfFileItem null;
    EXPECT_TRUE(null.isNull());
    EXPECT_EQ(null.getValue(), ostring(""));
    EXPECT_EQ(null.getParamsCount(), 0u);
    EXPECT_FALSE(null.isStandard());
    null.setValue("x");
    null.addParam("p", "v");
    null.setName("n");
}

TEST_F(ConfFileItems, SetByPath) {
    // The path form matches each piece ignoring case. It tries a child element first, then an
    // attribute of that name, and only then adds a new element.
    XMLNode a = file->getItemNative("a");
    a.addChild("b", -1).setText("old", true);
    EXPECT_TRUE(file->set("A/B", "5")); // element b: content replaced
    EXPECT_EQ(a.getChild("b", "").getText(), ostring("5"));

    EXPECT_TRUE(file->set("a/P", "6")); // attribute p
    EXPECT_EQ(a.getAttribute("p", "").getValue(), ostring("6"));
    // Setting the attribute added no child, so b is still the only one.
    EXPECT_EQ(a.getChildrenCount(), 1u);

    EXPECT_TRUE(file->set("a/c", "7")); // neither: a new element
    EXPECT_EQ(a.getChild("c", "").getText(), ostring("7"));

    // A first piece that names no item fails when more pieces follow; a single piece adds an item.
    EXPECT_FALSE(file->set("none/b", "8")); // no element "none"
    EXPECT_TRUE(file->set("other/", "9"));  // a trailing separator adds no piece
    EXPECT_EQ(file->getItemValue("other"), ostring("9"));

    // What would wipe the file or make it unloadable changes nothing.
    const unsigned int count = file->getItemsCount();
    // An empty key, a leading or doubled separator and names with blanks all return false before
    // anything changes.
    EXPECT_FALSE(file->set("", "x"));
    EXPECT_FALSE(file->set("/a", "x"));
    EXPECT_FALSE(file->set("a//c", "x"));
    EXPECT_FALSE(file->set(" b", "x"));
    EXPECT_FALSE(file->set("a/x y", "x"));
    EXPECT_EQ(file->getItemsCount(), count);
    // A key is judged as the name it becomes: wide "café" is written in UTF-8, and found again.
    EXPECT_TRUE(file->set(ostring(L"caf\u00e9"), "x"));
    EXPECT_TRUE(file->set(ostring(L"caf\u00e9"), "y"));
    EXPECT_EQ(file->getItemsCount(), count + 1);
    EXPECT_EQ(file->getItemValue(ostring(L"caf\u00e9")), ostring("y"));
    // None of the refused keys reached a's children.
    EXPECT_EQ(a.getChild("c", "").getText(), ostring("7"));

    // A prefix no declaration binds is kept whole, and the file still loads.
    EXPECT_TRUE(file->set("x:y", "8"));
    EXPECT_FALSE(file->set("a:b:c", "8"));
    // Saving, dropping the loaded file and reading through conf shows the file with the prefixed
    // name loads again.
    file->save();
    conf.deleteConfFile();
    EXPECT_EQ(conf.getItemValue("x:y"), ostring("8"));
    EXPECT_EQ(conf.getItemValue("a"), ostring("A"));
}

TEST_F(ConfFileItems, SetByCommand) {
    // The text between the double quotes is split into pairs at ';', and each pair at its first
    // ':'. Blanks and single quotes around the value are trimmed, so size gets "10" and other gets
    // "x:y". A pair with no colon is skipped.
    file->set("\" window:main;size: '10' ;nocolon;other:x:y\"");
    EXPECT_EQ(file->getItemValue("window"), ostring("main"));
    EXPECT_EQ(file->getItemValue("size"), ostring("10"));
    EXPECT_EQ(file->getItemValue("other"), ostring("x:y"));
    EXPECT_THROW(file->getItem("nocolon"), PBN::Exception);

    // A blank after ';' is part of the name: refused, and nothing else is lost.
    const unsigned int count = file->getItemsCount();
    // " b:2" and ":3" are refused while "a" and "last" are applied. "a" already exists, so only
    // "last" adds an item.
    file->set("a:1; b:2;:3;last:4");
    EXPECT_EQ(file->getItemValue("a"), ostring("1"));
    EXPECT_EQ(file->getItemsCount(), count + 1); // only "last"
    EXPECT_EQ(file->getItemValue("last"), ostring("4"));
    // No pair renamed the root.
    EXPECT_EQ(file->getDoc().getRoot().getName(), ostring("root"));

    // Nothing was saved, and a save now gives a file that loads again.
    EXPECT_FALSE(contains(readFile(path), "last"));
    file->save();
    conf.deleteConfFile();
    EXPECT_EQ(conf.getItemValue("last"), ostring("4"));
}
