// Builds a maze by hand from a picture, one string per row:
// '#' wall, '.' floor, 'P' player, 'I' item, 'X' exit (closed), anything else its digit value.
#pragma once

#include "maze/Maze.h"

#include <initializer_list>
#include <string>

void LoadPicture(CMaze& maze, std::initializer_list<const char*> rows);

// The maze's grid drawn back as a picture, for readable failure messages.
std::string Picture(const CMaze& maze);

// How many squares of the grid hold a value.
int CountSquares(const CMaze& maze, int value);
