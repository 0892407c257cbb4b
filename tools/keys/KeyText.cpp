/*
 * Groups the key map's bindings by control and writes each group's keys as text for Markdown, a
 * manual page or HTML. GroupKeys makes the list that the other functions take; KeyList is the one
 * place where a group becomes text, so the filled templates and the table check share its wording.
 * FillTemplate and CheckControlsTable both report a group that their document leaves out. The
 * order of the groups matters to the table check, which pairs them with rows by position.
 */
#include "tools/keys/KeyText.h"

#include <algorithm>

namespace {

bool IsDirection(int button)
{
    return button == ButtonUp || button == ButtonLeft || button == ButtonDown || button == ButtonRight;
}

std::string ButtonName(int button)
{
    switch (button) {
    case ButtonB: return "B";
    case ButtonStart: return "START";
    case ButtonSelect: return "SELECT";
    default: return "button " + std::to_string(button);
    }
}

// Whether the group holds the four arrow keys, each for its own direction.
bool HasArrowKeys(const KeyGroup& group)
{
    // Only key and button are compared, so the names stay empty.
    const KeyBinding arrows[] = {
        {SDLK_UP, ButtonUp, ""}, {SDLK_LEFT, ButtonLeft, ""}, {SDLK_DOWN, ButtonDown, ""}, {SDLK_RIGHT, ButtonRight, ""}};
    return std::all_of(std::begin(arrows), std::end(arrows), [&group](const KeyBinding& arrow) {
        return std::any_of(group.keys.begin(), group.keys.end(), [&arrow](const KeyBinding& key) {
            return key.key == arrow.key && key.button == arrow.button;
        });
    });
}

bool IsArrowKey(SDLKey key)
{
    return key == SDLK_UP || key == SDLK_LEFT || key == SDLK_DOWN || key == SDLK_RIGHT;
}

// Covers text placed between tags, as KeyList does; quotes stay as they are, so it does not suit
// attribute values. Going character by character keeps the & of a new entity from being escaped
// again.
std::string EscapeHtml(const std::string& text)
{
    std::string escaped;
    for (const char c : text) {
        switch (c) {
        case '&': escaped += "&amp;"; break;
        case '<': escaped += "&lt;"; break;
        case '>': escaped += "&gt;"; break;
        default: escaped += c;
        }
    }
    return escaped;
}

// A name as one troff argument: quoted where it holds a space.
std::string ManArgument(const std::string& name)
{
    return name.find(' ') == std::string::npos ? name : "\"" + name + "\"";
}

// Returns the trimmed text between neighbouring bars: "| Move | Arrow keys |" gives "Move" and
// "Arrow keys". A last cell without its closing bar is not counted.
std::vector<std::string> SplitCells(const std::string& row)
{
    std::vector<std::string> cells;
    std::size_t start = row.find('|');
    while (start != std::string::npos) {
        const std::size_t end = row.find('|', start + 1);
        if (end == std::string::npos)
            break;
        std::string cell = row.substr(start + 1, end - start - 1);
        const std::size_t first = cell.find_first_not_of(' ');
        const std::size_t last = cell.find_last_not_of(' ');
        // A blank cell is kept as an empty string, so the cells after it keep their column
        // numbers.
        cells.push_back(first == std::string::npos ? "" : cell.substr(first, last - first + 1));
        start = end;
    }
    return cells;
}

// A final newline adds no empty line, but blank lines inside the text are kept: "a\n\nb\n" gives
// "a", "" and "b".
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

} // namespace

std::vector<KeyGroup> GroupKeys(KeyMapTable table)
{
    std::vector<KeyGroup> groups;
    for (const KeyBinding& binding : table) {
        const std::string id = IsDirection(binding.button) ? "move" : ButtonName(binding.button);
        auto group = std::find_if(groups.begin(), groups.end(), [&id](const KeyGroup& g) { return g.id == id; });
        if (group == groups.end()) {
            groups.push_back({id, {}});
            // push_back may move the vector's storage, so the iterator is taken afresh.
            group = groups.end() - 1;
        }
        group->keys.push_back(binding);
    }
    // The directions come first, as every document begins with moving.
    std::stable_partition(groups.begin(), groups.end(), [](const KeyGroup& g) { return g.id == "move"; });
    return groups;
}

