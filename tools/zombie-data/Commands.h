#pragma once

// One function per command; argv[0] is the command's name, the result is the process exit code
// (0 success, 1 failure, 2 bad usage).
int RunToJson(int argc, char** argv);
int RunConfigFromJson(int argc, char** argv);
int RunTemplatesFromText(int argc, char** argv);
int RunDump(int argc, char** argv);
int RunRecognize(int argc, char** argv);
int RunPackBundle(int argc, char** argv);
int RunListBundle(int argc, char** argv);
