// Reads a maze off a screenshot of the play screen and prints the arrow keys that walk the
// player to every item (mode "items") or to the open exit (mode "exit"), one square per key.
// With --squares first, each key is followed by "@X,Y": the middle of the square it leads to, in
// the screenshot's pixels. Mode "corridor" prints the first key of the way to the items and,
// after "@", the last square that key leads to when held (where a wall stops the player).
// Usage: maze_route [--squares] SHOT.png BOARD_X BOARD_Y CELL_SIZE GRID_COLS GRID_ROWS items|exit|corridor
#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <queue>
#include <string>
#include <vector>

namespace {

// Samples the middle pixel of each square on the board, sorts it by colour into a grid and
// searches that grid breadth first for the keys to print. main fills the grid and finds the
// player, then calls WalkTo once per goal. WalkTo moves row and col to the square it reached, so
// the next search starts there. The exit code is 2 for bad arguments or a picture that cannot be
// read, and 1 when there is no player or no way.
enum Square { Floor, Wall, Player, Item, Exit, Unknown };

Square Classify(Uint8 r, Uint8 g, Uint8 b)
{
    // Colours must match exactly. A smoothed or lossy picture gives Unknown, which main reports as
    // an error.
    if (r == 255 && g == 255 && b == 255) return Wall;
    if (r == 0 && g == 0 && b == 0) return Floor;
    if (r == 255 && g == 0 && b == 0) return Player;
    if (r == 255 && g == 215 && b == 0) return Item;
    if (r == 0 && g == 255 && b == 0) return Exit;
    return Unknown;
}

Uint32 PixelAt(SDL_Surface* surface, int x, int y)
{
    // pitch is the length of a row in bytes and may include padding, so it cannot be replaced by
    // width times pixel size.
    const Uint8* p = static_cast<const Uint8*>(surface->pixels) + y * surface->pitch + x * surface->format->BytesPerPixel;
    switch (surface->format->BytesPerPixel) {
    case 4: return *reinterpret_cast<const Uint32*>(p);
    case 3: return SDL_BYTEORDER == SDL_LIL_ENDIAN ? p[0] | p[1] << 8 | p[2] << 16 : p[0] << 16 | p[1] << 8 | p[2];
    case 2: return *reinterpret_cast<const Uint16*>(p);
    default: return *p;
    }
}

struct Step {
    int dRow, dCol;
    const char* key;
};
const Step steps[] = {{-1, 0, "Up"}, {0, 1, "Right"}, {1, 0, "Down"}, {0, -1, "Left"}};

// Shortest walk from (row, col) to the nearest square of the wanted kind; empty if none.
std::vector<int> WalkTo(const std::vector<std::vector<Square>>& grid, int& row, int& col, Square wanted)
{
    const int rows = static_cast<int>(grid.size()), cols = static_cast<int>(grid[0].size());
    // -1 marks a square not yet visited; otherwise the entry is the square it was reached from.
    // Squares are numbered row * cols + col, so with 10 columns (2, 3) is 23.
    std::vector<int> from(rows * cols, -1);
    std::queue<int> todo;
    todo.push(row * cols + col);
    from[row * cols + col] = row * cols + col;
    while (!todo.empty()) {
        const int at = todo.front();
        todo.pop();
        if (grid[at / cols][at % cols] == wanted) {
            std::vector<int> keys;
            // The way is traced from the goal back to the start, so each key goes in at the front.
            for (int back = at; back != row * cols + col; back = from[back]) {
                const int prev = from[back];
                for (int s = 0; s < 4; ++s)
                    if (prev + steps[s].dRow * cols + steps[s].dCol == back)
                        keys.insert(keys.begin(), s);
            }
            row = at / cols;
            col = at % cols;
            return keys;
        }
        for (int s = 0; s < 4; ++s) {
            const int r = at / cols + steps[s].dRow, c = at % cols + steps[s].dCol;
            // Bounds are tested before the grid is indexed. Only walls block, so a walk may cross
            // an exit or item it was not looking for.
            if (r < 0 || c < 0 || r >= rows || c >= cols || grid[r][c] == Wall || from[r * cols + c] >= 0)
                continue;
            from[r * cols + c] = at;
            todo.push(r * cols + c);
        }
    }
    return {};
}

} // namespace

