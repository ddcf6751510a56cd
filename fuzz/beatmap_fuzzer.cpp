// Beat maps: the input as a packed map, read by both entry parsers.
#include "fuzz/support.h"
#include "music/Mp3DataMgr.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Init();
    fuzz::WriteResource("Json/song/fuzz.json", fuzz::Text(data, size));
    Mp3DataMgr& mgr = Mp3DataMgr::Instance();
    mgr.ReadData("fuzz");
    mgr.ReadData2("fuzz");
    return 0;
}
