/*
 * Carves passages depth first from room (1, 1), scatters items over the carved squares, then puts
 * the exit on the highest-scoring dead end. The generator is seeded afresh before each draw, so
 * list sizes and order decide the maze. Those lists hold row + col * gridCols, unlike the
 * row-major cells.
 */
#include "support/MazeModel.h"

ModelMaze GenerateModel(int rows, int cols, int items, std::uint32_t second, void (*seed)(unsigned int), int (*random)())
{
    ModelMaze m{2 * rows + 1, 2 * cols + 1, {}};
    m.cells.assign(m.gridRows * m.gridCols, CellWall);
    const int dRow[] = {-1, 0, 1, 0};
    const int dCol[] = {0, 1, 0, -1};

    std::vector<int> stack{1 + m.gridCols};
    std::vector<int> carved;
    int row = 1, col = 1;
    m.At(1, 1) = CellFloor;
    while (!stack.empty()) {
        std::vector<int> open;
        for (int d = 0; d < 4; ++d)
            if (m.Inside(row + 2 * dRow[d], col + 2 * dCol[d]) && m.At(row + 2 * dRow[d], col + 2 * dCol[d]) == CellWall)
                open.push_back(d);
        if (open.empty()) {
            // The top is the room just carved, so the first pop returns that same room and a later
            // one steps back.
            row = stack.back() % m.gridCols;
            col = stack.back() / m.gridCols;
            stack.pop_back();
            continue;
        }
        seed(std::uint32_t(open.size()) * std::uint32_t(stack.size()) * second);
        const int d = open[random() % int(open.size())];
        m.At(row + 2 * dRow[d], col + 2 * dCol[d]) = CellFloor;
        // Room goes in before passage; item draws index this list, so its order matters.
        carved.push_back(row + 2 * dRow[d] + (col + 2 * dCol[d]) * m.gridCols);
        m.At(row + dRow[d], col + dCol[d]) = CellFloor;
        carved.push_back(row + dRow[d] + (col + dCol[d]) * m.gridCols);
        row += 2 * dRow[d];
        col += 2 * dCol[d];
        stack.push_back(row + col * m.gridCols);
    }

    std::vector<int> deadEnds;
    for (int r = 0; r < m.gridRows; ++r)
        for (int c = 0; c < m.gridCols; ++c) {
            int walls = 0;
            for (int rr = r - 1; rr <= r + 1; ++rr)
                for (int cc = c - 1; cc <= c + 1; ++cc)
                    walls += m.Inside(rr, cc) && m.At(rr, cc) == CellWall;
            // A dead end and its one opening leave seven walls of nine squares.
            if (walls == 7)
                deadEnds.push_back(r + c * m.gridCols);
        }

    for (int placed = 0; placed < items;) {
        // Each draw shrinks the list, changing the next seed; items must not outnumber carved
        // squares.
        seed(std::uint32_t(carved.size()) * second);
        const std::size_t k = std::size_t(random()) % carved.size();
        int& square = m.At(carved[k] % m.gridCols, carved[k] / m.gridCols);
        if (square == CellFloor) {
            square = CellItem;
            ++placed;
        }
        carved.erase(carved.begin() + k);
    }

    int best = 0;
    for (const int index : deadEnds) {
        const int r = index % m.gridCols;
        // Row 9, column 9 with gridCols 11 is index 108 and scores 108 * 9 / 11 = 88; ties keep
        // the earlier square.
        if (index * r / m.gridCols > best) {
            best = index * r / m.gridCols;
            m.exitRow = r;
            m.exitCol = index / m.gridCols;
        }
    }
    // Read before the exit overwrites the square.
    m.exitOnItem = m.At(m.exitRow, m.exitCol) == CellItem;
    m.At(m.exitRow, m.exitCol) = CellExit;
    m.At(1, 1) = CellPlayer;
    return m;
}
