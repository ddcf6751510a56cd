// Save files and the preferences file: the input read as every save record, then as the
// preferences file whose copies stand in for save files that cannot be read. Now and then
// (by the first byte) the save path is no regular file: a FIFO, a link to nothing or to
// /dev/zero, a directory, or a file past the size cap.
#include <sys/stat.h>
#include "data/AccountSongData.h"
#include "data/AppSetData.h"
#include "data/EquipData.h"
#include "data/GradeData.h"
#include "data/SceneData.h"
#include "data/UserData.h"

#include <filesystem>

#include "engine/prefs.h"
#include "engine/storage.h"
#include "fuzz/support.h"

namespace {

enum class Shape { File, Fifo, Dangling, DevZero, Directory, Oversize };
Shape gShape = Shape::File;

void Place(const std::filesystem::path& file, std::string_view text) {
    std::error_code ec;
    std::filesystem::remove_all(file, ec);
    std::filesystem::create_directories(file.parent_path(), ec);
    switch (gShape) {
        case Shape::File: fuzz::WriteData("json/" + file.filename().string(), text); break;
        case Shape::Fifo: ::mkfifo(file.c_str(), 0600); break;
        case Shape::Dangling: std::filesystem::create_symlink(file.string() + ".gone", file, ec); break;
        case Shape::DevZero: std::filesystem::create_symlink("/dev/zero", file, ec); break;
        case Shape::Directory: std::filesystem::create_directory(file, ec); break;
        case Shape::Oversize: {
            fuzz::WriteData("json/" + file.filename().string(), text);
            std::filesystem::resize_file(file, eng::kSmallFileMaxBytes + 1, ec);  // sparse: cheap
            break;
        }
    }
}

template <class Record>
void Read(const char* name, std::string_view fileText) {
    const std::string path = JsonDataTool::josnDir() + "/" + name;
    Place(path, fileText);
    JsonDataTool::ReadJson<Record>(path, LoadMode::None);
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
    // One input in eight takes an odd save path; the rest stay on the parser.
    gShape = size > 0 && data[0] % 8 == 0 ? static_cast<Shape>(1 + data[0] / 8 % 5) : Shape::File;

    // As each save file; the preferences hold nothing.
    fuzz::WriteData("prefs.json", "{}");
    eng::Prefs::Reset();
    ReadAll(text);

    // As the preferences file, with every save file damaged: each copy it holds is read.
    fuzz::WriteData("prefs.json", text);
    eng::Prefs::Reset();
    eng::Prefs::GetString("probe");
    gShape = Shape::File;
    ReadAll("{");
    return 0;
}
