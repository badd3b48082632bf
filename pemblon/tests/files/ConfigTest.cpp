/*
 * Tests Config, a settings store over an XML document held in memory and written to disk through
 * SettingsFile. Keys are paths of element names split by '/', with "[name]" naming an attribute.
 * Writes create what they name, reads of missing keys give empty text, and keys or values that
 * would not parse back are refused with PBN::Exception. The Store fixture starts each test from a
 * freshly written default file. Its reloaded saves the store and loads the file into a second
 * Config to prove the round trip. Other tests cover loading, the command form of set, copies,
 * atomic saves, a full disk, non-ASCII paths, permissions, window placement and UTF-16 files.
 */
#include "pemblon/files/Config.h"
#include "pemblon/core/Exception.h"
#include "pemblon/files/ConfigItem.h"
#include "pemblon/files/SettingsFile.h"
#include "pemblon/xml/XMLDoc.h"

#include "pemblon/tests/files/FilesTestSupport.h"
#include "platform/common/tests/SmallFileSystem.h"

#include <stdexcept>

#include <fstream>

#include <sys/mount.h>
#include <sys/stat.h>

#include <wx/filefn.h>

using namespace PBN::Files;
using FilesTest::contains;
using FilesTest::readFile;
using FilesTest::TempDir;
using FilesTest::writeFile;
using PBN::Strings::ostring;

namespace {

class Store : public ::testing::Test {
protected:
    void SetUp() override {
        // An empty root name falls back to "config", and "1.0" is written as the root's version
        // attribute.
        config = Config(dir.file("s.xml").c_str(), "", "1.0");
        // writeDefault writes the file and leaves the store loaded, so each test starts with a
        // document.
        config.writeDefault();
    }
    // Saves and loads into a fresh store.
    Config reloaded() {
        config.save(true);
        // With an empty root and version, load takes both from the file.
        Config other(config.path(), "", "");
        ostring error;
        EXPECT_TRUE(other.load(&error)) << error.str();
        return other;
    }
    // Members are destroyed in reverse order, so config goes before the folder it lives in.
    TempDir dir;
    Config config;
};

} // namespace

// A default Config has no path, no root name and no document.
TEST(ConfigFile, ConstructionAndDefaults) {
    Config none;
    EXPECT_EQ(none.path(), ostring(""));
    EXPECT_EQ(none.rootName(), ostring(""));
    EXPECT_FALSE(none.loaded());

    TempDir dir;
    Config config(dir.file("s.xml").c_str(), "", "");
    EXPECT_EQ(config.rootName(), ostring("config"));
    EXPECT_EQ(config.version(), ostring(""));
    // Setting an empty root name restores "config".
    config.rootName("");
    EXPECT_EQ(config.rootName(), ostring("config"));
    config.writeDefault();
    EXPECT_TRUE(config.loaded());
    const std::string text = readFile(dir.file("s.xml"));
    // An empty version is still written as an empty attribute.
    EXPECT_TRUE(contains(text, "<config version=\"\"/>")) << text;

    // "two words" cannot name an element, so writeDefault throws before any file is made.
    Config bad(dir.file("bad.xml").c_str(), "two words", "1");
    EXPECT_THROW(bad.writeDefault(), PBN::Exception);
    EXPECT_FALSE(wxFileExists(dir.file("bad.xml")));
}

// The file has no version attribute, yet version() gives "1.0". The constructor's "config" and
// "2.0" are not kept.
TEST(ConfigFile, LoadTakesRootAndVersionFromTheFile) {
    TempDir dir;
    writeFile(dir.file("a.xml"), "<settings><x>1</x></settings>");
    Config config(dir.file("a.xml").c_str(), "config", "2.0");
    ostring error;
    ASSERT_TRUE(config.load(&error)) << error.str();
    EXPECT_EQ(config.rootName(), ostring("settings"));
    EXPECT_EQ(config.version(), ostring("1.0"));
    EXPECT_EQ(config.itemValue("x"), ostring("1"));

    // A bad file keeps the document held before.
    writeFile(dir.file("a.xml"), "<settings><x>");
    EXPECT_FALSE(config.load(&error));
    EXPECT_GT(error.size(), 0u);
    EXPECT_EQ(config.itemValue("x"), ostring("1"));

    // A missing file fails with this exact message, and a null error pointer is accepted.
    Config missing(dir.file("none.xml").c_str(), "", "");
    EXPECT_FALSE(missing.load(&error));
    EXPECT_EQ(error.str(), "The file \"" + dir.file("none.xml") + "\" was not found.");
    EXPECT_FALSE(missing.load(nullptr));
}

