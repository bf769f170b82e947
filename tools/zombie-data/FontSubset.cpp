/*
 * Opens font files with HarfBuzz to count faces, read a family name, list the mapped characters,
 * or cut a face down to a given set of characters. Each method opens the file anew from the path
 * and index in FontFace, so no HarfBuzz object outlives a call. OpenFace is the common gate that
 * refuses unusable files and indices, and Mapped supplies the character list for both a source
 * face and a cut one.
 */
#include "tools/zombie-data/FontSubset.h"

#include <hb-ot.h>
#include <hb-subset.h>
#include <hb.h>

#include <memory>
#include <stdexcept>

namespace {

// These deleters give each HarfBuzz object one owner, which drops its reference when an exception
// leaves the function.
struct BlobDeleter {
    void operator()(hb_blob_t* b) const { hb_blob_destroy(b); }
};
struct FaceDeleter {
    void operator()(hb_face_t* f) const { hb_face_destroy(f); }
};
struct SetDeleter {
    void operator()(hb_set_t* s) const { hb_set_destroy(s); }
};
struct InputDeleter {
    void operator()(hb_subset_input_t* i) const { hb_subset_input_destroy(i); }
};
using Blob = std::unique_ptr<hb_blob_t, BlobDeleter>;
using Face = std::unique_ptr<hb_face_t, FaceDeleter>;

Blob ReadFile(const std::filesystem::path& file) {
    hb_blob_t* blob = hb_blob_create_from_file_or_fail(file.c_str());
    if (!blob) throw std::runtime_error(file.string() + ": cannot be read as a font file");
    return Blob(blob);
}

Face OpenFace(const FontFace& f) {
    Blob blob = ReadFile(f.file);
    unsigned count = hb_face_count(blob.get());
    if (count == 0) throw std::runtime_error(f.file.string() + ": not a font file");
    // The index is checked here because HarfBuzz does not report a bad one as an error; it would
    // hand back an empty face.
    if (f.face < 0 || static_cast<unsigned>(f.face) >= count)
        throw std::runtime_error(f.file.string() + " has " + std::to_string(count) +
                                 " faces; there is no face " + std::to_string(f.face));
    // The face takes its own reference to the blob, so the local one may go at the end of this
    // function.
    return Face(hb_face_create(blob.get(), static_cast<unsigned>(f.face)));
}

std::set<char32_t> Mapped(hb_face_t* face) {
    std::unique_ptr<hb_set_t, SetDeleter> unicodes(hb_set_create());
    hb_face_collect_unicodes(face, unicodes.get());
    std::set<char32_t> out;
    // Starting from the invalid value makes hb_set_next deliver the first element.
    hb_codepoint_t c = HB_SET_VALUE_INVALID;
    while (hb_set_next(unicodes.get(), &c)) out.insert(static_cast<char32_t>(c));
    return out;
}

}  // namespace

unsigned FontFace::FaceCount() const {
    return hb_face_count(ReadFile(file).get());
}

std::string FontFace::FamilyName() const {
    Face f = OpenFace(*this);
    char name[256] = {0};
    unsigned length = sizeof name;
    // A longer name is cut to fit the buffer, and a face without a family name gives an empty
    // string.
    hb_ot_name_get_utf8(f.get(), HB_OT_NAME_ID_FONT_FAMILY, HB_LANGUAGE_INVALID, &length, name);
    return name;
}

std::set<char32_t> FontFace::Characters() const {
    return Mapped(OpenFace(*this).get());
}

FontFace::Subset FontFace::Cut(const std::set<char32_t>& characters) const {
    Face face = OpenFace(*this);
    std::unique_ptr<hb_subset_input_t, InputDeleter> input(hb_subset_input_create_or_fail());
    if (!input) throw std::runtime_error("the font subsetter cannot start");
    // This set belongs to `input`, so it is filled in place and must not be destroyed separately.
    hb_set_t* unicodes = hb_subset_input_unicode_set(input.get());
    for (char32_t c : characters) hb_set_add(unicodes, c);
    // Layout features would pull in alternate glyphs the game never draws.
    hb_set_clear(hb_subset_input_set(input.get(), HB_SUBSET_SETS_LAYOUT_FEATURE_TAG));
    // Added to the tables HarfBuzz drops by default: layout and vertical-writing tables, and DSIG,
    // whose signature would not match a changed font.
    hb_set_t* drop = hb_subset_input_set(input.get(), HB_SUBSET_SETS_DROP_TABLE_TAG);
    for (const char* tag : {"GSUB", "GPOS", "GDEF", "BASE", "JSTF", "VORG", "vhea", "vmtx", "DSIG"})
        hb_set_add(drop, hb_tag_from_string(tag, 4));
    hb_subset_input_set_flags(input.get(), HB_SUBSET_FLAGS_NO_HINTING);

    Face cut(hb_subset_or_fail(face.get(), input.get()));
    if (!cut)
        throw std::runtime_error(file.string() + " face " + std::to_string(this->face) +
                                 ": subsetting failed");
    Blob blob(hb_face_reference_blob(cut.get()));
    unsigned length = 0;
    const char* data = hb_blob_get_data(blob.get(), &length);
    Subset out;
    // `data` points into the blob, so the bytes are copied before the blob is released.
    out.bytes.assign(reinterpret_cast<const uint8_t*>(data), reinterpret_cast<const uint8_t*>(data) + length);
    out.glyphs = hb_face_get_glyph_count(cut.get());
    // Read back from the finished font, not copied from the request, so characters the source face
    // lacks are absent and PackFont can report them.
    out.kept = Mapped(cut.get());
    return out;
}
