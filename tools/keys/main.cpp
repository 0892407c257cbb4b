// tangleway_keys: the game's key map (platform/shared/Keyboard.cpp) written into the documents
// built from it.
//   tangleway_keys man TEMPLATE OUT      the manual page, its `.\" keys:ID` lines filled in
//   tangleway_keys legend TEMPLATE OUT   the web page, its `<!-- keys:ID -->` comments filled in
//   tangleway_keys markdown              each control's keys as the Controls tables give them
#include "tools/keys/KeyText.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

namespace {

int Usage()
{
    std::fprintf(stderr, "usage: tangleway_keys man|legend TEMPLATE OUT\n       tangleway_keys markdown\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    const std::vector<KeyGroup> groups = GroupKeys(KeyMap());
    if (argc == 2 && std::strcmp(argv[1], "markdown") == 0) {
        for (const KeyGroup& group : groups)
            std::printf("%s: %s\n", group.id.c_str(), KeyList(group, KeyForm::Markdown).c_str());
        return 0;
    }
    if (argc != 4 || (std::strcmp(argv[1], "man") != 0 && std::strcmp(argv[1], "legend") != 0))
        return Usage();

    const KeyForm form = std::strcmp(argv[1], "man") == 0 ? KeyForm::Man : KeyForm::Html;
    std::ifstream in(argv[2], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "tangleway_keys: cannot read %s: %s\n", argv[2], std::strerror(errno));
        return 1;
    }
    std::stringstream text;
    text << in.rdbuf();
    std::string filled, error;
    if (!FillTemplate(text.str(), form, groups, &filled, &error)) {
        std::fprintf(stderr, "tangleway_keys: %s: %s\n", argv[2], error.c_str());
        return 1;
    }
    std::ofstream out(argv[3], std::ios::binary);
    out << filled;
    out.close();
    if (!out) {
        std::fprintf(stderr, "tangleway_keys: cannot write %s: %s\n", argv[3], std::strerror(errno));
        return 1;
    }
    return 0;
}