// Without a loaded document, reads give empty or null results and writes do nothing or return
// false; only save and doc throw.
TEST(ConfigFile, WithoutDocumentReadsFindNothingAndSaveThrows) {
    Config config("/nonexistent/x.xml", "", "");
    EXPECT_EQ(config.itemValue("a"), ostring(""));
    EXPECT_TRUE(config.itemNode("a", true).isNull());
    EXPECT_FALSE(config.remove("a"));
    config.itemValue("a", "1"); // nothing to write into
    // Here set reports false instead of throwing, unlike the refused keys further down.
    EXPECT_FALSE(ConfigItem<int>(config).set("n", 1));
    EXPECT_THROW(config.save(true), PBN::Exception);
    EXPECT_THROW(config.doc(), PBN::Exception);
}

TEST_F(Store, KeysElementsAndAttributes) {
    config.itemValue("window/main", "1");
    EXPECT_EQ(config.itemValue("window/main"), ostring("1"));
    // Keys are trimmed of surrounding whitespace, newline included, but their case is kept when
    // matching.
    EXPECT_EQ(config.itemValue(" window/main \n"), ostring("1"));
    EXPECT_EQ(config.itemValue("Window/main"), ostring("")); // case counts
    // "[x]" alone names an attribute of the root itself.
    EXPECT_FALSE(config.itemAttr("[x]", true).isNull());
    EXPECT_FALSE(config.doc().getRoot().getAttribute("x", "").isNull());
    config.itemValue("a/[y]", "v");
    EXPECT_EQ(config.itemNode("a").getAttribute("y", "").getValue(), ostring("v"));
    // An attribute written after an element name goes on the parent, joined to that name:
    // window/main[status] becomes window's attribute "mainstatus".
    config.itemValue("window/main[status]", "max");
    EXPECT_EQ(config.itemNode("window").getAttribute("mainstatus", "").getValue(), ostring("max"));

    config.itemValue("b/c", "x<y & \"z\"");
    config.itemNode("b/c").addChild("child", -1);
    // A new value replaces the element's whole content, so the child added through the handle is
    // gone.
    config.itemValue("b/c", "replaced");
    EXPECT_EQ(config.itemNode("b/c").getChildrenCount(), 0u);

    EXPECT_TRUE(config.remove("a"));
    EXPECT_FALSE(config.remove("a"));
    EXPECT_TRUE(config.remove("[x]"));
    EXPECT_FALSE(config.remove("[x]"));
    EXPECT_FALSE(config.remove("")); // never the root
    // A blank key trims to empty and would name the root too.
    EXPECT_FALSE(config.remove(" "));
    EXPECT_FALSE(config.doc().getRoot().isNull());

    config.itemValue("e", "x<y");
    Config other = reloaded();
    EXPECT_EQ(other.itemValue("e"), ostring("x<y"));
    // The attribute set as window/main[status] reads back as window/[mainstatus].
    EXPECT_EQ(other.itemValue("window/[mainstatus]"), ostring("max"));
    EXPECT_EQ(other.itemValue("b/c"), ostring("replaced"));
}

TEST_F(Store, KeysThatCannotBeWrittenAreRefused) {
    config.itemValue("keep", "1");
    // Each key breaks one rule: empty or blank, an empty piece or a leading '/', an empty or blank
    // attribute name, a name XML does not allow, the reserved xmlns and xml prefixes, or an
    // unclosed '['. Every write form throws, while a read with a trailing '/' just gives empty
    // text.
    for (const char* key : {"", " ", "a//b", "/a", "[]", "a/[]", "a b", "1a", "a/[x y]", "[xmlns]",
                            "[xml:lang]", "xml:e", "["}) {
        EXPECT_THROW(config.itemValue(key, "v"), PBN::Exception) << key;
        EXPECT_THROW(ConfigItem<int>(config).set(key, 1), PBN::Exception) << key;
        EXPECT_THROW(config.itemNode(key, true), PBN::Exception) << key;
        EXPECT_EQ(config.itemValue(ostring(key) + ostring("/")), ostring("")) << key;
    }
    // Reading a refused key finds nothing and throws nothing.
    EXPECT_EQ(config.itemValue("a//b"), ostring(""));
    EXPECT_TRUE(config.itemNode("a//b").isNull());
    // A key is judged as the name it becomes: narrow text is CP1252, so UTF-8 bytes of "Größe"
    // read as "GrÃ¶ÃŸe", whose "¶" no name may hold. Refused when set, it keeps nothing else from
    // the disk.
    const ostring utf8Key("camera/Gr\xC3\xB6\xC3\x9F"
                          "e");
    EXPECT_THROW(config.itemValue(utf8Key, "12"), PBN::Exception);
    EXPECT_FALSE(config.set(utf8Key + ostring(":12;")));
    EXPECT_EQ(config.itemValue(utf8Key), ostring(""));
    EXPECT_FALSE(config.remove(utf8Key));
    EXPECT_EQ(config.itemValue("keep"), ostring("1"));
    // Only "keep" is under the root, so no refused write left anything behind.
    EXPECT_EQ(config.doc().getRoot().getChildrenCount(), 1u);
    config.itemValue("window/width", "1024");
    // What is in memory still saves and loads.
    Config other = reloaded();
    EXPECT_EQ(other.itemValue("keep"), ostring("1"));
    EXPECT_EQ(other.itemValue("window/width"), ostring("1024"));
}