std::string KeyList(const KeyGroup& group, KeyForm form)
{
    // The names in order; the four arrow keys, where all are there, as one name where the first is.
    std::vector<std::string> names;
    const bool arrows = HasArrowKeys(group);
    bool arrowsNamed = false;
    // With Up, W, Left, Down and Right bound in that order, the names become "Arrow keys" and "W".
    // If one arrow is missing or moves another way, each key goes by its own name.
    for (const KeyBinding& binding : group.keys) {
        if (arrows && IsArrowKey(binding.key)) {
            // For HTML an empty name holds the arrows' place until the loop below writes the arrow
            // signs.
            if (!arrowsNamed)
                names.push_back(form == KeyForm::Html ? "" : "Arrow keys");
            arrowsNamed = true;
            continue;
        }
        names.push_back(binding.name);
    }

    std::string list;
    switch (form) {
    case KeyForm::Man:
        // .B sets all its arguments bold, so a name with a space needs no quotes here. .BR
        // alternates bold and roman by argument, which is why the names below are quoted and the
        // commas between them come out roman.
        if (names.size() == 1)
            return ".B " + names[0];
        list = ".BR";
        for (std::size_t i = 0; i < names.size(); ++i)
            list += (i > 0 ? " \", \" " : " ") + ManArgument(names[i]);
        return list;
    case KeyForm::Markdown:
    case KeyForm::Html:
        for (std::size_t i = 0; i < names.size(); ++i) {
            // Only the last gap gets "or": two names read "Z or B", three "Z, B or Space".
            if (i > 0)
                list += i + 1 == names.size() ? " or " : ", ";
            if (form == KeyForm::Html)
                list += names[i].empty() ? "<kbd>&larr;&uarr;&rarr;&darr;</kbd>" : "<kbd>" + EscapeHtml(names[i]) + "</kbd>";
            else
                list += names[i];
        }
        return list;
    }
    return list;
}

bool FillTemplate(const std::string& text, KeyForm form, const std::vector<KeyGroup>& groups, std::string* out,
                  std::string* error)
{
    const std::string open = form == KeyForm::Man ? ".\\\" keys:" : "<!-- keys:";
    const std::string close = form == KeyForm::Man ? "\n" : " -->";
    // Marks the groups met in the text; one group may have several markers.
    std::vector<bool> named(groups.size(), false);
    out->clear();
    // Everything before this position has been copied or replaced.
    std::size_t at = 0;
    for (std::size_t marker = text.find(open); marker != std::string::npos; marker = text.find(open, at)) {
        std::size_t end = text.find(close, marker);
        // A manual page's last line may lack its newline; the id then runs to the end of the text.
        if (end == std::string::npos)
            end = text.size();
        // The id must match exactly, spaces included. For "<!-- keys:SELECT -->" at position 0,
        // open is 10 characters long and end is 16, which leaves the 6 of "SELECT"; copying
        // resumes at 20.
        const std::string id = text.substr(marker + open.size(), end - marker - open.size());
        const auto group = std::find_if(groups.begin(), groups.end(), [&id](const KeyGroup& g) { return g.id == id; });
        // On this failure out already holds the part filled so far, so a caller should use it only
        // when the result is true.
        if (group == groups.end()) {
            *error = "the marker keys:" + id + " names no control of the key map";
            return false;
        }
        named[group - groups.begin()] = true;
        *out += text.substr(at, marker - at) + KeyList(*group, form);
        // A manual page's marker is its whole line, and the keys' line keeps the line's end.
        at = form == KeyForm::Man ? end : end + close.size();
    }
    *out += text.substr(at);
    // This has to wait for the whole text, as the markers may come in any order.
    for (std::size_t i = 0; i < groups.size(); ++i) {
        if (!named[i]) {
            *error = "no marker keys:" + groups[i].id + " for the keys " + KeyList(groups[i], KeyForm::Markdown);
            return false;
        }
    }
    return true;
}

// A missing heading, table or column ends the check with a single problem, since there is nothing
// to compare; after that each group adds its own.
std::vector<std::string> CheckControlsTable(const std::string& markdown, const std::vector<KeyGroup>& groups)
{
    const std::vector<std::string> lines = Lines(markdown);
    const auto heading = std::find(lines.begin(), lines.end(), "## Controls");
    if (heading == lines.end())
        return {"no \"## Controls\" section"};
    std::size_t row = std::find_if(heading, lines.end(), [](const std::string& line) { return line.rfind('|', 0) == 0; }) -
                      lines.begin();
    if (row == lines.size())
        return {"no table in the Controls section"};
    const std::vector<std::string> header = SplitCells(lines[row]);
    const auto column = std::find(header.begin(), header.end(), "Keyboard");
    if (column == header.end())
        return {"the Controls table has no Keyboard column"};
    // Found from the header, so the Keyboard column may stand anywhere in the table.
    const std::size_t keyboard = column - header.begin();

    std::vector<std::string> problems;
    // This may pass the end of the document, which an index can do safely where an iterator could
    // not; the loop tests it before reading.
    row += 2; // past the header and the |---| line
    for (const KeyGroup& group : groups) {
        const std::string expected = KeyList(group, KeyForm::Markdown);
        // row stays put here, so once the table has ended, every remaining group is reported as
        // missing.
        if (row >= lines.size() || lines[row].rfind('|', 0) != 0) {
            problems.push_back("the Controls table has no row for " + group.id + " (" + expected + ")");
            continue;
        }
        const std::vector<std::string> cells = SplitCells(lines[row]);
        // A row too short to reach the column counts as an empty cell and is reported as a
        // mismatch.
        const std::string found = keyboard < cells.size() ? cells[keyboard] : "";
        if (found != expected) {
            problems.push_back("the Keyboard cell for " + group.id + " (row \"" + (cells.empty() ? "" : cells[0]) + "\") says \"" + found +
                               "\"; the key map has \"" + expected + "\"");
        }
        // Moves on after a mismatch too, so one wrong cell does not shift the groups that follow.
        ++row;
    }
    return problems;
}
