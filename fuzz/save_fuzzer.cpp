// Save files and the preferences file: the input read as every save record, then as the
// preferences file whose copies stand in for save files that cannot be read.
#include "data/AccountSongData.h"
#include "data/AppSetData.h"
#include "data/EquipData.h"
#include "data/GradeData.h"
#include "data/SceneData.h"
#include "data/UserData.h"
#include "engine/prefs.h"
#include "fuzz/support.h"

namespace {

template <class Record>
void Read(const char* name, std::string_view fileText) {
    fuzz::WriteData(std::string("json/") + name, fileText);
    JsonDataTool::ReadJson<Record>(JsonDataTool::josnDir() + "/" + name, LoadMode::None);
}

void ReadAll(std::string_view fileText) {
    Read<UserData>("userData.json", fileText);
    Read<EquipDatas>("equip.json", fileText);
    Read<SceneDatas>("scene.json", fileText);
    Read<GradeData>("grade.json", fileText);
    Read<AccountSongData>("accountSongIDs.json", fileText);
    Read<AppSetData>("appSetData.json", fileText);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Init();
    const auto text = fuzz::Text(data, size);

    // As each save file; the preferences hold nothing.
    fuzz::WriteData("prefs.json", "{}");
    eng::Prefs::Reset();
    ReadAll(text);

    // As the preferences file, with every save file damaged: each copy it holds is read.
    fuzz::WriteData("prefs.json", text);
    eng::Prefs::Reset();
    eng::Prefs::GetString("probe");
    ReadAll("{");
    return 0;
}
