/*
 * Turns a beat map's JSON text into a list of timed entries. ReadData and ReadData2 both go
 * through Read, which has Load fill the shared data_ record, copies the header into a fresh
 * result, hands the first period's entry string to the matching analyser and then checks tempo and
 * total length. The string is comma-separated, each entry being a head that says what it is and,
 * after "[", a body whose letters add up to its duration. A map that fails a check goes through
 * MapError and leaves an empty entry list, so callers get an object either way.
 */
#include "music/Mp3DataMgr.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <stdexcept>

#include "data/JsonDataTool.h"
#include "data/UserSongs.h"
#include "engine/log.h"
#include "engine/net/md5.h"
#include "engine/resources.h"
#include "engine/storage.h"

namespace {

// Splits on sep, keeping empty pieces, without trimming.
std::vector<std::string> Split(const std::string& s, char sep) {
    // The result holds at least one piece: "a,,b" gives "a", "" and "b", and an empty string gives
    // a single empty piece.
    std::vector<std::string> out;
    std::size_t start = 0;
    for (;;) {
        const std::size_t at = s.find(sep, start);
        out.push_back(s.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos) return out;
        start = at + 1;
    }
}

// An entry's head and body; false when the entry has no "[".
bool SplitEntry(const std::string& entry, std::string& head, std::string& body) {
    // Only the first two pieces count, so text after a second "[" is dropped. A closing bracket
    // stays in the body, where ConvertDurationType gives it 0 units.
    const auto pieces = Split(entry, '[');
    if (pieces.size() < 2) return false;
    head = pieces[0];
    body = pieces[1];
    return true;
}

// An imported song's map lives in its folder in private storage, not among the resources:
// its id when the name is id + "_all" of one, else 0.
int UserSongId(const std::string& songName) {
    // For "2016_all" the cut is 4, and 4 + 4 equals the length 8, so "2016" goes on to the number
    // parse. "2016_all_x" is turned away here.
    const std::size_t cut = songName.find("_all");
    if (cut == std::string::npos || cut + 4 != songName.size()) return 0;
    int id = 0;
    // The number must reach exactly up to the cut: "20x6_all" stops at the x and is then treated
    // as a resource name. A number too large for int comes back through err.
    const auto [end, err] = std::from_chars(songName.data(), songName.data() + cut, id);
    return err == std::errc{} && end == songName.data() + cut && UserSongs::IsUserSong(id) ? id : 0;
}

}  // namespace

void Mp3DataMgr::MapError(const std::string& songName, const std::string& why) {
    lastError = "beat map Json/song/" + songName + ": " + why;
    eng::Log::Alert(eng::LogLevel::Error, lastError + "; the song cannot be played");
}

bool Mp3DataMgr::Load(const std::string& songName, const Periods** period) {
    // Clearing first keeps a failed load from passing the previous map's header on to Read.
    data_ = Mp3Data{};
    const std::string res = resourcePath + songName;
    const int userSong = UserSongId(songName);
    auto text =
        userSong ? eng::ReadFile(UserSongs::Folder(userSong) / UserSongs::kBeatMapFile) : eng::Resources::LoadText(res);
    if (!text) {
        MapError(songName, "not found");
        return false;
    }
    // Hashes the raw text before any parsing, so a map rejected further down has still set its
    // hash.
    mapHash = eng::net::Sha256Hex(*text);
    if (text->find_first_not_of(" \t\r\n") == std::string::npos) {
        MapError(songName, "not a beat map (an empty file)");
        return false;
    }
    std::vector<std::string> misfits;
    try {
        auto parsed = JsonDataTool::Parse<Mp3Data>(*text, &misfits);
        // Thrown into the catch below, so that an empty result is reported the same way as a parse
        // error.
        if (!parsed) throw std::runtime_error("empty document");
        data_ = std::move(*parsed);
    } catch (const std::exception& e) {
        MapError(songName, std::string("not a beat map (") + e.what() + ")");
        return false;
    }
    for (const std::string& key : misfits)
        eng::Log::Warning("beat map Json/song/" + songName + ": the value of \"" + eng::ClipForLine(key, 80) +
                          "\" does not fit its type; it takes its default");
    if (data_.chapters.empty()) {
        MapError(songName, "no chapter");
        return false;
    }
    // Only the first chapter's first period is used. The pointer handed out below leads into
    // data_, so it holds only until that record is next replaced.
    if (data_.chapters[0].periods.empty()) {
        MapError(songName, "no period");
        return false;
    }
    *period = &data_.chapters[0].periods[0];
    return true;
}

