// Program entry: the command line is not read.
#include "engine/MainLoop.h"

int main(int, char**)
{
    return RunTangleway();
}
