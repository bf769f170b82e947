#pragma once
// One face of a font file (or of a collection, .ttc) cut down to some characters with HarfBuzz's subsetter:
// the result is a standalone OpenType file holding only their glyphs, without hinting, vertical metrics or
// layout tables (the game lays text out one character at a time). Failures throw std::runtime_error.
#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

struct FontFace {
    std::filesystem::path file;
    int face = 0;

    unsigned FaceCount() const;  // faces in the file (1 for a plain font file)
    std::string FamilyName() const;
    std::set<char32_t> Characters() const;  // those the face maps to a glyph

    struct Subset {
        std::vector<uint8_t> bytes;
        unsigned glyphs = 0;
        std::set<char32_t> kept;  // asked for and present in the face
    };
    Subset Cut(const std::set<char32_t>& characters) const;
};
