// Replays a fuzz harness over files, without libFuzzer: each file (every regular file of a folder given, in name
// order) is handed to the harness's entry point once. A crash, a sanitizer report or an abort of the harness's own
// checks ends the program with a failure; otherwise it prints how many inputs it replayed.
//
//     replay [--prefix=N] PATH...    a prefix applies to the paths after it: the byte N goes before each input, for
//                                    harnesses whose first byte chooses how the rest is read
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

namespace {

std::vector<uint8_t> readFile(const std::filesystem::path &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace

int main(int argc, char **argv)
{
    int prefix = -1;
    size_t replayed = 0;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--prefix=", 9) == 0) {
            prefix = std::atoi(argv[i] + 9);
            continue;
        }
        const std::filesystem::path path(argv[i]);
        std::vector<std::filesystem::path> files;
        std::error_code error;
        if (std::filesystem::is_directory(path, error)) {
            for (const auto &entry : std::filesystem::directory_iterator(path, error))
                if (entry.is_regular_file())
                    files.push_back(entry.path());
            std::sort(files.begin(), files.end());
        } else if (std::filesystem::is_regular_file(path, error)) {
            files.push_back(path);
        } else {
            std::fprintf(stderr, "not found: %s\n", argv[i]);
            return 2;
        }
        for (const auto &file : files) {
            std::vector<uint8_t> bytes = readFile(file);
            if (prefix >= 0)
                bytes.insert(bytes.begin(), uint8_t(prefix));
            std::fprintf(stderr, "%s\n", file.c_str());
            LLVMFuzzerTestOneInput(bytes.empty() ? nullptr : bytes.data(), bytes.size());
            ++replayed;
        }
    }
    if (replayed == 0) {
        std::fprintf(stderr, "no input replayed\n");
        return 2;
    }
    std::printf("replayed %zu inputs\n", replayed);
    return 0;
}
