/*
 * Gives each sound and each sound category a fixed number, and pairs every number with a text name
 * in the ZP_ENUM blocks. Adding a sound takes three edits that must agree: the enumerator,
 * SOUND_ID_COUNT and the ZP_ENUM entry.
 */
#pragma once
// Every sound of the game by name. A value is the index of its clip in the sound system's clip table, so the
// order is binding: the random variant groups below are contiguous runs of it.
#include <cstdint>

#include "engine/core/PlainData.h"

// Nothing in this header assigns a sound to a category. The prefixes in SoundIDs do not map one to
// one either: UI_ has no category of its own.
enum class SoundType : int32_t { MUSIC = 0, SFX = 1, AMBIENCE = 2 };

enum class SoundIDs : int32_t {
    // Not an index: code must rule it out before looking a clip up in the table.
    EMPTY = -1,
    SFX_SONIC_BRAND = 0,
    BGM = 1,
    SFX_IMPACT_HARD_1 = 2,
    SFX_IMPACT_HARD_2 = 3,
    SFX_IMPACT_HARD_3 = 4,
    // A variant is the first value of its run plus an offset: here 5 plus 0 to 3 reaches 5 to 8.
    // Inserting a value inside or before a run would shift every clip after it.
    SFX_COLLECT_ITEM_1 = 5,
    SFX_COLLECT_ITEM_2 = 6,
    SFX_COLLECT_ITEM_3 = 7,
    SFX_COLLECT_ITEM_4 = 8,
    SFX_LEVEL_COMPLETED = 9,
    SFX_CHEER = 10,
    SFX_THUMPS = 11,
    SFX_LEVEL_FAILED = 12,
    UI_ACCEPT = 13,
    UI_BACK = 14,
    UI_RESET = 15,
    SFX_WHOOP_SMALL_1 = 16,
    SFX_WHOOP_SMALL_2 = 17,
    SFX_WHOOP_SMALL_3 = 18,
    SFX_WHOOP_SMALL_4 = 19,
    SFX_IMPACT_SQUISHY_1 = 20,
    SFX_IMPACT_SQUISHY_2 = 21,
    SFX_IMPACT_SQUISHY_3 = 22,
    // Directly follows the squishy run of 20 to 22 without being part of it, so an offset of 3
    // from SFX_IMPACT_SQUISHY_1 would land here.
    SFX_IMPACT_SOFT = 23,
    SFX_GUNSHOT_1 = 24,
    SFX_GUNSHOT_2 = 25,
    SFX_HUMAN_PAIN_1 = 26,
    SFX_HUMAN_PAIN_2 = 27,
    SFX_HUMAN_PAIN_3 = 28,
    SFX_ZOMBIE_ATTACK = 29,
    SFX_ZOMBIE_BITE_1 = 30,
    SFX_ZOMBIE_BITE_2 = 31,
    SFX_ZOMBIE_BRAINS_1 = 32,
    SFX_ZOMBIE_BRAINS_2 = 33,
    SFX_PUKE_1 = 34,
    SFX_PUKE_2 = 35,
    SFX_NEUTRAL_1 = 36,
    SFX_NEUTRAL_2 = 37,
    SFX_NEUTRAL_3 = 38,
    SFX_HISS = 39,
    // A drawn stroke that did nothing: not read as a digit, or read as one nobody can use.
    SFX_STROKE_MISSED = 40,
};

// How many clips the table holds: one per value from 0 up.
inline constexpr int SOUND_ID_COUNT = 41;

// The quoted names are plain strings, so renaming an enumerator does not change them; both have to
// be edited.
ZP_ENUM(SoundType, "Audio.SoundType") {
    e.Value("MUSIC", SoundType::MUSIC);
    e.Value("SFX", SoundType::SFX);
    e.Value("AMBIENCE", SoundType::AMBIENCE);
}

