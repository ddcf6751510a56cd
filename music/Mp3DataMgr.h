#pragma once
// Beat maps: the packed JSON resource "Json/song/" + name, its tempo and its entry string
// parsed into a flat list of notes, rests and the end marker.
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "core/Singleton.h"
#include "data/DataCtrl.h"

enum class ChaptersType { None = 0, Empty = 1, Cl = 2, End = 3 };
enum class ChapterType { None = 0, Block = 1, Bomb = 2 };
enum class PosX { None = 0, A = 1, G = 2, F = 3, E = 4, D = 5 };
enum class SongLenth { None = 0, Short = 1, Long = 2 };

// File records, as stored.
struct Periods {
    std::string main;
    std::string second;
    static constexpr auto Fields() {
        return std::tuple{Field("main", &Periods::main), Field("second", &Periods::second)};
    }
};

struct Chapters {
    float bpm = 0;
    std::string beats;
    std::string baseBeats;
    std::vector<Periods> periods;
    static constexpr auto Fields() {
        return std::tuple{Field("bpm", &Chapters::bpm), Field("beats", &Chapters::beats),
                          Field("baseBeats", &Chapters::baseBeats), Field("periods", &Chapters::periods)};
    }
};

class Mp3Data : public IData {
public:
    int id = 0;
    std::string name;
    std::string author;
    std::vector<Chapters> chapters;
    static constexpr auto Fields() {
        return std::tuple{Field("id", &Mp3Data::id), Field("name", &Mp3Data::name), Field("author", &Mp3Data::author),
                          Field("chapters", &Mp3Data::chapters)};
    }
};

// Parsed records.
struct Main {
    int type = 0;         // ChaptersType
    int blockLength = 0;  // duration units: 1/32 of a beat
};

struct GameObj {
    int type = 0;  // ChapterType
    int posX = 0;  // PosX
};

struct Main2 {
    int type = 0;
    int blockLength = 0;
    std::vector<GameObj> gameObjs;
};

class OneMp3 : public IData {
public:
    int id = 0;
    std::string name, author;
    float bpm = 0;
    std::string beats, baseBeats;
    std::shared_ptr<std::vector<Main>> main;  // the track keeps its own reference
    std::string second;
};

class OneMp32 : public IData {
public:
    int id = 0;
    std::string name, author;
    float bpm = 0;
    std::string beats, baseBeats;
    std::shared_ptr<std::vector<Main2>> main;
    std::string second;
};

class Mp3DataMgr : public Singleton<Mp3DataMgr>, public IDataCtrl {
public:
    std::string resourcePath = "Json/song/";
    std::shared_ptr<OneMp3> oneMp3;
    std::shared_ptr<OneMp32> oneMp32;
    // Why the last read map cannot be played ("beat map Json/song/2016_all: no tempo"); empty
    // when it can.
    std::string lastError;
    // SHA-256 of the beat map last read (a replay names the map it was played on).
    std::string mapHash;

    std::string path() const override { return "Json/song/"; }
    Mp3Data& data() override { return data_; }
    void set_data(const IData& record) override { data_ = dynamic_cast<const Mp3Data&>(record); }
    // Beat maps are packed resources: nothing is ever written.
    void WriteData() override {}

    // Reads "Json/song/" + songName; the result is an OneMp3 (callers cast). A map that is
    // missing, malformed or without a tempo logs an error naming it, sets lastError and
    // yields an empty entry list.
    IData& ReadData(const std::string& songName) override;
    OneMp32& ReadData2(const std::string& songName);

    void AnalysisMain(const std::string& strs);
    static int CheckHead(const std::string& str);
    // A map (and so each of its entries) lasts at most this many duration units: 32768 beats,
    // over an hour and a half even at 300 beats a minute.
    static constexpr int kMaxMapUnits = 32768 * 32;
    static int CheckBody(const std::string& str);
    static int ConvertDurationType(char ch);
    void AnalysisMain2(const std::string& strs);
    static int CheckHead2(const std::string& str, Main2& main);
    static void AddGameObj(const std::string& str, Main2& main);
    static int GetPosType(const std::string& str);

private:
    void MapError(const std::string& songName, const std::string& why);
    // Loads the map; false (after logging) when it cannot be used. Fills data_.
    bool Load(const std::string& songName, const Periods** period);
    template <class One>
    void Read(const std::string& songName, std::shared_ptr<One>& slot, void (Mp3DataMgr::*analyse)(const std::string&));
    Mp3Data data_;
};