int main(int argc, char** argv)
{
    const bool squares = argc > 1 && std::strcmp(argv[1], "--squares") == 0;
    if (squares) {
        --argc;
        ++argv;
    }
    if (argc != 8) {
        std::fprintf(stderr, "usage: maze_route [--squares] SHOT.png BOARD_X BOARD_Y CELL_SIZE GRID_COLS GRID_ROWS items|exit|corridor\n");
        return 2;
    }
    SDL_Surface* shot = IMG_Load(argv[1]);
    if (shot == nullptr) {
        std::fprintf(stderr, "maze_route: cannot load %s: %s\n", argv[1], IMG_GetError());
        return 2;
    }
    const int x = std::atoi(argv[2]), y = std::atoi(argv[3]), cell = std::atoi(argv[4]);
    const int cols = std::atoi(argv[5]), rows = std::atoi(argv[6]);
    const bool toExit = std::strcmp(argv[7], "exit") == 0;
    const bool corridor = std::strcmp(argv[7], "corridor") == 0;
    // The middle of square (r, c) in the screenshot, as "@X,Y".
    const auto at = [&](int r, int c) {
        return "@" + std::to_string(x + c * (cell + 1) + cell / 2) + "," + std::to_string(y + r * (cell + 1) + cell / 2);
    };

    std::vector<std::vector<Square>> grid(rows, std::vector<Square>(cols));
    int row = -1, col = -1, items = 0;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            const int px = x + c * (cell + 1) + cell / 2, py = y + r * (cell + 1) + cell / 2;
            if (px >= shot->w || py >= shot->h) {
                std::fprintf(stderr, "maze_route: square (%d, %d) lies outside the screenshot\n", r, c);
                return 2;
            }
            Uint8 red, green, blue;
            SDL_GetRGB(PixelAt(shot, px, py), shot->format, &red, &green, &blue);
            grid[r][c] = Classify(red, green, blue);
            if (grid[r][c] == Unknown) {
                std::fprintf(stderr, "maze_route: square (%d, %d) has colour %d,%d,%d\n", r, c, red, green, blue);
                return 2;
            }
            if (grid[r][c] == Player) {
                row = r;
                col = c;
            }
            items += grid[r][c] == Item;
        }
    if (row < 0) {
        std::fprintf(stderr, "maze_route: no player on the board\n");
        return 1;
    }

    std::string keys;
    for (int goal = 0; goal < (toExit ? 1 : items); ++goal) {
        int r = row, c = col;
        const std::vector<int> walk = WalkTo(grid, row, col, toExit ? Exit : Item);
        if (walk.empty()) {
            std::fprintf(stderr, "maze_route: no way to the %s\n", toExit ? "exit" : "next item");
            return 1;
        }
        if (corridor) {
            const Step& step = steps[walk.front()];
            while (r + step.dRow >= 0 && r + step.dRow < rows && c + step.dCol >= 0 && c + step.dCol < cols &&
                   grid[r + step.dRow][c + step.dCol] != Wall) {
                r += step.dRow;
                c += step.dCol;
            }
            keys = std::string(step.key) + at(r, c) + " ";
            break;
        }
        grid[row][col] = Floor;
        for (const int s : walk) {
            r += steps[s].dRow;
            c += steps[s].dCol;
            keys += std::string(steps[s].key) + (squares ? at(r, c) : "") + " ";
        }
    }
    std::printf("%s\n", keys.c_str());
    SDL_FreeSurface(shot);
    return 0;
}