// An accented letter, given as wide text or in CP1252, names one element written in UTF-8 and
// found again by either key.
TEST_F(Store, AccentedKeysNameOneElement) {
    config.itemValue(ostring(L"cam\u00e9ra/[r\u00e9glage]"), "1");
    config.itemValue(ostring("cam\xe9ra/[r\xe9glage]"), "2");
    EXPECT_TRUE(config.set(ostring(L"caf\u00e9:v;")));
    // The wide key and the CP1252 key name one camera element; with café that makes two children.
    EXPECT_EQ(config.doc().getRoot().getChildrenCount(), 2u);
    Config other = reloaded();
    EXPECT_EQ(other.itemValue(ostring(L"cam\u00e9ra/[r\u00e9glage]")), ostring("2"));
    EXPECT_EQ(other.itemValue(ostring("caf\xe9")), ostring("v"));
    EXPECT_TRUE(contains(readFile(config.path().str()), "<caf\xe9>v</caf\xe9>")); // in ISO-8859-1
    EXPECT_TRUE(other.remove(ostring(L"caf\u00e9")));
}

TEST_F(Store, PrefixedNamesRoundTrip) {
    // In the command form a backslash escapes ':', so the key is "x:y" and its value "1".
    EXPECT_TRUE(config.set("x\\:y:1;"));
    EXPECT_EQ(config.itemValue("x:y"), ostring("1"));
    config.itemValue("p/[q:r]", "2");
    Config other = reloaded();
    EXPECT_EQ(other.itemValue("x:y"), ostring("1"));
    EXPECT_EQ(other.itemValue("p/[q:r]"), ostring("2"));
    // A name no parser would take back stays out.
    EXPECT_THROW(config.itemValue("a:b:c", "1"), PBN::Exception);
}

TEST_F(Store, Commands) {
    EXPECT_TRUE(config.set("a:1;b/c:2;"));
    EXPECT_EQ(config.itemValue("a"), ostring("1"));
    EXPECT_EQ(config.itemValue("b/c"), ostring("2"));
    // A last pair with no ';' is not applied, though set still returns true.
    EXPECT_TRUE(config.set("z:1"));
    EXPECT_TRUE(config.itemNode("z").isNull());
    // "n" alone makes an empty element, and "\;" and "\\" unescape to ';' and '\'.
    EXPECT_TRUE(config.set("n;v:a:b;e:x\\;y\\\\z;"));
    EXPECT_EQ(config.itemValue("v"), ostring("ab")); // a second ':' is dropped
    EXPECT_FALSE(config.itemNode("n").isNull());
    EXPECT_EQ(config.itemValue("e"), ostring("x;y\\z"));
    // The pair with an empty key makes set return false, but "d" before it stays applied.
    EXPECT_FALSE(config.set("d:1;:2;"));
    EXPECT_EQ(config.itemValue("d"), ostring("1"));
    // An escaped ordinary letter and a lone trailing backslash are both refused.
    EXPECT_FALSE(config.set("q:\\q;"));
    EXPECT_FALSE(config.set("q:1\\"));
    EXPECT_FALSE(config.set(" :1;")); // would name the root
    // The bad middle pair is skipped, the pairs around it are applied, and set returns false.
    EXPECT_FALSE(config.set("ok:1;a//b:2;ok2:3;"));
    EXPECT_EQ(config.itemValue("ok"), ostring("1"));
    EXPECT_EQ(config.itemValue("ok2"), ostring("3"));
    EXPECT_EQ(config.doc().getRoot().getName(), ostring("config"));
}

