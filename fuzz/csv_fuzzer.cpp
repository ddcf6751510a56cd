// The packed tables: one input read as each table of the game.
#include "data/CsvTables.h"
#include "fuzz/support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Init();
    fuzz::WriteResource("csv/fuzz.csv", fuzz::Text(data, size));
    CsvDataTools::ReadCsvData<SongList>("csv/fuzz");
    CsvDataTools::ReadCsvData<EquipList>("csv/fuzz");
    CsvDataTools::ReadCsvData<SceneList>("csv/fuzz");
    CsvDataTools::ReadCsvData<Difficulty>("csv/fuzz");
    CsvDataTools::ReadCsvData<ADSID>("csv/fuzz");
    CsvDataTools::ReadCsvData<AccountSongList1>("csv/fuzz");
    return 0;
}
