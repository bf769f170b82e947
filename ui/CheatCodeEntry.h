#pragma once
// The hidden debug-code entry of the settings view: letters tapped in Morse code on two buttons ('0' a dot,
// '1' a dash). A letter is read CHEAT_LETTER_TIME after its first symbol, so all its symbols must come within
// that time; a partial word is dropped after CHEAT_RESET_TIME without a new letter. Any wrong letter or an
// unknown symbol run silently drops the word.
#include <map>
#include <string>

class CheatCodeEntry {
public:
    static constexpr float CHEAT_LETTER_TIME = 1.0f;
    static constexpr float CHEAT_RESET_TIME = 5.0f;
    static constexpr size_t MAX_SIGNAL = 6;  // this many symbols in one letter drop everything

    float cheatSignalTimer = 0;
    std::string currentCheatSignal;
    std::string currentCheatWord;

    // International Morse code of "a".."z" and "0".."9", written with '0' and '1'.
    static const std::map<std::string, char>& MorseCodeMap();

    void Clear();
    void AddCheatSignal(char ch);
    // Advances the clocks by `deltaTime`; true in the frame the whole of `debugCode` has been entered.
    bool Tick(float deltaTime, const std::string& debugCode);

private:
    bool ReadLetter(const std::string& debugCode);
};
