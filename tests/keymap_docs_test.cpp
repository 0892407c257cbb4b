// The key map written once: the documents that name the keys agree with the game's table
// (platform/shared/Keyboard.cpp). The README's and the Linux tarball's Controls tables are read
// and compared; the manual page and the web page's legend are written from the table by
// tools/keys, whose templates must leave no key out.
#include "tools/keys/KeyText.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Checks that the game's key table, the documents and the tools that word the keys all agree.
// GroupKeys gathers the bindings by control, and KeyList words one group for Markdown, a manual
// page or HTML. CheckControlsTable holds a document's table against those groups, while
// FillTemplate writes them in at a template's markers. The tests run these on the real files, and
// also on altered key tables and small made-up texts, to show that a disagreement is in fact
// reported.
std::string ReadSource(const std::string& path)
{
    // Paths are taken from the source tree, so the working directory does not matter. A file that
    // cannot be read fails the test but does not stop it; the caller then gets empty text.
    std::ifstream file(std::string(TANGLEWAY_SOURCE_DIR) + "/" + path, std::ios::binary);
    EXPECT_TRUE(file.good()) << "cannot read " << path;
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

std::string Join(const std::vector<std::string>& lines)
{
    std::string joined;
    for (const std::string& line : lines)
        joined += line + "\n";
    return joined;
}

// The key map with one key more: a key added to the table.
std::vector<KeyBinding> WithKey(KeyBinding added)
{
    // A copy, so the game's own table stays as it is. The new key goes last, where callers find it
    // with back().
    std::vector<KeyBinding> keys(KeyMap().begin(), KeyMap().end());
    keys.push_back(added);
    return keys;
}

KeyMapTable Table(const std::vector<KeyBinding>& keys)
{
    // Passes on the vector's own storage, not a copy: the vector must outlive the table and must
    // not grow while it is in use.
    return {keys.data(), keys.size()};
}

const char* const checkedDocuments[] = {"README.md", "packaging/linux/README.md"};

} // namespace

TEST(KeyMap, EveryKeyIsNamedAndTranslatesToItsButton)
{
    // ButtonForKey gives one button for a key, so if two bindings gave the same key different
    // buttons, at least one of them would fail here.
    for (const KeyBinding& binding : KeyMap()) {
        SCOPED_TRACE(binding.name);
        EXPECT_NE(std::string(binding.name), "");
        EXPECT_EQ(ButtonForKey(binding.key), binding.button) << "a key mapped twice";
    }
}

TEST(KeyMap, TheControlsTablesGiveTheKeysOfTheKeyMap)
{
    const std::vector<KeyGroup> groups = GroupKeys(KeyMap());
    for (const char* document : checkedDocuments) {
        SCOPED_TRACE(document);
        // One line of text for each disagreement; an empty list means the document matches.
        const std::vector<std::string> problems = CheckControlsTable(ReadSource(document), groups);
        EXPECT_TRUE(problems.empty()) << document << ":\n"
                                      << Join(problems)
                                      << "(its Keyboard column gives each control's keys as `tangleway_keys markdown` prints them)";
    }
}

TEST(KeyMap, AKeyAddedToTheTableAloneFailsTheControlsTables)
{
    // A fourth key for SELECT, and a key for a direction: each document must then say so.
    const std::vector<KeyBinding> addedKeys[] = {WithKey({SDLK_TAB, ButtonSelect, "Tab"}),
                                                 WithKey({SDLK_w, ButtonUp, "W"})};
    for (const std::vector<KeyBinding>& keys : addedKeys) {
        const std::vector<KeyGroup> groups = GroupKeys(Table(keys));
        SCOPED_TRACE(keys.back().name);
        for (const char* document : checkedDocuments) {
            SCOPED_TRACE(document);
            const std::vector<std::string> problems = CheckControlsTable(ReadSource(document), groups);
            // Fatal, because the next line reads problems[0]. Exactly one problem also shows that
            // the new key disturbs no row but its own.
            ASSERT_EQ(problems.size(), 1u) << Join(problems);
            EXPECT_NE(problems[0].find(keys.back().name), std::string::npos) << problems[0];
        }
    }
}

