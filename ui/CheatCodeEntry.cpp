/*
 * Turns timed button symbols into letters and compares them with a code as they arrive.
 * AddCheatSignal collects symbols, and Tick, called with the frame time, closes a letter and hands
 * it to ReadLetter, which extends or drops the word. One timer serves both the open letter and the
 * pause between letters, so the two are never timed at once.
 */
#include "ui/CheatCodeEntry.h"

const std::map<std::string, char>& CheatCodeEntry::MorseCodeMap() {
    static const std::map<std::string, char> map = [] {
        // Dots and dashes as written on paper; the buttons give '0' for a dot and '1' for a dash.
        static const char* const codes[] = {
            ".-",    "-...",  "-.-.",  "-..",   ".",     "..-.",  "--.",   "....",  "..",
            ".---",  "-.-",   ".-..",  "--",    "-.",    "---",   ".--.",  "--.-",  ".-.",
            "...",   "-",     "..-",   "...-",  ".--",   "-..-",  "-.--",  "--..",  "-----",
            ".----", "..---", "...--", "....-", ".....", "-....", "--...", "---..", "----."};
        const char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
        std::map<std::string, char> m;
        // Both tables run in the same order, letters then digits, and must stay aligned. Index 2
        // pairs "-.-." with 'c', stored under the key "1010".
        for (size_t i = 0; i < 36; ++i) {
            std::string code = codes[i];
            for (char& c : code) c = c == '.' ? '0' : '1';
            m.emplace(std::move(code), letters[i]);
        }
        return m;
    }();
    return map;
}

void CheatCodeEntry::Clear() {
    currentCheatWord.clear();
    currentCheatSignal.clear();
    cheatSignalTimer = 0;
}

void CheatCodeEntry::AddCheatSignal(char ch) {
    currentCheatSignal.push_back(ch);
    // The first symbol restarts the shared timer, which may hold the pause since the last letter.
    // Later symbols leave it alone, so they do not extend the letter's time.
    if (currentCheatSignal.size() == 1) {
        cheatSignalTimer = 0;
    } else if (currentCheatSignal.size() >= MAX_SIGNAL) {
        Clear();
    }
}

bool CheatCodeEntry::Tick(float deltaTime, const std::string& debugCode) {
    if (!currentCheatSignal.empty()) {
        cheatSignalTimer += deltaTime;
        if (cheatSignalTimer < CHEAT_LETTER_TIME) return false;
        cheatSignalTimer = 0;
        // Must come before the clear below, since ReadLetter looks up the collected symbols.
        bool complete = ReadLetter(debugCode);
        currentCheatSignal.clear();
        return complete;
    }
    if (!currentCheatWord.empty()) {
        cheatSignalTimer += deltaTime;
        if (cheatSignalTimer >= CHEAT_RESET_TIME) {
            cheatSignalTimer = 0;
            currentCheatWord.clear();
        }
    }
    return false;
}

bool CheatCodeEntry::ReadLetter(const std::string& debugCode) {
    const auto& map = MorseCodeMap();
    auto found = map.find(currentCheatSignal);
    if (found == map.end()) {
        currentCheatWord.clear();
        return false;
    }
    currentCheatWord.push_back(found->second);
    size_t last = currentCheatWord.size() - 1;
    // The length test comes first and keeps debugCode[last] in range; it also rejects any letter
    // when the code is empty. Earlier letters were checked on arrival, so comparing the newest is
    // enough.
    if (currentCheatWord.size() > debugCode.size() || currentCheatWord[last] != debugCode[last]) {
        currentCheatWord.clear();
        return false;
    }
    if (currentCheatWord.size() < debugCode.size()) return false;
    currentCheatWord.clear();
    return true;
}
