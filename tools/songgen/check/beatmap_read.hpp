// Reads a generated beat map the way the game's track times it: entry
// lengths in 1/32 beats, summed in 32-bit floats at bpm * 32 / 60 per second.
#pragma once
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace songcheck {

// Readers rely on file order: start is the sum of the units of the entries before this one, so a
// rest moves the notes after it but makes no note itself.
struct Entry {
    enum Kind { Rest, Note, End } kind;
    int units;
    float start;  // seconds
};

struct BeatMap {
    float bpm = 0;
    std::vector<Entry> entries;
    std::vector<float> noteTimes() const {
        std::vector<float> t;
        for (const auto& e : entries)
            if (e.kind == Entry::Note) t.push_back(e.start);
        return t;
    }
};

// Each step up halves or doubles: J is a whole beat of 32 units, K half of one. Any other
// character counts as 0, which lets the caller pass the closing bracket along with the letters.
inline int letterUnits(char c) {
    switch (c) {
        case 'Q': return 512;
        case 'G': return 256;
        case 'H': return 128;
        case 'I': return 64;
        case 'J': return 32;
        case 'K': return 16;
        case 'L': return 8;
        case 'M': return 4;
        case 'N': return 2;
        case 'O': return 1;
        default: return 0;
    }
}

inline BeatMap readBeatMap(const std::string& path) {
    std::ifstream in(path);
    if (!in) throw std::runtime_error(path + ": missing");
    // Exceptions are off for the parse so that the message can carry the path; a missing key
    // further down still throws the library's own exception.
    const auto json = nlohmann::json::parse(in, nullptr, false);
    if (json.is_discarded()) throw std::runtime_error(path + ": not valid JSON");
    const auto& chapters = json.at("chapters");
    if (!chapters.is_array() || chapters.empty()) throw std::runtime_error(path + ": no chapter");
    const auto& chapter = chapters.at(0);
    const auto& periods = chapter.at("periods");
    if (!periods.is_array() || periods.empty()) throw std::runtime_error(path + ": no period");
    BeatMap map;
    map.bpm = chapter.at("bpm").get<float>();
    const std::string main = periods.at(0).at("main").get<std::string>();
    // Units per second: at 120 BPM this is 64, so a K entry of 16 units lasts 0.25 s.
    const float timeScale = map.bpm * 32.0f / 60.0f;
    float songTime = 0.0f;
    std::stringstream ss(main);
    for (std::string item; std::getline(ss, item, ',');) {
        const auto bracket = item.find('[');
        if (bracket == std::string::npos) throw std::runtime_error(path + ": entry without '[': " + item);
        const std::string head = item.substr(0, bracket);
        int units = 0;
        // Letters add up, so "KL]" gives 16 + 8 + 0 = 24 units.
        for (char c : item.substr(bracket + 1)) units += letterUnits(c);
        const Entry::Kind kind = head == "empty" ? Entry::Rest : head == "C-99" ? Entry::End : Entry::Note;
        map.entries.push_back({kind, units, songTime});
        // Advanced only after the push, so the entry keeps its own start and the next one begins
        // where it ends.
        songTime += static_cast<float>(units) / timeScale;
    }
    return map;
}

}  // namespace songcheck