TEST(KeyMap, ControlsTablesAreReadByTheirKeyboardColumnRowByRow)
{
    const std::vector<KeyGroup> groups = GroupKeys(KeyMap());
    struct Case {
        const char* what;
        const char* markdown;
        std::size_t problems;
    };
    // Rows are matched to the groups by position. With Back and Choose swapped, two rows are
    // wrong, so two problems. A row missing at the end counts once, and so does a missing column
    // or section, rather than once for each control. The first table also shows that other text,
    // other columns and a further row for a key outside the map, F11, are accepted.
    const Case cases[] = {
        {"the table as it should be",
         "# T\n## Controls\n\n| Action | Gamepad | Keyboard |\n|---|---|---|\n"
         "| Move | Pad | Arrow keys |\n| Choose | A | Z, B or Space |\n| Back | Start | Return or keypad Enter |\n"
         "| Leave | Back | Escape, Backspace or Right Shift |\n| Fullscreen | | F11 |\n\n## Licence\n",
         0},
        {"rows in another order",
         "## Controls\n| Action | Keyboard |\n|---|---|\n| Move | Arrow keys |\n| Back | Return or keypad Enter |\n"
         "| Choose | Z, B or Space |\n| Leave | Escape, Backspace or Right Shift |\n",
         2},
        {"a row missing at the table's end",
         "## Controls\n| Action | Keyboard |\n|---|---|\n| Move | Arrow keys |\n| Choose | Z, B or Space |\n"
         "| Back | Return or keypad Enter |\n\nText.\n",
         1},
        {"no Keyboard column", "## Controls\n| Action | Gamepad |\n|---|---|\n| Move | Pad |\n", 1},
        {"no Controls section", "## Keys\n| Action | Keyboard |\n|---|---|\n| Move | Arrow keys |\n", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(CheckControlsTable(c.markdown, groups).size(), c.problems) << Join(CheckControlsTable(c.markdown, groups));
    }
}

TEST(KeyMap, KeyListsInEachForm)
{
    const std::vector<KeyGroup> groups = GroupKeys(KeyMap());
    std::vector<std::string> ids;
    for (const KeyGroup& group : groups)
        ids.push_back(group.id);
    // The order matters as well as the names: the cases below pick groups by index, and the rows
    // of a Controls table follow it.
    EXPECT_EQ(ids, (std::vector<std::string>{"move", "B", "START", "SELECT"}));

    struct Case {
        std::size_t group;
        KeyForm form;
        const char* list;
    };
    // The four arrows are folded into one entry, and other keys are joined by commas with "or"
    // before the last. In a manual page .BR sets its arguments in bold and roman by turns, so the
    // separators are quoted arguments of their own, and a name with a space is quoted to remain a
    // single argument.
    const Case cases[] = {
        {0, KeyForm::Markdown, "Arrow keys"},
        {0, KeyForm::Man, ".B Arrow keys"},
        {0, KeyForm::Html, "<kbd>&larr;&uarr;&rarr;&darr;</kbd>"},
        {1, KeyForm::Markdown, "Z, B or Space"},
        {1, KeyForm::Man, ".BR Z \", \" B \", \" Space"},
        {2, KeyForm::Man, ".BR Return \", \" \"keypad Enter\""},
        {2, KeyForm::Html, "<kbd>Return</kbd> or <kbd>keypad Enter</kbd>"},
        {3, KeyForm::Markdown, "Escape, Backspace or Right Shift"},
        {3, KeyForm::Html, "<kbd>Escape</kbd>, <kbd>Backspace</kbd> or <kbd>Right Shift</kbd>"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(KeyList(groups[c.group], c.form), c.list);

    // Other keys for a direction follow the arrow keys; without all four arrows each key is named.
    const std::vector<KeyBinding> wasd = WithKey({SDLK_w, ButtonUp, "W"});
    EXPECT_EQ(KeyList(GroupKeys(Table(wasd))[0], KeyForm::Markdown), "Arrow keys or W");
    const std::vector<KeyBinding> noLeft = {{SDLK_UP, ButtonUp, "Up arrow"}, {SDLK_DOWN, ButtonDown, "Down arrow"}};
    EXPECT_EQ(KeyList(GroupKeys(Table(noLeft))[0], KeyForm::Markdown), "Up arrow or Down arrow");
    // A key name that is itself markup must be escaped, or a browser would take it for the start
    // of a tag.
    const std::vector<KeyBinding> odd = {{SDLK_LESS, ButtonSelect, "<"}};
    EXPECT_EQ(KeyList(GroupKeys(Table(odd))[0], KeyForm::Html), "<kbd>&lt;</kbd>");
}

TEST(KeyMap, TheManualPageAndTheLegendNameEveryKeyOfTheKeyMap)
{
    // The real templates, filled as the package and the site are built.
    struct Case {
        const char* path;
        KeyForm form;
    };
    const std::vector<KeyGroup> groups = GroupKeys(KeyMap());
    for (const Case& c : {Case{"packaging/deb/tangleway.6.in", KeyForm::Man}, Case{"platform/web/index.html", KeyForm::Html}}) {
        SCOPED_TRACE(c.path);
        std::string filled, error;
        // Fatal, since the searches below mean something only in a template that was filled
        // completely.
        ASSERT_TRUE(FillTemplate(ReadSource(c.path), c.form, groups, &filled, &error)) << error;
        // Each form has its own marker, a roff comment or an HTML comment. One left in would be
        // invisible to the reader, who would just find the keys missing.
        EXPECT_EQ(filled.find(c.form == KeyForm::Man ? ".\\\" keys:" : "<!-- keys:"), std::string::npos) << "a marker left in";
        for (const KeyGroup& group : groups)
            EXPECT_NE(filled.find(KeyList(group, c.form)), std::string::npos) << group.id;
        for (const KeyBinding& binding : KeyMap()) {
            // The arrows are left out because the lists fold them into one entry, so their own
            // names need not appear; the search for whole lists above covers them.
            const bool arrow = binding.key == SDLK_UP || binding.key == SDLK_LEFT || binding.key == SDLK_DOWN ||
                               binding.key == SDLK_RIGHT;
            if (!arrow) {
                EXPECT_NE(filled.find(binding.name), std::string::npos) << binding.name;
            }
        }
    }
}

TEST(KeyMap, ATemplateMustPlaceEveryControlsKeys)
{
    const std::vector<KeyGroup> groups = GroupKeys(KeyMap());
    std::string filled, error;

    // Filled in place: a manual page's marker is its whole line, an HTML one just the comment.
    ASSERT_TRUE(FillTemplate(".TP\n.\\\" keys:move\nMove.\n.\\\" keys:B\n.\\\" keys:START\n.\\\" keys:SELECT\nEnd.\n",
                             KeyForm::Man, groups, &filled, &error))
        << error;
    // Lines without a marker pass through unchanged, and each marker line gives way to one line of
    // keys with its newline kept.
    EXPECT_EQ(filled, ".TP\n.B Arrow keys\nMove.\n.BR Z \", \" B \", \" Space\n.BR Return \", \" \"keypad Enter\"\n"
                      ".BR Escape \", \" Backspace \", \" \"Right Shift\"\nEnd.\n");
    ASSERT_TRUE(FillTemplate("<li><!-- keys:START --> is START</li><!-- keys:move --><!-- keys:B --><!-- keys:SELECT -->",
                             KeyForm::Html, groups, &filled, &error))
        << error;
    // Searching backwards from position 0 can match only at the start. As filled still held the
    // manual page before this call, the match also shows that the old text is replaced, not added
    // to.
    EXPECT_EQ(filled.rfind("<li><kbd>Return</kbd> or <kbd>keypad Enter</kbd> is START</li><kbd>", 0), 0u) << filled;

    // A control whose keys have no place (SELECT), or a place for a control no key stands for.
    EXPECT_FALSE(FillTemplate("<!-- keys:move --><!-- keys:B --><!-- keys:START -->", KeyForm::Html, groups, &filled,
                              &error));
    // The error must name the control that was left out, so that whoever edits the template knows
    // which marker to add.
    EXPECT_NE(error.find("keys:SELECT"), std::string::npos) << error;
    EXPECT_FALSE(FillTemplate("<!-- keys:move --><!-- keys:B --><!-- keys:START --><!-- keys:SELECT --><!-- keys:A -->",
                              KeyForm::Html, groups, &filled, &error));
    // The space after the A ends the name, so a longer one that merely begins with A would not
    // match.
    EXPECT_NE(error.find("keys:A "), std::string::npos) << error;
    // A new button in the key map needs its place in every template.
    const std::vector<KeyBinding> keys = WithKey({SDLK_x, 12, "X"});
    // Button 12 has no name among the controls, so its group goes by its number. The real page has
    // no marker for that, and filling it must fail rather than drop the key silently.
    EXPECT_FALSE(FillTemplate(ReadSource("platform/web/index.html"), KeyForm::Html, GroupKeys(Table(keys)), &filled, &error));
    EXPECT_NE(error.find("keys:button 12"), std::string::npos) << error;
}
