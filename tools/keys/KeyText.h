// The key map (platform/shared/Keyboard.cpp) as the documents and the web page's legend name it.
#pragma once

#include "platform/shared/Keyboard.h"

#include <string>
#include <vector>

// The keys of one control, as the documents group them: the four directions together, as
// "move", then each other button (B, START, SELECT), in the order the key map first names them.
struct KeyGroup {
    std::string id; // "move", "B", "START", "SELECT", or "button N" for a button without a name
    std::vector<KeyBinding> keys;
};
std::vector<KeyGroup> GroupKeys(KeyMapTable table);

// How a list of keys is written:
// - Markdown: "Z, B or Space", the four arrow keys together as "Arrow keys";
// - Man: a troff line, ".BR Z \", \" B \", \" Space", or ".B Arrow keys";
// - Html: "<kbd>Z</kbd>, <kbd>B</kbd> or <kbd>Space</kbd>", the arrow keys as one <kbd>←↑→↓</kbd>.
enum class KeyForm { Markdown, Man, Html };
std::string KeyList(const KeyGroup& group, KeyForm form);

// Writes a document from its template: each marker names a group and is replaced by that group's
// keys. In a manual page the marker is a comment line, `.\" keys:SELECT`; in HTML a comment,
// `<!-- keys:SELECT -->`. Returns false and says why in error when a marker names no group or a
// group has no marker (a key the document would leave out).
bool FillTemplate(const std::string& text, KeyForm form, const std::vector<KeyGroup>& groups, std::string* out,
                  std::string* error);

// Checks the Keyboard column of a Markdown document's "## Controls" table: its first rows must
// give each group's keys (KeyList, Markdown), in order. Returns what disagrees, one line each.
std::vector<std::string> CheckControlsTable(const std::string& markdown, const std::vector<KeyGroup>& groups);
