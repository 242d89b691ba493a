/*
 * Changes the player's skin record under an ownership rule and converts it to and from JSON.
 * BuySkin and SetCurrentSkin both ask SkinOwned first: a purchase needs the id to be absent,
 * wearing it needs the id to be present. FromJson fills a fresh record field by field and stops at
 * the first required member that does not fit.
 */
#include "game/data/SkinSoftData.h"

#include <algorithm>
#include <limits>
#include <nlohmann/json.hpp>

namespace game {
namespace {

using Json = nlohmann::ordered_json;

// Unsigned values are tested first because the library also reports them as integers, and one
// above the int64 range would wrap when read as signed. So 3000000000 is refused here, and 4.0 is
// refused as a float.
bool IsInt32(const Json& value) {
    if (value.is_number_unsigned()) {
        return value.get<uint64_t>() <= static_cast<uint64_t>(std::numeric_limits<int>::max());
    }
    if (value.is_number_integer()) {
        const auto number = value.get<int64_t>();
        return number >= std::numeric_limits<int>::min() &&
               number <= std::numeric_limits<int>::max();
    }
    return false;
}

// Reads a list of whole numbers; false when `value` is not one.
bool ReadIds(const Json& value, std::vector<int>& ids, bool unique) {
    if (!value.is_array()) {
        return false;
    }
    ids.clear();
    for (const auto& element : value) {
        if (!IsInt32(element)) {
            return false;
        }
        const int id = element.get<int>();
        // With `unique`, [0,4,0] becomes [0,4], the first occurrence keeping its place.
        if (!unique || std::find(ids.begin(), ids.end(), id) == ids.end()) {
            ids.push_back(id);
        }
    }
    return true;
}

}  // namespace

SkinSoftData::SkinSoftData(int id) : cs(id), lss{id} {}

bool SkinSoftData::SkinOwned(int idSkin) const {
    return std::find(lss.begin(), lss.end(), idSkin) != lss.end();
}

bool SkinSoftData::BuySkin(int idSkin) {
    if (SkinOwned(idSkin)) {
        return false;
    }
    lss.push_back(idSkin);
    return true;
}

bool SkinSoftData::SetCurrentSkin(int idSkin) {
    if (!SkinOwned(idSkin)) {
        return false;
    }
    cs = idSkin;
    return true;
}

std::string SkinSoftData::ToJson() const {
    // An ordered object writes its members in the order they are assigned here.
    Json json = Json::object();
    json["cs"] = cs;
    json["lss"] = lss;
    json["listAdsWatch"] = listAdsWatch;
    return json.dump();
}

engine::Result<SkinSoftData> SkinSoftData::FromJson(std::string_view text) {
    // The last argument turns exceptions off, so malformed text comes back as a discarded value.
    const Json json = Json::parse(text.begin(), text.end(), nullptr, false);
    if (json.is_discarded()) {
        return engine::Failure{"not valid JSON"};
    }
    if (!json.is_object()) {
        return engine::Failure{"not a JSON object"};
    }
    SkinSoftData record;
    const auto cs = json.find("cs");
    if (cs == json.end() || !IsInt32(*cs)) {
        return engine::Failure{"\"cs\" is missing or not a whole number"};
    }
    record.cs = cs->get<int>();
    const auto lss = json.find("lss");
    if (lss == json.end() || !ReadIds(*lss, record.lss, true)) {
        return engine::Failure{"\"lss\" is missing or not a list of whole numbers"};
    }
    // Nothing reads this list; a bad one is dropped rather than costing the player the record.
    const auto ads = json.find("listAdsWatch");
    if (ads != json.end() && !ReadIds(*ads, record.listAdsWatch, false)) {
        // ReadIds stops at the bad element and keeps those before it: [1,"x"] would leave 1
        // behind.
        record.listAdsWatch.clear();
    }
    return record;
}

}  // namespace game
