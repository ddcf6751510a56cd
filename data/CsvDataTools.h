#pragma once
// Reading the packed comma-separated tables. No quoting: a cell cannot hold a comma; empty
// cells are kept; the first line is a header; the first cell of a row is its integer id.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "data/Fields.h"
#include "engine/log.h"

// Id → value in insertion (file) order.
template <class V>
class IdMap {
public:
    bool Has(int id) const { return index_.contains(id); }
    V* Find(int id) {
        auto it = index_.find(id);
        return it == index_.end() ? nullptr : &values_[it->second];
    }
    // False (and nothing stored) when the id is already present.
    bool Add(int id, V v) {
        if (!index_.emplace(id, values_.size()).second) return false;
        ids_.push_back(id);
        values_.push_back(std::move(v));
        return true;
    }
    std::size_t size() const { return values_.size(); }
    bool empty() const { return values_.empty(); }
    const std::vector<int>& ids() const { return ids_; }
    std::vector<V>& values() { return values_; }
    const std::vector<V>& values() const { return values_; }

private:
    std::unordered_map<int, std::size_t> index_;
    std::vector<int> ids_;
    std::vector<V> values_;
};

class CsvDataTools {
public:
    // The table's non-empty lines; an error line and nothing when the resource is missing.
    static std::vector<std::string> GetDataArrayByPath(const std::string& path);
    // Rows after the header, id → cells. Rows with fewer than minCells cells, or whose first
    // cell is not an integer, are skipped with an error line naming the table and the line.
    static IdMap<std::vector<std::string>> ReadCsvToDic(const std::string& path, std::size_t minCells = 1);

    template <class T>
    static IdMap<T> ReadCsvData(const std::string& path) {
        IdMap<T> out;
        auto rows = ReadCsvToDic(path, FieldCount<T>());
        for (std::size_t r = 0; r < rows.size(); ++r) {
            const auto& cells = rows.values()[r];
            T rec{};
            ForEachField<T>(
                [&](const auto& fd, std::size_t i) { Convert(T::kTypeName, fd, cells[i], rec.*fd.member); });
            out.Add(rows.ids()[r], std::move(rec));
        }
        return out;
    }

    // Cell conversions; false with the reason when the cell does not convert.
    static bool ParseInt(std::string_view cell, int& out, std::string* why);
    static bool ParseFloat(std::string_view cell, float& out, std::string* why);
    static std::string Trim(std::string_view s);
    static std::vector<std::string> SplitCells(std::string_view line);

private:
    struct Line {
        int number;  // 1-based, in the resource as written
        std::string text;
    };
    static std::optional<std::vector<Line>> NumberedLines(const std::string& path);
    static void ConversionFailed(const char* typeName, const char* fieldType, const char* fieldName,
                                 const std::string& why, const std::string& cell);

    template <class FD, class M>
    static void Convert(const char* typeName, const FD& fd, const std::string& cell, M& out) {
        std::string why;
        bool ok = true;
        if constexpr (std::is_same_v<M, int>) {
            ok = ParseInt(cell, out, &why);
            if (!ok) ConversionFailed(typeName, "int", fd.name, why, cell);
        } else if constexpr (std::is_same_v<M, float>) {
            ok = ParseFloat(cell, out, &why);
            if (!ok) ConversionFailed(typeName, "float", fd.name, why, cell);
        } else {
            static_assert(std::is_same_v<M, std::string>, "table columns are int, float or string");
            out = Trim(cell);
        }
        if (!ok) out = M{};
    }
};
