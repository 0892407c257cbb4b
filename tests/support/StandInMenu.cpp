// A stand-in for the GP2X's menu program, /usr/gp2x/gp2xmenu, for the hand-over test: like the
// menu it takes over the process the game ran in. It says it started on standard output and
// writes where it runs to the file TANGLEWAY_MENU_REPORT names: its process id, its working
// folder and each of its arguments, one a line.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

int main(int argc, char** argv)
{
    std::printf("gp2xmenu started\n");
    const char* reportPath = std::getenv("TANGLEWAY_MENU_REPORT");
    if (reportPath == nullptr) {
        std::fprintf(stderr, "gp2xmenu stand-in: TANGLEWAY_MENU_REPORT is not set\n");
        return 2;
    }
    FILE* report = std::fopen(reportPath, "w");
    if (report == nullptr) {
        std::fprintf(stderr, "gp2xmenu stand-in: cannot write %s: %s\n", reportPath, std::strerror(errno));
        return 2;
    }
    char cwd[4096];
    std::fprintf(report, "pid %ld\ncwd %s\n", static_cast<long>(getpid()),
                 getcwd(cwd, sizeof cwd) != nullptr ? cwd : std::strerror(errno));
    for (int i = 0; i < argc; ++i)
        std::fprintf(report, "argv %s\n", argv[i]);
    return std::fclose(report) == 0 ? 0 : 2;
}