ZP_ENUM(SoundIDs, "Audio.SoundIDs") {
    // EMPTY is listed although it has no clip, so this block has 42 entries, one more than
    // SOUND_ID_COUNT.
    e.Value("EMPTY", SoundIDs::EMPTY);
    e.Value("SFX_SONIC_BRAND", SoundIDs::SFX_SONIC_BRAND);
    e.Value("BGM", SoundIDs::BGM);
    e.Value("SFX_IMPACT_HARD_1", SoundIDs::SFX_IMPACT_HARD_1);
    e.Value("SFX_IMPACT_HARD_2", SoundIDs::SFX_IMPACT_HARD_2);
    e.Value("SFX_IMPACT_HARD_3", SoundIDs::SFX_IMPACT_HARD_3);
    e.Value("SFX_COLLECT_ITEM_1", SoundIDs::SFX_COLLECT_ITEM_1);
    e.Value("SFX_COLLECT_ITEM_2", SoundIDs::SFX_COLLECT_ITEM_2);
    e.Value("SFX_COLLECT_ITEM_3", SoundIDs::SFX_COLLECT_ITEM_3);
    e.Value("SFX_COLLECT_ITEM_4", SoundIDs::SFX_COLLECT_ITEM_4);
    e.Value("SFX_LEVEL_COMPLETED", SoundIDs::SFX_LEVEL_COMPLETED);
    e.Value("SFX_CHEER", SoundIDs::SFX_CHEER);
    e.Value("SFX_THUMPS", SoundIDs::SFX_THUMPS);
    e.Value("SFX_LEVEL_FAILED", SoundIDs::SFX_LEVEL_FAILED);
    e.Value("UI_ACCEPT", SoundIDs::UI_ACCEPT);
    e.Value("UI_BACK", SoundIDs::UI_BACK);
    e.Value("UI_RESET", SoundIDs::UI_RESET);
    e.Value("SFX_WHOOP_SMALL_1", SoundIDs::SFX_WHOOP_SMALL_1);
    e.Value("SFX_WHOOP_SMALL_2", SoundIDs::SFX_WHOOP_SMALL_2);
    e.Value("SFX_WHOOP_SMALL_3", SoundIDs::SFX_WHOOP_SMALL_3);
    e.Value("SFX_WHOOP_SMALL_4", SoundIDs::SFX_WHOOP_SMALL_4);
    e.Value("SFX_IMPACT_SQUISHY_1", SoundIDs::SFX_IMPACT_SQUISHY_1);
    e.Value("SFX_IMPACT_SQUISHY_2", SoundIDs::SFX_IMPACT_SQUISHY_2);
    e.Value("SFX_IMPACT_SQUISHY_3", SoundIDs::SFX_IMPACT_SQUISHY_3);
    e.Value("SFX_IMPACT_SOFT", SoundIDs::SFX_IMPACT_SOFT);
    e.Value("SFX_GUNSHOT_1", SoundIDs::SFX_GUNSHOT_1);
    e.Value("SFX_GUNSHOT_2", SoundIDs::SFX_GUNSHOT_2);
    e.Value("SFX_HUMAN_PAIN_1", SoundIDs::SFX_HUMAN_PAIN_1);
    e.Value("SFX_HUMAN_PAIN_2", SoundIDs::SFX_HUMAN_PAIN_2);
    e.Value("SFX_HUMAN_PAIN_3", SoundIDs::SFX_HUMAN_PAIN_3);
    e.Value("SFX_ZOMBIE_ATTACK", SoundIDs::SFX_ZOMBIE_ATTACK);
    e.Value("SFX_ZOMBIE_BITE_1", SoundIDs::SFX_ZOMBIE_BITE_1);
    e.Value("SFX_ZOMBIE_BITE_2", SoundIDs::SFX_ZOMBIE_BITE_2);
    e.Value("SFX_ZOMBIE_BRAINS_1", SoundIDs::SFX_ZOMBIE_BRAINS_1);
    e.Value("SFX_ZOMBIE_BRAINS_2", SoundIDs::SFX_ZOMBIE_BRAINS_2);
    e.Value("SFX_PUKE_1", SoundIDs::SFX_PUKE_1);
    e.Value("SFX_PUKE_2", SoundIDs::SFX_PUKE_2);
    e.Value("SFX_NEUTRAL_1", SoundIDs::SFX_NEUTRAL_1);
    e.Value("SFX_NEUTRAL_2", SoundIDs::SFX_NEUTRAL_2);
    e.Value("SFX_NEUTRAL_3", SoundIDs::SFX_NEUTRAL_3);
    e.Value("SFX_HISS", SoundIDs::SFX_HISS);
    e.Value("SFX_STROKE_MISSED", SoundIDs::SFX_STROKE_MISSED);
}