// Copy construction and assignment each give a document of its own; only the path is the same.
TEST_F(Store, CopiesAreIndependent) {
    config.itemValue("a", "1");
    Config copy(config);
    copy.itemValue("a", "2");
    Config assigned;
    assigned = config;
    assigned.itemValue("a", "3");
    EXPECT_EQ(config.itemValue("a"), ostring("1"));
    EXPECT_EQ(copy.itemValue("a"), ostring("2"));
    EXPECT_EQ(assigned.path(), config.path());
}

TEST_F(Store, SavesAreAtomic) {
    config.itemValue("a", "1");
    config.save(false);
    const std::string before = readFile(config.path().str());
    config.itemValue("a", "2");
    // The hook throws in the middle of the save. The file must still hold the earlier save, and
    // the folder must hold only that one file.
    PBN::Files::Private::SettingsFile::setInterruptHook(
        [](const std::string&) { throw std::runtime_error("cut"); });
    EXPECT_THROW(config.save(true), std::runtime_error);
    // Cleared so the later saves in this test run normally.
    PBN::Files::Private::SettingsFile::setInterruptHook(nullptr);
    EXPECT_EQ(readFile(config.path().str()), before);
    EXPECT_EQ(dir.count(), 1u);

    // A value libxml2 would write but not read back is refused before it reaches the document.
    EXPECT_THROW(config.itemValue("bad", ostring("\x01")), PBN::Exception);
    EXPECT_TRUE(config.itemNode("bad").isNull());
    EXPECT_THROW(ConfigItem<ostring>(config).set("bad2", ostring("\x02")), PBN::Exception);
    EXPECT_TRUE(config.itemNode("bad2").isNull());
    // A tree the parser would refuse (too deep) never replaces the file.
    PBN::XML::XMLNode deep = config.itemNode("deep", true);
    // 300 nested levels.
    for (int i = 0; i < 300; ++i)
        deep = deep.addChild("d", -1);
    EXPECT_THROW(config.save(true), PBN::Exception);
    EXPECT_EQ(readFile(config.path().str()), before);
    // Removed so the later saves here are not refused for depth.
    config.remove("deep");

    // Through a symbolic link the real file is replaced and the link stays.
    std::filesystem::create_symlink(config.path().str(), dir.file("link.xml"));
    Config linked(dir.file("link.xml").c_str(), "", "");
    ASSERT_TRUE(linked.load(nullptr));
    linked.itemValue("via", "link");
    linked.save(true);
    EXPECT_TRUE(std::filesystem::is_symlink(dir.file("link.xml")));
    EXPECT_TRUE(contains(readFile(config.path().str()), "<via>link</via>"));

    // Names put in through handles that no parser would take back are left out of the file, and
    // the rest is saved all the same; the warning names what was left out.
    config.itemNode("camera", true).addChild("two words", -1).addChild("under", -1);
    config.itemNode("window", true).addAttribute("x y", "1");
    config.itemValue("window/width", "1024");
    try {
        config.save(true);
        ADD_FAILURE() << "the save said nothing of what it left out";
    } catch (const PBN::Exception& e) {
        EXPECT_EQ(e.getSeverity(), PBN::Exception::WARNING);
        EXPECT_TRUE(contains(e.getMessage().str(), "camera/two words, window/[x y]")) << e.getMessage().str();
    }
    const std::string saved = readFile(config.path().str());
    EXPECT_TRUE(contains(saved, "<width>1024</width>")) << saved;
    EXPECT_FALSE(contains(saved, "two words") || contains(saved, "under") || contains(saved, "x y")) << saved;
    EXPECT_FALSE(config.itemNode("camera").getChild("two words", "").isNull()); // memory keeps them
    // Removed so the next save in this test carries no warning about them.
    config.remove("camera");
    config.remove("window");

    // A failed save says why.
    Config nowhere(dir.file("missing/s.xml").c_str(), "", "1.0");
    try {
        nowhere.writeDefault();
        ADD_FAILURE() << "a save into a missing folder succeeded";
    } catch (const PBN::Exception& e) {
        EXPECT_TRUE(contains(e.getMessage().str(), "creating the temporary file: No such file or directory"))
            << e.getMessage().str();
    }
    // With false the text is kept as written, so "&undeclared;" is a reference to an entity
    // nothing declares, and the save is refused naming it.
    config.itemNode("deep", true).addChild("d", -1).setText("&undeclared;", false);
    try {
        config.save(true);
        ADD_FAILURE() << "a reference to no entity was saved";
    } catch (const PBN::Exception& e) {
        EXPECT_TRUE(contains(e.getMessage().str(), "undeclared")) << e.getMessage().str();
    }
    config.remove("deep");
}