// Both readers: a fresh result with the map's header, its entries parsed by `analyse`.
template <class One>
void Mp3DataMgr::Read(const std::string& songName, std::shared_ptr<One>& slot,
                      void (Mp3DataMgr::*analyse)(const std::string&)) {
    const Periods* period = nullptr;
    // Must come before Load, which sets the reason when it fails.
    lastError.clear();
    const bool ok = Load(songName, &period);
    // A new object rather than a cleared one: a track still holding the previous main list keeps
    // it unchanged. A reference returned by an earlier read, however, lives only as long as
    // someone shares the old pointer.
    slot = std::make_shared<One>();
    slot->id = data_.id;
    slot->name = data_.name;
    slot->author = data_.author;
    if (!data_.chapters.empty()) {
        slot->bpm = data_.chapters[0].bpm;
        slot->beats = data_.chapters[0].beats;
        slot->baseBeats = data_.chapters[0].baseBeats;
    }
    // Made before the ok check, so main is non-null even when the map could not be loaded.
    slot->main = std::make_shared<typename decltype(slot->main)::element_type>();
    if (!ok) return;
    (this->*analyse)(period->main);
    if (slot->main->empty()) {
        MapError(songName, "an entry without \"[\"");
        return;
    }
    // Every note's time is a number of beats: without a tempo none has a time.
    if (!(slot->bpm > 0) || !std::isfinite(slot->bpm)) {
        // NaN fails the "> 0" comparison and so ends up here along with zero and negative tempos;
        // infinity is caught by isfinite.
        MapError(songName, "no tempo (bpm " + std::to_string(slot->bpm) + ")");
        slot->main->clear();
        return;
    }
    // Lengths past any song are a broken map, not a long run (and they would overflow).
    long long total = 0;
    for (std::size_t i = 0; i < slot->main->size(); ++i) {
        // Exactly 1048576 units still pass. CheckBody caps a body at 1048577, so a single overlong
        // entry is enough to cross the limit.
        total += (*slot->main)[i].blockLength;
        if (total > kMaxMapUnits) {
            MapError(songName, "entry " + std::to_string(i + 1) + " ends past " + std::to_string(kMaxMapUnits / 32) +
                                   " beats, longer than any song");
            slot->main->clear();
            return;
        }
    }
}

IData& Mp3DataMgr::ReadData(const std::string& songName) {
    Read(songName, oneMp3, &Mp3DataMgr::AnalysisMain);
    return *oneMp3;
}

OneMp32& Mp3DataMgr::ReadData2(const std::string& songName) {
    Read(songName, oneMp32, &Mp3DataMgr::AnalysisMain2);
    return *oneMp32;
}

// Splits the entry string and appends make(head, body) per entry. A malformed entry (no "[")
// leaves the whole list empty: half a map would desync the run.
template <class Entry, class Make>
static void ParseEntries(const std::string& strs, std::vector<Entry>& list, Make make) {
    list.clear();
    std::string head, body;
    // A trailing comma yields a last, empty entry without "[", which discards the whole list.
    for (const std::string& entry : Split(strs, ',')) {
        if (!SplitEntry(entry, head, body)) {
            list.clear();
            return;
        }
        list.push_back(make(head, body));
    }
}

void Mp3DataMgr::AnalysisMain(const std::string& strs) {
    // Read has already made both objects; these guards serve a direct call of this public method.
    if (!oneMp3) oneMp3 = std::make_shared<OneMp3>();
    if (!oneMp3->main) oneMp3->main = std::make_shared<std::vector<Main>>();
    ParseEntries(strs, *oneMp3->main, [](const std::string& head, const std::string& body) {
        return Main{CheckHead(head), CheckBody(body)};
    });
}

void Mp3DataMgr::AnalysisMain2(const std::string& strs) {
    if (!oneMp32) oneMp32 = std::make_shared<OneMp32>();
    if (!oneMp32->main) oneMp32->main = std::make_shared<std::vector<Main2>>();
    ParseEntries(strs, *oneMp32->main, [](const std::string& head, const std::string& body) {
        Main2 m;
        // CheckHead2 returns the type and also fills m.gameObjs, which stays empty for rests and
        // the end marker.
        m.type = CheckHead2(head, m);
        m.blockLength = CheckBody(body);
        return m;
    });
}

int Mp3DataMgr::CheckHead(const std::string& str) {
    if (str == "empty") return static_cast<int>(ChaptersType::Empty);
    if (str == "C-99") return static_cast<int>(ChaptersType::End);
    return static_cast<int>(ChaptersType::Cl);
}

// Adds up the letters: "KK" is 16 + 16 = 32 units, one beat. Characters that are not duration
// letters add nothing.
int Mp3DataMgr::CheckBody(const std::string& str) {
    int sum = 0;
    // Held just past the bound, so that no body overflows.
    for (char c : str) sum = std::min(sum + ConvertDurationType(c), kMaxMapUnits + 1);
    return sum;
}

int Mp3DataMgr::ConvertDurationType(char ch) {
    switch (ch) {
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

int Mp3DataMgr::CheckHead2(const std::string& str, Main2& main) {
    if (str == "empty") return static_cast<int>(ChaptersType::Empty);
    if (str == "C-99") return static_cast<int>(ChaptersType::End);
    // Only a head with "(" can hold several objects: "(a1&d)" splits into "(a1", a Block at A, and
    // "d)", a Bomb at D. Without "(" the whole head makes one object, even if it contains "&".
    if (str.find('(') != std::string::npos) {
        for (const std::string& piece : Split(str, '&')) AddGameObj(piece, main);
    } else {
        AddGameObj(str, main);
    }
    return static_cast<int>(ChaptersType::Cl);
}

void Mp3DataMgr::AddGameObj(const std::string& str, Main2& main) {
    const ChapterType t = str.find('1') != std::string::npos ? ChapterType::Block : ChapterType::Bomb;
    main.gameObjs.push_back({static_cast<int>(t), GetPosType(str)});
}

int Mp3DataMgr::GetPosType(const std::string& str) {
    static constexpr std::pair<char, PosX> order[] = {
        {'a', PosX::A}, {'g', PosX::G}, {'f', PosX::F}, {'e', PosX::E}, {'d', PosX::D}};
    // The table's order decides, not the position in the string: "da" gives A.
    for (const auto& [c, p] : order)
        if (str.find(c) != std::string::npos) return static_cast<int>(p);
    return static_cast<int>(PosX::None);
}
