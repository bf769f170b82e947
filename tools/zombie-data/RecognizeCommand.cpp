// zombie-data recognize TEMPLATES.dat: reads the games' strokes from standard input and prints what they
// read.
#include <exception>
#include <iostream>
#include <string>
#include <string_view>

#include "engine/nrbf/Binding.h"
#include "gestures/DollarRecognizer.h"
#include "gestures/GestureReader.h"
#include "gestures/RecognizerData.h"
#include "tools/zombie-data/Commands.h"
#include "tools/zombie-data/DataFiles.h"

// Output lines stay paired with input lines (a malformed line prints an empty one), so the output can be
// pasted next to a list of the expected names.
namespace {

constexpr const char* kUsage =
    "usage: zombie-data recognize TEMPLATES.dat < strokes.txt\n"
    "  Reads one stroke per line, \"x,y;x,y;...\" in window pixels (y down, as pointer events give them),\n"
    "  and prints the name the drawing games would read for it: the best template's name in upper case,\n"
    "  or an empty line for a stroke of 10 points or fewer. Malformed lines print an empty line too, are\n"
    "  reported on standard error and make the exit code 1.\n";

}  // namespace

// Exit codes: 0 when all lines parsed, 1 for an unusable template file or any malformed line, 2
// for wrong usage.
int RunRecognize(int argc, char** argv) {
    // Tested before the file is opened, since a help flag also makes argc 2 and would otherwise be
    // taken for a path.
    if (argc == 2 && (std::string_view(argv[1]) == "--help" || std::string_view(argv[1]) == "-h")) {
        std::cout << kUsage;
        return 0;
    }
    if (argc != 2) {
        std::cerr << kUsage;
        return 2;
    }
    const std::string path = argv[1];
    RecognizerData data;
    try {
        // Reading and decoding share one handler, so a failure in either stops the run before any
        // stroke is consumed; what() carries the actual cause.
        data = engine::nrbf::Deserialize<RecognizerData>(DataFiles::ReadBytes(path));
    } catch (const std::exception& e) {
        std::cerr << "zombie-data: recognize: " << path << " is not a template file: " << e.what() << "\n";
        return 1;
    }

    DollarRecognizer recognizer;
    recognizer.InitData(data.Content);
    // An empty library is reported but does not stop the run: the strokes are still read, so the
    // output keeps one line per input line.
    if (recognizer.Library().empty()) {
        std::cerr << "zombie-data: recognize: " << path << " holds no templates\n";
    }

    std::string line;
    size_t lineNumber = 0;
    size_t malformed = 0;
    while (std::getline(std::cin, line)) {
        ++lineNumber;
        // Fresh for each line, because a non-empty error is the sign of a malformed line and an
        // old one would condemn the lines after it.
        std::string error;
        const auto pixels = GestureReader::ParseWindowStroke(line, &error);
        if (!error.empty()) {
            std::cerr << "zombie-data: recognize: line " << lineNumber << ": " << error << "\n";
            ++malformed;
        }
        // Also runs after a parse error, which keeps output line N beside input line N.
        std::cout << GestureReader::Read(recognizer, GestureReader::WindowToTouchZone(pixels)) << '\n';
    }
    // Results go out before the summary, so the two do not mix when both streams share a terminal.
    std::cout.flush();
    if (malformed > 0) {
        std::cerr << "zombie-data: recognize: " << malformed << " of " << lineNumber
                  << " lines were not strokes\n";
        return 1;
    }
    return 0;
}