// A full disk is named as such, and the file stays as it was: a small file system of its own
// (a mount namespace of this process's own), where the test may mount one.
TEST(ConfigFile, AFullDiskIsNamedAndSpoilsNoFile) {
    TempDir dir;
    const std::string folder = dir.file("small");
    // Mounts a 64k file system at the folder; where mounting is not allowed, the test is skipped.
    if (!zeko::test::mountSmallFileSystem(folder, "64k"))
        GTEST_SKIP() << "no file system of its own may be mounted here";
    Config config((folder + "/s.xml").c_str(), "", "1.0");
    config.writeDefault();
    const std::string before = readFile(config.path().str());
    {
        std::ofstream filler(folder + "/filler", std::ios::binary);
        const std::string block(4096, 'x');
        // Writes 4096-byte blocks until a write or flush fails, filling the disk.
        while (filler.write(block.data(), static_cast<std::streamsize>(block.size())) && filler.flush()) {
        }
    }
    // 8192 characters are more than the space left, so the save's write fails.
    config.itemValue("window/width", std::string(8192, '1').c_str());
    try {
        config.save(true);
        ADD_FAILURE() << "a save onto a full disk succeeded";
    } catch (const PBN::Exception& e) {
        EXPECT_TRUE(contains(e.getMessage().str(), "No space left on device")) << e.getMessage().str();
    }
    EXPECT_EQ(readFile(config.path().str()), before);
    // Unmounts the small file system from the folder.
    umount(folder.c_str());
}

// Settings under a folder named in CP1252 text ("\xe9" is "é") live in the file wx sees there,
// whose name the file system holds in UTF-8; saving again replaces it rather than adding one.
TEST(ConfigFile, NonAsciiPathsNameTheFileWxSees) {
    TempDir dir;
    const std::string base = dir.path().string();
    // The folder is made from wide text so it gets the accented name, while the Config path spells
    // it with the CP1252 byte.
    const std::wstring folder = std::wstring(base.begin(), base.end()) + L"/Vid\u00e9os";
    ASSERT_TRUE(wxMkdir(wxString(folder)));
    const ostring path((base + "/Vid\xe9os/r\xe9glages.xml").c_str());

    Config config(path, "", "1.0");
    config.writeDefault();
    config.itemValue("a", "1");
    config.save(true);
    // The file exists under the wide name, so the CP1252 path named the same file.
    EXPECT_TRUE(wxFileExists(wxString(folder + L"/r\u00e9glages.xml")));
    config.itemValue("a", "2");
    config.save(true);
    // Exactly one entry: the second save replaced the file and wrote no second name beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(std::string(wxString(folder).fn_str())),
                            std::filesystem::directory_iterator()),
              1);

    Config loaded(path, "", "");
    ostring error;
    ASSERT_TRUE(loaded.load(&error)) << error.str();
    EXPECT_EQ(loaded.itemValue("a"), ostring("2"));
}

// The settings file replaced by a save keeps the permission bits the user gave it.
TEST_F(Store, SavesKeepThePermissionsOfTheFileTheyReplace) {
    const std::string file = config.path().str();
    // 0604 means owner read and write, others read and no group bits; the save must keep exactly
    // these.
    ASSERT_EQ(chmod(file.c_str(), 0604), 0);
    config.itemValue("a", "1");
    config.save(true);
    EXPECT_EQ(std::filesystem::status(file).permissions(), std::filesystem::perms::owner_read |
                                                               std::filesystem::perms::owner_write |
                                                               std::filesystem::perms::others_read);
    EXPECT_TRUE(contains(readFile(file), "<a>1</a>"));
    // One file: the save left no temporary file behind.
    EXPECT_EQ(dir.count(), 1u);
}

