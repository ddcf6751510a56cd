#pragma once
// Save records as JSON files: keys are the record's fields in declaration order, nested
// records are objects, lists are arrays. A key missing from a file keeps the field's
// default; keys that are not fields are ignored. Every written file is also copied into the
// stored preferences, and that copy is read when the file cannot be parsed.
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/LoadMode.h"
#include "data/Fields.h"
#include "engine/json_read.h"

namespace json_record {

using Json = nlohmann::ordered_json;

template <class M>
Json ToValue(const M& v) {
    if constexpr (HasFields<M>) {
        Json o = Json::object();
        ForEachField<M>([&](const auto& fd, std::size_t) { o[fd.name] = ToValue(v.*fd.member); });
        return o;
    } else if constexpr (IsVector<M>::value) {
        Json a = Json::array();
        for (const auto& e : v) a.push_back(ToValue(e));
        return a;
    } else {
        return Json(v);
    }
}

// Fills out from j. A number that does not fit its field, or lies outside the field's range,
// leaves the field at its default and adds the field's key ("songDatas[2].topScore") to
// misfits; a value of the wrong kind throws.
template <class M>
void FromValue(const Json& j, M& out, std::vector<std::string>* misfits = nullptr, const std::string& key = {}) {
    if constexpr (HasFields<M>) {
        if (!j.is_object()) throw std::runtime_error(std::string("expected an object, found ") + j.type_name());
        ForEachField<M>([&](const auto& fd, std::size_t) {
            auto it = j.find(fd.name);
            if (it == j.end()) return;
            const std::string fieldKey = key.empty() ? std::string(fd.name) : key + "." + fd.name;
            try {
                FromValue(*it, out.*fd.member, misfits, fieldKey);
                using F = std::decay_t<decltype(out.*fd.member)>;
                if constexpr (std::is_integral_v<F> && !std::is_same_v<F, bool>) {
                    const auto v = static_cast<long long>(out.*fd.member);
                    if (v < fd.lo || v > fd.hi) {
                        out.*fd.member = M{}.*fd.member;
                        if (misfits) misfits->push_back(fieldKey);
                    }
                }
            } catch (const std::exception& e) {
                throw std::runtime_error(std::string("field ") + fd.name + ": " + e.what());
            }
        });
    } else if constexpr (IsVector<M>::value) {
        if (!j.is_array()) throw std::runtime_error(std::string("expected an array, found ") + j.type_name());
        M list;
        for (const auto& e : j) {
            typename M::value_type item{};
            FromValue(e, item, misfits, key + "[" + std::to_string(list.size()) + "]");
            list.push_back(std::move(item));
        }
        out = std::move(list);
    } else if constexpr (std::is_arithmetic_v<M> && !std::is_same_v<M, bool>) {
        if (!j.is_number()) throw std::runtime_error(std::string("expected a number, found ") + j.type_name());
        if (auto v = eng::JsonNumber<M>(j))
            out = *v;
        else if (misfits)
            misfits->push_back(key);
    } else {
        out = j.template get<M>();
    }
}

}  // namespace json_record

class JsonDataTool {
public:
    // The save-file directory: the private storage directory + "/json".
    static std::string josnDir();

    // Never fails. A file that is missing, empty, not a regular file, too large, unparsable,
    // or holds a value its field refuses is replaced by its preferences copy, with one
    // warning; only when there is no usable copy either is the record new (a missing file is
    // then created with it first). Losing or restoring a record, and a field taking its
    // default, are reported on stderr whether or not the game's log is on.
    template <class T>
    static T ReadJson(const std::string& _path, LoadMode mode) {
        std::string text;
        std::optional<T> parsed;
        std::vector<std::string> misfits;
        try {
            if (mode != LoadMode::Resouces && !FileExists(_path) && BackupOf(_path).empty()) WriteJson(_path, T{});
            text = LoadText(_path, mode);
            parsed = Parse<T>(text, &misfits);
            if (!parsed) throw std::runtime_error("no record in " + _path);
            if (!misfits.empty() && mode != LoadMode::Resouces) {
                // The copy is used when it holds every value; else the refused fields take
                // their defaults below.
                std::vector<std::string> copyMisfits;
                std::optional<T> copy;
                try {
                    copy = Parse<T>(BackupOf(_path), &copyMisfits);
                } catch (const std::exception&) {}
                if (copy && copyMisfits.empty()) {
                    Restored(_path, "the value of \"" + misfits.front() + "\" is out of range");
                    return std::move(*copy);
                }
            }
        } catch (const std::exception& e) {
            const std::string why = e.what();
            text = FallBack(_path, why, text);
            misfits.clear();
            try {
                if (text.empty()) throw std::runtime_error("there is no copy");
                parsed = Parse<T>(text, &misfits);
                if (!parsed) throw std::runtime_error("no record in the copy");
            } catch (const std::exception& e2) {
                BothUnusable(_path, why, e2.what());
                return T{};
            }
            Restored(_path, why);
        }
        for (const std::string& key : misfits) Misfit(_path, key);
        return std::move(*parsed);
    }

    template <class T>
    static void WriteJson(const std::string& _path, const T& jsonData) {
        WriteText(_path, json_record::ToValue(jsonData).dump(2, ' ', false, nlohmann::json::error_handler_t::replace));
    }

    // The JSON text as a record; nullopt for an empty or null document; throws when the
    // text is not JSON (naming the position) or does not fit the record. Keys whose numbers
    // did not fit their fields are added to misfits (those fields keep their defaults).
    template <class T>
    static std::optional<T> Parse(const std::string& text, std::vector<std::string>* misfits = nullptr) {
        std::string why;
        const auto j = eng::ParseJson<json_record::Json>(StripBom(text), "", &why);
        if (!j) throw std::runtime_error(why);
        if (j->is_null()) return std::nullopt;
        if (j->is_object() && j->empty()) throw std::runtime_error("an empty record");
        T out{};
        json_record::FromValue(*j, out, misfits);
        return out;
    }

    // The preferences key of a file's copy: its name inside the private storage directory
    // ("json/userData.json"), the same however the directory was typed; other paths as given.
    static std::string BackupKey(const std::string& path);
    // The copy under its key, else one written under the path as some earlier run typed it.
    static std::string BackupOf(const std::string& path);

private:
    static bool FileExists(const std::string& path);
    // The text at the path (a file, or a packed resource); throws when it cannot be read.
    static std::string LoadText(const std::string& path, LoadMode mode);
    static std::string StripBom(const std::string& text);
    // Logs the failure and returns the preferences copy of the path (empty if none).
    static std::string FallBack(const std::string& path, const std::string& why, const std::string& text);
    static void Restored(const std::string& path, const std::string& why);
    static void BothUnusable(const std::string& path, const std::string& why, const std::string& copyWhy);
    static void Misfit(const std::string& path, const std::string& key);
    static void WriteText(const std::string& path, const std::string& json);
};
