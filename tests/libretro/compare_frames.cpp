// Checks a frame of the libretro core against the desktop's frame of the same screen and second:
// the same pixels everywhere but in and around texts, and each word of text within a pixel of
// where the desktop puts it (the core rasterises the font with stb_truetype, the desktop with
// FreeType, so the glyphs' edges may differ).
// Usage: compare_frames menu|level0..level6 CORE.ppm DESKTOP.ppm   (exit 0 when they agree)
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct Image {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;
    const unsigned char* At(int x, int y) const { return &rgb[(static_cast<std::size_t>(y) * width + x) * 3]; }
    bool Lit(int x, int y) const
    {
        const unsigned char* p = At(x, y);
        return p[0] || p[1] || p[2];
    }
};

bool ReadPpm(const char* path, Image& image)
{
    std::FILE* file = std::fopen(path, "rb");
    if (file == nullptr)
        return false;
    int max = 0;
    const bool header = std::fscanf(file, "P6 %d %d %d", &image.width, &image.height, &max) == 3 && max == 255 &&
                        std::fgetc(file) != EOF && image.width == 320 && image.height == 240;
    if (header) {
        image.rgb.resize(static_cast<std::size_t>(image.width) * image.height * 3);
        if (std::fread(image.rgb.data(), 1, image.rgb.size(), file) != image.rgb.size())
            image.rgb.clear();
    }
    std::fclose(file);
    return header && !image.rgb.empty();
}

struct Box {
    int x0, x1, y0, y1;
};

// Where each level's board lies on the play screen: its squares (side, rows and columns of rooms)
// and a one-pixel gap after each square, centred, at most 300 x 220.
Box Board(int level)
{
    struct Size {
        int cellSize, rows, cols;
    };
    const Size sizes[7] = {{6, 5, 5}, {4, 15, 15}, {4, 20, 20}, {4, 20, 23}, {4, 20, 26}, {2, 30, 30}, {2, 35, 48}};
    const Size& size = sizes[level];
    const int width = std::min((2 * size.cols + 1) * (size.cellSize + 1), 300);
    const int height = std::min((2 * size.rows + 1) * (size.cellSize + 1), 220);
    const int x = (320 - width) / 2, y = (240 - height) / 2;
    return Box{x, x + width - 1, y, y + height - 1};
}

// The words of text between rows top and bottom: runs of lit columns less than 3 apart, each with
// the rows its pixels reach.
std::vector<Box> TextBoxes(const Image& image, int top, int bottom)
{
    std::vector<Box> boxes;
    const auto columnLit = [&](int x) {
        for (int y = top; y <= bottom; ++y)
            if (image.Lit(x, y))
                return true;
        return false;
    };
    int x = 0;
    while (x < image.width) {
        if (!columnLit(x)) {
            ++x;
            continue;
        }
        const int x0 = x;
        int last = x;
        while (x < image.width && x - last < 3) {
            if (columnLit(x))
                last = x;
            ++x;
        }
        Box box{x0, last, bottom, top};
        for (int y = top; y <= bottom; ++y)
            for (int c = x0; c <= last; ++c)
                if (image.Lit(c, y)) {
                    box.y0 = std::min(box.y0, y);
                    box.y1 = std::max(box.y1, y);
                }
        boxes.push_back(box);
    }
    return boxes;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string kind = argc == 4 ? argv[1] : "";
    const bool menu = kind == "menu";
    const int level = kind.size() == 6 && kind.rfind("level", 0) == 0 ? kind[5] - '0' : -1;
    if (!menu && (level < 0 || level > 6)) {
        std::fprintf(stderr, "usage: %s menu|level0..level6 CORE.ppm DESKTOP.ppm\n", argv[0]);
        return 2;
    }
    Image core, desktop;
    if (!ReadPpm(argv[2], core) || !ReadPpm(argv[3], desktop)) {
        std::fprintf(stderr, "compare_frames: cannot read %s or %s as a 320x240 PPM\n", argv[2], argv[3]);
        return 2;
    }
    // Where the screens write text: the menu below its demo maze, the play screen's top and
    // bottom lines, less the rows the largest boards reach into (those are compared as board).
    std::vector<std::pair<int, int>> textRows;
    if (menu) {
        textRows = {{78, 239}};
    } else {
        const Box board = Board(level);
        textRows = {{0, std::min(15, board.y0 - 1)}, {std::max(222, board.y1 + 1), 239}};
    }

    std::vector<Box> coreBoxes, desktopBoxes;
    for (const auto& [top, bottom] : textRows) {
        for (const Box& b : TextBoxes(core, top, bottom))
            coreBoxes.push_back(b);
        for (const Box& b : TextBoxes(desktop, top, bottom))
            desktopBoxes.push_back(b);
    }
    int failures = 0;
    if (desktopBoxes.empty()) {
        std::fprintf(stderr, "compare_frames: the desktop's frame %s shows no text\n", argv[3]);
        ++failures;
    }
    if (coreBoxes.size() != desktopBoxes.size()) {
        std::fprintf(stderr, "compare_frames: %zu words of text in the core's frame, %zu in the desktop's\n",
                     coreBoxes.size(), desktopBoxes.size());
        ++failures;
    } else {
        for (std::size_t i = 0; i < coreBoxes.size(); ++i) {
            const Box& c = coreBoxes[i];
            const Box& d = desktopBoxes[i];
            if (std::abs(c.x0 - d.x0) > 1 || std::abs(c.x1 - d.x1) > 1 || std::abs(c.y0 - d.y0) > 1 ||
                std::abs(c.y1 - d.y1) > 1) {
                std::fprintf(stderr, "compare_frames: word %zu spans (%d-%d, %d-%d) in the core, (%d-%d, %d-%d) on the desktop\n",
                             i, c.x0, c.x1, c.y0, c.y1, d.x0, d.x1, d.y0, d.y1);
                ++failures;
            }
        }
    }
    // Every pixel away from the texts is the desktop's: the mazes, their items, player and exit.
    const auto nearText = [&](int x, int y) {
        for (const Box& b : desktopBoxes)
            if (x >= b.x0 - 2 && x <= b.x1 + 2 && y >= b.y0 - 2 && y <= b.y1 + 2)
                return true;
        return false;
    };
    int differing = 0;
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 320; ++x) {
            const unsigned char* c = core.At(x, y);
            const unsigned char* d = desktop.At(x, y);
            if ((c[0] != d[0] || c[1] != d[1] || c[2] != d[2]) && !nearText(x, y)) {
                if (differing++ == 0)
                    std::fprintf(stderr, "compare_frames: (%d, %d) is %d,%d,%d in the core, %d,%d,%d on the desktop\n", x,
                                 y, c[0], c[1], c[2], d[0], d[1], d[2]);
            }
        }
    if (differing > 0) {
        std::fprintf(stderr, "compare_frames: %d pixels away from the texts differ\n", differing);
        ++failures;
    }
    return failures == 0 ? 0 : 1;
}