TEST_F(Store, WindowPlacement) {
    wxPoint pos(1, 1);
    wxSize size(1, 1);
    Config::WindowStatus status = Config::ICONIZED;
    // With no stored placement, getWindowPos returns false and sets the defaults: (0,0), 800x600
    // and MINIMIZED.
    EXPECT_FALSE(config.getWindowPos("window/main", pos, size, status));
    EXPECT_EQ(pos, wxPoint(0, 0));
    EXPECT_EQ(size, wxSize(800, 600));
    EXPECT_EQ(status, Config::MINIMIZED);

    config.setWindowPos("window/main", wxPoint(-10, 20), wxSize(640, 480), Config::MAXIMIZED);
    // The value holds x, y, width and height split by blanks. The status goes into the parent's
    // attribute named after the last piece plus "status".
    EXPECT_EQ(config.itemValue("window/main"), ostring("-10 20 640 480"));
    EXPECT_EQ(config.itemValue("window/[mainstatus]"), ostring("maximized"));
    EXPECT_TRUE(config.getWindowPos("window/main", pos, size, status));
    EXPECT_EQ(pos, wxPoint(-10, 20));
    EXPECT_EQ(size, wxSize(640, 480));
    EXPECT_EQ(status, Config::MAXIMIZED);

    // A key ending in '/' has an empty last piece, so the attribute on dlg is plain "status".
    config.setWindowPos("dlg/", wxPoint(1, 2), wxSize(3, 4), Config::ICONIZED);
    EXPECT_EQ(config.itemValue("dlg/[status]"), ostring("iconized"));
    EXPECT_TRUE(reloaded().getWindowPos("dlg/", pos, size, status));
    EXPECT_EQ(status, Config::ICONIZED);

    config.itemValue("three", "1 2 3");
    // Three numbers are no placement, so the result is false and size falls back to 800x600.
    EXPECT_FALSE(config.getWindowPos("three", pos, size, status));
    EXPECT_EQ(size, wxSize(800, 600));
    EXPECT_THROW(config.setWindowPos("", wxPoint(), wxSize(), Config::MINIMIZED), PBN::Exception);

    // Parsing ignores case, and an unknown word gives MINIMIZED. A status outside the enum gives
    // empty text.
    EXPECT_EQ(Config::stringToWindowStatus("MAXIMIZED"), Config::MAXIMIZED);
    EXPECT_EQ(Config::stringToWindowStatus("Iconized"), Config::ICONIZED);
    EXPECT_EQ(Config::stringToWindowStatus("normal"), Config::MINIMIZED);
    EXPECT_EQ(Config::windowStatusToString(static_cast<Config::WindowStatus>(7)), ostring(""));
}

TEST_F(Store, ColonWithoutAKeyFails) {
    // The root gets neither a child nor text.
    EXPECT_FALSE(config.set(":x"));
    EXPECT_EQ(config.doc().getRoot().getChildrenCount(), 0u);
    EXPECT_EQ(config.doc().getRoot().getText(), ostring(""));
    // A value XML cannot hold is skipped, the other pairs applied.
    EXPECT_FALSE(config.set("a:\x01;b:2;"));
    EXPECT_TRUE(config.itemNode("a").isNull());
    EXPECT_EQ(config.itemValue("b"), ostring("2"));
}

// A settings file saved as UTF-16 loads, and saves again as the same UTF-16 XMLDoc::save writes.
TEST_F(Store, Utf16FileSavesAgain) {
    PBN::XML::XMLDoc doc;
    doc.getRoot().setName("config");
    doc.getRoot().addChild("name", -1).setText(ostring(L"caf\u00e9 \u2603"), true);
    doc.setDocEncoding("UTF-16");
    ASSERT_TRUE(doc.save(config.path(), true));
    const std::string written = readFile(config.path().str());
    // The zero bytes around '<' and '?', in either byte order, show the file is UTF-16.
    ASSERT_TRUE(contains(written, std::string("\0<\0?", 4)) || contains(written, std::string("<\0?\0", 4)));

    Config loaded(config.path(), "", "");
    ostring error;
    ASSERT_TRUE(loaded.load(&error)) << error.str();
    EXPECT_EQ(loaded.itemValue("name").wstr(), std::wstring(L"caf\u00e9 \u2603"));
    EXPECT_NO_THROW(loaded.save(true));
    const std::string saved = readFile(config.path().str());
    EXPECT_TRUE(contains(saved, std::string("\0<\0?", 4)) || contains(saved, std::string("<\0?\0", 4)));
    loaded.itemValue("more", "1");
    // A save after a change, then a fresh load, shows the UTF-16 file still parses and holds both
    // values.
    EXPECT_NO_THROW(loaded.save(true));
    Config again(config.path(), "", "");
    ASSERT_TRUE(again.load(&error)) << error.str();
    EXPECT_EQ(again.itemValue("more"), ostring("1"));
    EXPECT_EQ(again.itemValue("name").wstr(), std::wstring(L"caf\u00e9 \u2603"));
}
