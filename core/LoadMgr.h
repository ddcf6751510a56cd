#pragma once
// Loading of packed resources by path and type, sprite atlases and cached materials.
#include <map>
#include <memory>
#include <string>
#include <type_traits>

#include "core/LoadCallbacks.h"
#include "core/LoadMode.h"
#include "core/Singleton.h"
#include "engine/audio/audio_system.h"
#include "engine/log.h"
#include "engine/res/assets.h"

// Loaded resources are shared and read-only, but for clips, which sources play.
template <class T>
struct LoadResult {
    using type = std::shared_ptr<const T>;
};
template <>
struct LoadResult<eng::AudioClip> {
    using type = std::shared_ptr<eng::AudioClip>;
};

class LoadMgr : public Singleton<LoadMgr> {
public:
    // The resource of type T at the path, or null (a missing one is logged by the loader).
    template <class T>
    static typename LoadResult<T>::type Load(LoadMode _mode, LoadPath _loadPath, const std::string& _path) {
        return Instance().ToLoad<T>(_mode, _loadPath, _path);
    }

    template <class T>
    typename LoadResult<T>::type ToLoad(LoadMode _mode, LoadPath _loadPath, const std::string& _path) {
        const std::string full = FullPath(_loadPath, _path);
        if (_mode != LoadMode::Resouces) return nullptr;
        if constexpr (std::is_same_v<T, eng::TextAsset>)
            return eng::Assets::LoadText(full);
        else if constexpr (std::is_same_v<T, eng::Template>)
            return eng::Assets::LoadTemplate(full);
        else if constexpr (std::is_same_v<T, eng::SpriteAtlas>)
            return eng::Assets::LoadAtlas(full);
        else if constexpr (std::is_same_v<T, eng::Material>)
            return eng::Assets::LoadMaterial(full);
        else if constexpr (std::is_same_v<T, eng::Texture>)
            return eng::Assets::LoadTexture(full);
        else if constexpr (std::is_same_v<T, eng::AudioClip>) {
            std::string error;
            auto clip = eng::Audio::LoadClip(full, &error);
            if (!clip) eng::Log::Error(error);
            return clip;
        } else
            static_assert(sizeof(T) == 0, "LoadMgr cannot load this type");
    }

    // The path a load path roots: packed-resource paths stay as given, the others get the
    // directory prefix (and so never name a packed resource).
    static std::string FullPath(LoadPath _loadPath, const std::string& _path);

    // Song files: fetch by signed URL, cache, then downLoadSucces(songID).
    void LoadHttpMp3(int songID, DownLoadSuccess downLoadSucces);
    void ToLoad(int songID, const std::string& url);
    void DownLoadMp3Succes(int songID);
    void GetUrlFail(int songID);
    // As clips: packed, then cached, then fetched; ReadSuccess gets the clip.
    void LoadMp3(int id, ReadMp3Success ReadSuccess);
    void LoadHttpMp3(int songID);
    void DownLoadMp3(int songID, const std::string& url);
    void DownLoadSucces(int songId);
    void FinallyFail(int id);

private:
    DownLoadSuccess downLoadSucces_;
    ReadMp3Success readSuccess_;
};

class AtlasMgr : public Singleton<AtlasMgr> {
public:
    std::shared_ptr<const eng::SpriteAtlas> Song_altas();
    std::shared_ptr<const eng::SpriteAtlas> SingIn_altas();
    std::shared_ptr<const eng::SpriteAtlas> Main_altas();
    std::shared_ptr<const eng::SpriteAtlas> Equip_altas();
    // Shared by every caller and kept when the manager is replaced.
    static std::shared_ptr<const eng::SpriteAtlas> Common_Atlas();
    static std::shared_ptr<const eng::SpriteAtlas> Account_Atlas();

    // A sprite of that atlas, or null when the name is not in it.
    std::shared_ptr<const eng::Sprite> GetSongSprite(const std::string& name);
    std::shared_ptr<const eng::Sprite> GetSingInSprite(const std::string& name);
    std::shared_ptr<const eng::Sprite> GetMainSprite(const std::string& name);
    std::shared_ptr<const eng::Sprite> GetEquipSprite(const std::string& name);
    static std::shared_ptr<const eng::Sprite> GetCommonSprite(const std::string& name);
    static std::shared_ptr<const eng::Sprite> GetAccountSprite(const std::string& name);

    static void ResetStatics();

private:
    std::shared_ptr<const eng::SpriteAtlas> song_, singIn_, main_, equip_;
    static inline std::shared_ptr<const eng::SpriteAtlas> common_, account_;
};

class MaterialMgr : public Singleton<MaterialMgr> {
public:
    std::map<std::string, std::shared_ptr<const eng::Material>> dic;
    // "Materials/" + name, read anew on every call.
    std::shared_ptr<const eng::Material> Getmaterial(const std::string& materialName);
    // The cached copy, read on the first request of that name.
    std::shared_ptr<const eng::Material> GetAMaterial(const std::string& materialName);
};
