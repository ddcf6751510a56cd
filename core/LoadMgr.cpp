/*
 * Builds full paths for loads and keeps loaded atlases and materials for reuse. Each sprite getter
 * goes through its atlas getter, so the first request for a sprite may load a whole atlas. The
 * common and account slots are static and last until ResetStatics; the other slots belong to the
 * manager instance.
 */
#include "core/LoadMgr.h"

#include "core/AppConstant.h"

std::string LoadMgr::FullPath(LoadPath _loadPath, const std::string& _path) {
    switch (_loadPath) {
        case LoadPath::Resources: return _path;
        case LoadPath::StreamingAssetsPath: return AppConstant::StreamingAsset() + _path;
        case LoadPath::DataPath: return AppConstant::DataPath() + _path;
        case LoadPath::PersistentDataPath: return AppConstant::PersistentDataPath() + _path;
    }
    // Reached only by a value outside the enumeration, since the switch covers all four.
    return "";
}

namespace {
// The slot is a reference, so a load fills the caller's own field. A failed load leaves it null
// and the next call tries again.
std::shared_ptr<const eng::SpriteAtlas> Lazy(std::shared_ptr<const eng::SpriteAtlas>& slot, const char* path) {
    if (!slot) slot = LoadMgr::Load<eng::SpriteAtlas>(LoadMode::Resouces, LoadPath::Resources, path);
    return slot;
}
std::shared_ptr<const eng::Sprite> From(const std::shared_ptr<const eng::SpriteAtlas>& a, const std::string& name) {
    return a ? a->GetSprite(name) : nullptr;
}
}  // namespace

std::shared_ptr<const eng::SpriteAtlas> AtlasMgr::Song_altas() { return Lazy(song_, "Atlas/Song"); }
std::shared_ptr<const eng::SpriteAtlas> AtlasMgr::SingIn_altas() { return Lazy(singIn_, "Atlas/SingIn"); }
std::shared_ptr<const eng::SpriteAtlas> AtlasMgr::Main_altas() { return Lazy(main_, "Atlas/Main"); }
std::shared_ptr<const eng::SpriteAtlas> AtlasMgr::Equip_altas() { return Lazy(equip_, "Atlas/Equip"); }
std::shared_ptr<const eng::SpriteAtlas> AtlasMgr::Common_Atlas() { return Lazy(common_, "Atlas/Common"); }
std::shared_ptr<const eng::SpriteAtlas> AtlasMgr::Account_Atlas() { return Lazy(account_, "Atlas/account"); }

std::shared_ptr<const eng::Sprite> AtlasMgr::GetSongSprite(const std::string& n) { return From(Song_altas(), n); }
std::shared_ptr<const eng::Sprite> AtlasMgr::GetSingInSprite(const std::string& n) { return From(SingIn_altas(), n); }
std::shared_ptr<const eng::Sprite> AtlasMgr::GetMainSprite(const std::string& n) { return From(Main_altas(), n); }
std::shared_ptr<const eng::Sprite> AtlasMgr::GetEquipSprite(const std::string& n) { return From(Equip_altas(), n); }
std::shared_ptr<const eng::Sprite> AtlasMgr::GetCommonSprite(const std::string& n) { return From(Common_Atlas(), n); }
std::shared_ptr<const eng::Sprite> AtlasMgr::GetAccountSprite(const std::string& n) { return From(Account_Atlas(), n); }

// Drops only the manager's references: anyone still holding an atlas keeps it alive, and the next
// request loads it again.
void AtlasMgr::ResetStatics() {
    common_.reset();
    account_.reset();
}

std::shared_ptr<const eng::Material> MaterialMgr::Getmaterial(const std::string& materialName) {
    return LoadMgr::Load<eng::Material>(LoadMode::Resouces, LoadPath::Resources, "Materials/" + materialName);
}

// Failed loads are not stored, so a later call retries them. A null entry put into the public map
// is likewise treated as absent.
std::shared_ptr<const eng::Material> MaterialMgr::GetAMaterial(const std::string& materialName) {
    auto it = dic.find(materialName);
    if (it != dic.end() && it->second) return it->second;
    auto m = Getmaterial(materialName);
    if (m) dic[materialName] = m;
    return m;
}
