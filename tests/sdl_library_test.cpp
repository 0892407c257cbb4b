// Which SDL 1.2 a test run has: the one its CTest variant (TANGLEWAY_SDL) says, and no other.
#include "platform/desktop/Gamepad.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace {

// The paths of the SDL 1.2 libraries mapped into this process.
std::string LoadedSdl12()
{
    // The kernel lists this process's own mappings here, one to a line, so the answer is what was
    // really loaded, not what the build asked for.
    std::ifstream maps("/proc/self/maps");
    std::string line;
    std::string found;
    while (std::getline(maps, line)) {
        const std::size_t path = line.find('/');
        // A library is mapped in several pieces, each with its own line ending in the same path,
        // so a path already in found is skipped.
        if (path != std::string::npos && line.find("libSDL-1.2.so") != std::string::npos &&
            found.find(line.substr(path)) == std::string::npos)
            found += line.substr(path) + "\n";
    }
    return found;
}

} // namespace

TEST(SdlLibrary, TheRunHasTheSdlItsVariantNames)
{
    const char* variant = std::getenv("TANGLEWAY_SDL");
    ASSERT_NE(variant, nullptr) << "TANGLEWAY_SDL is not set: run this through CTest";
    const std::string loaded = LoadedSdl12();
    const SDL_version* version = SDL_Linked_Version();
    const std::string number = std::to_string(version->major) + "." + std::to_string(version->minor) + "." +
                               std::to_string(version->patch);

    if (std::string(variant) == "compat") {
        EXPECT_NE(loaded.find("/sdl12-compat/libSDL-1.2.so"), std::string::npos) << loaded;
        // sdl12-compat numbers its patch level from 50 upward and the classic library stays below,
        // so the running code is checked as well as the file's path.
        EXPECT_GE(version->patch, 50) << number;
        EXPECT_TRUE(PadsHaveControllerLayout());
    } else {
        // Stops on an unknown variant name, which would otherwise be judged as classic.
        ASSERT_EQ(std::string(variant), "classic");
        EXPECT_EQ(loaded.find("sdl12-compat"), std::string::npos) << loaded;
        EXPECT_NE(loaded.find("libSDL-1.2.so"), std::string::npos) << loaded;
        EXPECT_LT(version->patch, 50) << number;
        EXPECT_FALSE(PadsHaveControllerLayout());
    }
}
