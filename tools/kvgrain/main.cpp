// Writes the filter bundle's film-grain texture: kvgrain <path of grain_noise.raw>.

#include <cstdio>
#include <string>

#include "engine/KVGrainNoiseTexture.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: kvgrain <output file>\n");
        return 2;
    }
    std::string error;
    if (!KVGrainNoiseTexture::Write(argv[1], &error)) {
        std::fprintf(stderr, "kvgrain: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
