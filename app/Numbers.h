#pragma once
// Numbers typed in options and scripts. The whole word must be plain decimal (what std::from_chars reads:
// no sign "+", no hex, no blanks), finite, and representable in the target type, so "nan", "inf", "1e400"
// and, for a float, "1e40" or "1e-50" are refused here and no later conversion can throw.
#include <cstdint>
#include <string_view>

enum class NumberParse { Ok, NotANumber, OutOfRange };

NumberParse ParseNumber(std::string_view word, double& out);
NumberParse ParseNumber(std::string_view word, float& out);
NumberParse ParseNumber(std::string_view word, long& out);
NumberParse ParseNumber(std::string_view word, uint64_t& out);
