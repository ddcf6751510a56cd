#include "music/Mp3DataMgr.h"

#include <stdexcept>

#include "data/JsonDataTool.h"
#include "engine/log.h"
#include "engine/resources.h"

namespace {

// Splits on sep, keeping empty pieces, without trimming.
std::vector<std::string> Split(const std::string& s, char sep) {
    std::vector<std::string> out;
    std::size_t start = 0;
    for (;;) {
        const std::size_t at = s.find(sep, start);
        out.push_back(s.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos) return out;
        start = at + 1;
    }
}

void MapError(const std::string& songName, const std::string& why) {
    eng::Log::Error("beat map Json/song/" + songName + ": " + why + "; playing it without notes");
}

// An entry's head and body; false when the entry has no "[".
bool SplitEntry(const std::string& entry, std::string& head, std::string& body) {
    const auto pieces = Split(entry, '[');
    if (pieces.size() < 2) return false;
    head = pieces[0];
    body = pieces[1];
    return true;
}

}  // namespace

bool Mp3DataMgr::Load(const std::string& songName, const Periods** period) {
    data_ = Mp3Data{};
    const std::string res = resourcePath + songName;
    auto text = eng::Resources::LoadText(res);
    if (!text) {
        MapError(songName, "not found");
        return false;
    }
    try {
        auto parsed = JsonDataTool::Parse<Mp3Data>(*text);
        if (!parsed) throw std::runtime_error("empty document");
        data_ = std::move(*parsed);
    } catch (const std::exception& e) {
        MapError(songName, std::string("not a beat map (") + e.what() + ")");
        return false;
    }
    if (data_.chapters.empty()) {
        MapError(songName, "no chapter");
        return false;
    }
    if (data_.chapters[0].periods.empty()) {
        MapError(songName, "no period");
        return false;
    }
    *period = &data_.chapters[0].periods[0];
    return true;
}

template <class One>
static void CopyHeader(One& one, const Mp3Data& d) {
    one.id = d.id;
    one.name = d.name;
    one.author = d.author;
    if (!d.chapters.empty()) {
        one.bpm = d.chapters[0].bpm;
        one.beats = d.chapters[0].beats;
        one.baseBeats = d.chapters[0].baseBeats;
    }
}

IData& Mp3DataMgr::ReadData(const std::string& songName) {
    const Periods* period = nullptr;
    const bool ok = Load(songName, &period);
    oneMp3 = std::make_shared<OneMp3>();
    CopyHeader(*oneMp3, data_);
    oneMp3->main = std::make_shared<std::vector<Main>>();
    if (ok) {
        AnalysisMain(period->main);
        if (oneMp3->main->empty()) MapError(songName, "an entry without \"[\"");
    }
    return *oneMp3;
}

OneMp32& Mp3DataMgr::ReadData2(const std::string& songName) {
    const Periods* period = nullptr;
    const bool ok = Load(songName, &period);
    oneMp32 = std::make_shared<OneMp32>();
    CopyHeader(*oneMp32, data_);
    oneMp32->main = std::make_shared<std::vector<Main2>>();
    if (ok) {
        AnalysisMain2(period->main);
        if (oneMp32->main->empty()) MapError(songName, "an entry without \"[\"");
    }
    return *oneMp32;
}

// A malformed entry (no "[") leaves the whole list empty: half a map would desync the run.
void Mp3DataMgr::AnalysisMain(const std::string& strs) {
    if (!oneMp3) oneMp3 = std::make_shared<OneMp3>();
    if (!oneMp3->main) oneMp3->main = std::make_shared<std::vector<Main>>();
    auto& list = *oneMp3->main;
    list.clear();
    std::string head, body;
    for (const std::string& entry : Split(strs, ',')) {
        if (!SplitEntry(entry, head, body)) {
            list.clear();
            return;
        }
        list.push_back({CheckHead(head), CheckBody(body)});
    }
}

int Mp3DataMgr::CheckHead(const std::string& str) {
    if (str == "empty") return static_cast<int>(ChaptersType::Empty);
    if (str == "C-99") return static_cast<int>(ChaptersType::End);
    return static_cast<int>(ChaptersType::Cl);
}

int Mp3DataMgr::CheckBody(const std::string& str) {
    int sum = 0;
    for (char c : str) sum += ConvertDurationType(c);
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

void Mp3DataMgr::AnalysisMain2(const std::string& strs) {
    if (!oneMp32) oneMp32 = std::make_shared<OneMp32>();
    if (!oneMp32->main) oneMp32->main = std::make_shared<std::vector<Main2>>();
    auto& list = *oneMp32->main;
    list.clear();
    std::string head, body;
    for (const std::string& entry : Split(strs, ',')) {
        if (!SplitEntry(entry, head, body)) {
            list.clear();
            return;
        }
        Main2 m;
        m.type = CheckHead2(head, m);
        m.blockLength = CheckBody(body);
        list.push_back(std::move(m));
    }
}

int Mp3DataMgr::CheckHead2(const std::string& str, Main2& main) {
    if (str == "empty") return static_cast<int>(ChaptersType::Empty);
    if (str == "C-99") return static_cast<int>(ChaptersType::End);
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
    static constexpr std::pair<char, PosX> order[] = {{'a', PosX::A}, {'g', PosX::G}, {'f', PosX::F}, {'e', PosX::E}, {'d', PosX::D}};
    for (const auto& [c, p] : order)
        if (str.find(c) != std::string::npos) return static_cast<int>(p);
    return static_cast<int>(PosX::None);
}
