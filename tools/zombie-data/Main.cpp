/*
 * Picks a subcommand by exact match on the first argument and passes that command's return value
 * on as the process exit code. A missing or unknown command prints the usage to standard error and
 * gives 2, while a request for help prints it to standard output and gives 0.
 */
#include <cstdio>
#include <string_view>

#include "tools/zombie-data/Commands.h"

namespace {

constexpr const char* kUsage =
    "usage: zombie-data COMMAND ARGS\n"
    "  to-json FILE                        print a binary object stream as JSON\n"
    "  dump FILE                           print its records with their offsets\n"
    "  config-from-json IN.json OUT.bin    write the configuration stream (GameConfig)\n"
    "  templates-from-text IN.txt OUT.dat  write a gesture template file (RecognizerData)\n"
    "  recognize ...                       gesture recognition (see: zombie-data recognize --help)\n"
    "  pack-bundle SOURCE.json OUT.bundle  write an asset bundle (fonts cut to a character set, materials)\n"
    "  list-bundle FILE.bundle             print a bundle's assets\n";

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    const std::string_view command = argv[1];
    // Each command gets the arguments moved along by one, so its argv[0] is its own name. For
    // "zombie-data dump a.bin" argc is 3 here, and RunDump sees argc 2 with the file in argv[1].
    if (command == "to-json") return RunToJson(argc - 1, argv + 1);
    if (command == "dump") return RunDump(argc - 1, argv + 1);
    if (command == "config-from-json") return RunConfigFromJson(argc - 1, argv + 1);
    if (command == "templates-from-text") return RunTemplatesFromText(argc - 1, argv + 1);
    if (command == "recognize") return RunRecognize(argc - 1, argv + 1);
    if (command == "pack-bundle") return RunPackBundle(argc - 1, argv + 1);
    if (command == "list-bundle") return RunListBundle(argc - 1, argv + 1);
    if (command == "-h" || command == "--help" || command == "help") {
        std::fputs(kUsage, stdout);
        return 0;
    }
    std::fprintf(stderr, "zombie-data: unknown command \"%s\"\n%s", argv[1], kUsage);
    return 2;
}
