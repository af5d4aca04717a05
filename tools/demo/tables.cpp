#include "demo/tables.h"

#include <array>
#include <stdexcept>
#include <string>

#include "content/big5.h"
#include "content/tables.h"
#include "demo/places.h"

namespace velqara::demo {
namespace {

// The five party members, in party slot order. gaugeBase paces the battle:
// a fighter is ready after 24 x gaugeBase / 1000 battle frames of 43 ms at
// the default battle speed, about 3 s for the hero and less for the nimble.
// Internal energy is kept within reach of the moves' costs, so that the
// costlier moves stay out of reach at first.
struct PartyMember {
  const char* name;  // Big5
  u8 faceId, shapeId;
  u16 level;
  u32 exp, money;
  u8 affinity1, affinity4;
  u16 hp, ie, strike, guard, agility, gaugeBase;
  u8 timeValue;
};
constexpr PartyMember kParty[] = {
  {"\xAA\x4C\xB6\x68\xAD\xB7" /* 林逸風 */, 1, 2, 6, 1200, 120, 60, 45, 360, 160, 52, 34, 40, 3000, 10},
  {"\xC4\xAC\xB4\xB8" /* 蘇晴 */, 2, 3, 5, 950, 80, 35, 70, 280, 150, 40, 28, 52, 2600, 10},
  {"\xA5\xDB\xAA\xEA" /* 石虎 */, 3, 4, 7, 1500, 40, 75, 30, 460, 140, 64, 46, 30, 3400, 10},
  {"\xA5\xD5\xB6\xB3\xA4\x6C" /* 白雲子 */, 4, 3, 12, 4200, 300, 50, 55, 520, 240, 78, 60, 58, 2500, 10},
  {"\xA4\x70\xBD\xBA" /* 小蝶 */, 5, 2, 3, 400, 20, 40, 60, 210, 60, 30, 22, 48, 2800, 10},
};

struct DemoObject {
  const char* name;  // Big5
  u8 power;
  u32 price;
  std::array<u8, 8> mods;  // mod1, mod4, modHp, modIe, modStrike, modGuard, modAgility, modTime
  u8 effect, usable, keyObject;
  const char* description;  // Big5
};
constexpr DemoObject kObjects[] = {
  {"\xAA\xF7\xB3\xD0\xC3\xC4" /* 金創藥 */, 0, 30, {100, 100, 130, 100, 100, 100, 100, 100}, 0, 1, 0,
   "\xA5\x7E\xB6\xCB\xA8\x7D\xC3\xC4\xA1\x41\xA6\x5E\xB4\x5F\xA4\x54\xA6\xA8\xC5\xE9\xA4\x4F\xA1\x43" /* 外傷良藥，回復三成體力。 */},
  {"\xA4\x6A\xC1\xD9\xA4\xA6" /* 大還丹 */, 0, 400, {100, 100, 200, 150, 100, 100, 100, 100}, 0, 1, 0,
   "\xA4\xD6\xAA\x4C\xAF\xB5\xBB\x73\xA1\x41\xC5\xE9\xA4\x4F\xA5\xFE\xBA\xA1\xA1\x41\xA4\xBA\xA4\x4F\xA6\x5E\xB4\x5F\xA4\xAD\xA6\xA8\xA1\x43" /* 少林秘製，體力全滿，內力回復五成。 */},
  {"\xB2\x4D\xA4\xDF\xB4\xB2" /* 清心散 */, 0, 60, {100, 100, 100, 140, 100, 100, 100, 100}, 0, 1, 0,
   "\xB2\x4D\xA4\xDF\xB9\xE7\xAF\xAB\xA1\x41\xA6\x5E\xB4\x5F\xA5\x7C\xA6\xA8\xA4\xBA\xA4\x4F\xA1\x43" /* 清心寧神，回復四成內力。 */},
  {"\xAA\xEA\xB0\xA9\xB0\x73" /* 虎骨酒 */, 0, 120, {100, 100, 115, 100, 105, 100, 100, 100}, 0, 1, 0,
   "\xAF\x50\xB0\x73\xA4\x40\xB3\xFD\xA1\x41\xB5\x79\xBC\x57\xA4\x4F\xB9\x44\xA1\x43" /* 烈酒一壺，稍增力道。 */},
  {"\xC5\x4B\xBC\x43" /* 鐵劍 */, 30, 150, {100, 100, 100, 100, 110, 100, 100, 100}, 0, 0, 0,
   "\xB4\x4D\xB1\x60\xC5\x4B\xBC\x43\xA1\x41\xB3\xD3\xA6\x62\xB6\x58\xA4\xE2\xA1\x43" /* 尋常鐵劍，勝在趁手。 */},
  {"\xAB\x43\xBF\xFB\xBC\x43" /* 青鋼劍 */, 55, 600, {100, 100, 100, 100, 120, 100, 105, 100}, 0, 0, 0,
   "\xAB\x43\xBF\xFB\xA5\xB4\xB3\x79\xA1\x41\xAB\x64\xC5\x4B\xA6\x70\xAA\x64\xA1\x43" /* 青鋼打造，削鐵如泥。 */},
  {"\xA5\xAC\xA6\xE7" /* 布衣 */, 0, 80, {100, 100, 100, 100, 100, 110, 100, 100}, 0, 0, 0,
   "\xB2\xCA\xA5\xAC\xB5\x75\xA6\xE7\xA1\x41\xB2\xE1\xB3\xD3\xA9\xF3\xB5\x4C\xA1\x43" /* 粗布短衣，聊勝於無。 */},
  {"\xA4\xFB\xA5\xD6\xA5\xD2" /* 牛皮甲 */, 0, 320, {100, 100, 100, 100, 100, 120, 95, 100}, 0, 0, 0,
   "\xA4\xFB\xA5\xD6\xB5\x76\xBB\x73\xA1\x41\xBE\xD7\xB1\x6F\xA4\x4D\xBC\x43\xA1\x43" /* 牛皮硝製，擋得刀劍。 */},
  {"\xAD\xB8\xBD\xC0\xA5\xDB" /* 飛蝗石 */, 40, 20, {100, 100, 100, 100, 100, 100, 100, 100}, 0, 0, 0,
   "\xC2\x59\xA6\x56\xBC\xC4\xA4\x48\xAA\xBA\xA5\xDB\xA4\x6C\xA1\x43" /* 擲向敵人的石子。 */},
  {"\xAB\x43\xA5\xC9\xA8\xD8" /* 青玉佩 */, 0, 0, {100, 100, 100, 100, 100, 100, 100, 100}, 0, 0, 1,
   "\xAE\x76\xA4\xF7\xA9\xD2\xC3\xD8\xAA\xBA\xA5\xC9\xA8\xD8\xA1\x41\xA8\xE8\xB5\xDB\xA4\x40\xAD\xD3\xAA\x4C\xA6\x72\xA1\x43" /* 師父所贈的玉佩，刻著一個林字。 */},
  {"\xBB\xC9\xC6\x5F\xB0\xCD" /* 銅鑰匙 */, 0, 0, {100, 100, 100, 100, 100, 100, 100, 100}, 0, 0, 1,
   "\xA4\x70\xB6\xB6\xA4\x6C\xA6\x62\xA4\xAB\xC3\xE4\xBE\xDF\xA8\xEC\xAA\xBA\xBB\xC9\xC6\x5F\xB0\xCD\xA1\x41"
   "\xA6\xFC\xA5\x47\xAF\xE0\xA5\xB4\xB6\x7D\xA7\xF8\xB8\xCC\xAA\xBA\xA4\xEC\xBD\x63\xA1\x43" /* 小順子在井邊撿到的銅鑰匙，似乎能打開村裡的木箱。 */},
  {"\xC4\x43\xC0\x59" /* 饅頭 */, 0, 10, {100, 100, 110, 100, 100, 100, 100, 100}, 0, 1, 0,
   "\xBC\xF6\xC4\xCB\xC4\xCB\xAA\xBA\xC4\x43\xC0\x59\xA1\x41\xA6\x5E\xB4\x5F\xA4\x40\xA6\xA8\xC5\xE9\xA4\x4F\xA1\x43" /* 熱騰騰的饅頭，回復一成體力。 */},
  {"\xBF\x7D\xB8\xAC\xC4\xAA" /* 糖葫蘆 */, 0, 15, {100, 100, 100, 115, 100, 100, 100, 100}, 0, 1, 0,
   "\xBB\xC4\xB2\xA2\xA5\x69\xA4\x66\xA1\x41\xA6\x59\xA4\x46\xBA\xEB\xAF\xAB\xA4\x40\xAE\xB6\xA1\x41\xA6\x5E\xB4\x5F\xA4\xD6"
   "\xB3\x5C\xA4\xBA\xA4\x4F\xA1\x43" /* 酸甜可口，吃了精神一振，回復少許內力。 */},
  {"\xA5\xAD\xA6\x77\xB2\xC5" /* 平安符 */, 0, 90, {100, 100, 100, 100, 100, 105, 100, 100}, 0, 0, 0,
   "\xBC\x71\xB8\xCC\xA8\x44\xA8\xD3\xAA\xBA\xA5\xAD\xA6\x77\xB2\xC5\xA1\x41\xA8\xD8\xA6\x62\xA8\xAD\xA4\x57\xB5\x79\xBC\x57"
   "\xA8\xBE\xBF\x6D\xA1\x43" /* 廟裡求來的平安符，佩在身上稍增防禦。 */},
  {"\xB6\xC2\xAD\xB7\xA5\x4F" /* 黑風令 */, 0, 0, {100, 100, 100, 100, 100, 100, 100, 100}, 0, 0, 1,
   "\xB6\xC2\xA9\xB3\xAA\xF7\xA6\x72\xAA\xBA\xA5\x4F\xB5\x50\xA1\x41\xA8\xE8\xB5\xDB\xA4\x40\xAD\xD3\xAD\xB7\xA6\x72\xA1\x41"
   "\xB6\xC2\xAD\xB7\xB9\xEB\xAA\xBA\xA4\x48\xBB\x7B\xB1\x6F\xA5\xA6\xA1\x43" /* 黑底金字的令牌，刻著一個風字，黑風寨的人認得它。 */},
  {"\xBB\xC8\xBE\x76\xC2\xAF" /* 銀髮簪 */, 0, 0, {100, 100, 100, 100, 100, 100, 100, 100}, 0, 0, 1,
   "\xA7\xF5\xBA\xAE\xA4\xD2\xA4\x60\xA9\x64\xAF\x64\xA4\x55\xAA\xBA\xBB\xC8\xC2\xAF\xA1\x41\xC2\xAF\xC0\x59\xC0\x4A\xB5\xDB"
   "\xA4\x40\xB1\xF8\xA4\x70\xB3\xBD\xA1\x43" /* 李漁夫亡妻留下的銀簪，簪頭雕著一條小魚。 */},
};
static_assert(std::size(kObjects) == kLiHairpin, "the story's objects keep their numbers");

// Moves 1..49: five schools of ten forms (the last school nine), so that the
// numbers the party's fixed move lists name are all real moves. Move k is
// form (k - 1) % 10 of school (k - 1) / 10.
constexpr const char* kMoveNames[] = {
  "\xAC\x79\xB6\xB3\xAE\xB1" /* 流雲拳 */,
  "\xB0\x6C\xAD\xB7\xAE\xB1" /* 追風拳 */,
  "\xAF\x7D\xA4\x73\xAE\xB1" /* 破山拳 */,
  "\xB8\xA8\xB8\xAD\xAE\xB1" /* 落葉拳 */,
  "\xC5\xE5\xB9\x70\xAE\xB1" /* 驚雷拳 */,
  "\xA6\x5E\xC0\x73\xAE\xB1" /* 回龍拳 */,
  "\xAD\xB8\xB3\xB7\xAE\xB1" /* 飛雪拳 */,
  "\xBA\xD1\xAA\x69\xAE\xB1" /* 碧波拳 */,
  "\xAF\x50\xA4\xF5\xAE\xB1" /* 烈火拳 */,
  "\xA4\xD1\xD3\x5C\xAE\xB1" /* 天罡拳 */,
  "\xAC\x79\xB6\xB3\xBC\x43" /* 流雲劍 */,
  "\xB0\x6C\xAD\xB7\xBC\x43" /* 追風劍 */,
  "\xAF\x7D\xA4\x73\xBC\x43" /* 破山劍 */,
  "\xB8\xA8\xB8\xAD\xBC\x43" /* 落葉劍 */,
  "\xC5\xE5\xB9\x70\xBC\x43" /* 驚雷劍 */,
  "\xA6\x5E\xC0\x73\xBC\x43" /* 回龍劍 */,
  "\xAD\xB8\xB3\xB7\xBC\x43" /* 飛雪劍 */,
  "\xBA\xD1\xAA\x69\xBC\x43" /* 碧波劍 */,
  "\xAF\x50\xA4\xF5\xBC\x43" /* 烈火劍 */,
  "\xA4\xD1\xD3\x5C\xBC\x43" /* 天罡劍 */,
  "\xAC\x79\xB6\xB3\xA4\x4D" /* 流雲刀 */,
  "\xB0\x6C\xAD\xB7\xA4\x4D" /* 追風刀 */,
  "\xAF\x7D\xA4\x73\xA4\x4D" /* 破山刀 */,
  "\xB8\xA8\xB8\xAD\xA4\x4D" /* 落葉刀 */,
  "\xC5\xE5\xB9\x70\xA4\x4D" /* 驚雷刀 */,
  "\xA6\x5E\xC0\x73\xA4\x4D" /* 回龍刀 */,
  "\xAD\xB8\xB3\xB7\xA4\x4D" /* 飛雪刀 */,
  "\xBA\xD1\xAA\x69\xA4\x4D" /* 碧波刀 */,
  "\xAF\x50\xA4\xF5\xA4\x4D" /* 烈火刀 */,
  "\xA4\xD1\xD3\x5C\xA4\x4D" /* 天罡刀 */,
  "\xAC\x79\xB6\xB3\xB4\x78" /* 流雲掌 */,
  "\xB0\x6C\xAD\xB7\xB4\x78" /* 追風掌 */,
  "\xAF\x7D\xA4\x73\xB4\x78" /* 破山掌 */,
  "\xB8\xA8\xB8\xAD\xB4\x78" /* 落葉掌 */,
  "\xC5\xE5\xB9\x70\xB4\x78" /* 驚雷掌 */,
  "\xA6\x5E\xC0\x73\xB4\x78" /* 回龍掌 */,
  "\xAD\xB8\xB3\xB7\xB4\x78" /* 飛雪掌 */,
  "\xBA\xD1\xAA\x69\xB4\x78" /* 碧波掌 */,
  "\xAF\x50\xA4\xF5\xB4\x78" /* 烈火掌 */,
  "\xA4\xD1\xD3\x5C\xB4\x78" /* 天罡掌 */,
  "\xAC\x79\xB6\xB3\xA5\x5C" /* 流雲功 */,
  "\xB0\x6C\xAD\xB7\xA5\x5C" /* 追風功 */,
  "\xAF\x7D\xA4\x73\xA5\x5C" /* 破山功 */,
  "\xB8\xA8\xB8\xAD\xA5\x5C" /* 落葉功 */,
  "\xC5\xE5\xB9\x70\xA5\x5C" /* 驚雷功 */,
  "\xA6\x5E\xC0\x73\xA5\x5C" /* 回龍功 */,
  "\xAD\xB8\xB3\xB7\xA5\x5C" /* 飛雪功 */,
  "\xBA\xD1\xAA\x69\xA5\x5C" /* 碧波功 */,
  "\xAF\x50\xA4\xF5\xA5\x5C" /* 烈火功 */,
};
// The schools' card suits, the internal energy their forms cost, and the
// description every form of them shares.
constexpr u8 kSchoolCategory[] = {1, 2, 4, 8, 0};
constexpr u16 kSchoolFirstCost[] = {10, 14, 18, 28, 4};
constexpr u16 kSchoolCostStep[] = {8, 10, 12, 12, 3};
constexpr const char* kSchoolText[] = {
  "\xAE\xB1\xAA\x6B\xAD\xE8\xB2\x72\xA1\x41\xAA\xF1\xA8\xAD\xB7\x69\xC0\xBB\xA1\x43" /* 拳法剛猛，近身搏擊。 */,
  "\xBC\x43\xA8\xAB\xBB\xB4\xC6\x46\xA1\x41\xA5\x48\xA7\xD6\xA8\xEE\xBC\xC4\xA1\x43" /* 劍走輕靈，以快制敵。 */,
  "\xA4\x4D\xB6\xD5\xA8\x49\xB6\xAF\xA1\x41\xA4\x6A\xB6\x7D\xA4\x6A\xC2\xF3\xA1\x43" /* 刀勢沉雄，大開大闔。 */,
  "\xB4\x78\xA4\x4F\xB4\xFD\xAB\x70\xA1\x41\xB9\x6A\xAA\xC5\xB6\xCB\xA4\x48\xA1\x43" /* 掌力渾厚，隔空傷人。 */,
  "\xA4\xBA\xAE\x61\xA4\xDF\xAA\x6B\xA1\x41\xBD\xD5\xAE\xA7\xB9\x42\xAE\xF0\xA1\x43" /* 內家心法，調息運氣。 */,
};

// The opponents. The bandits are strong in element 1 and cut quickly or
// chop hard; the guards of the fort thrust with spears; the chief swings a
// great saber, and his second attack is the ground-shaking slam with his own
// effect. The village's bandit and the ambushers may drop a medicine or the
// wine (objects 1 .. 4), the chief one of the weapons and armour (5 .. 8).
constexpr u8 Card(u8 value, u8 element) { return static_cast<u8>(value << 4 | element); }
constexpr Opponent kVillageBandit = {"山賊", 130, 5, 320, 60, 70, 30, 15, 120, 60, 70, 40,
                                     {{0, 4, 10, {}}, {0, 7, 35, {}}}, 1, 3600};
constexpr Opponent kAmbusher = {"黑風嘍囉", 130, 5, 200, 50, 54, 28, 18, 150, 40, 65, 45,
                                {{0, Card(4, 1), 10, {}}, {0, Card(2, 4), 25, {}}}, 1, 3800};
constexpr Opponent kFortGuard = {"黑風寨守衛", 132, 7, 300, 60, 55, 30, 22, 200, 60, 40, 70,
                                 {{0, Card(5, 2), 15, {}}, {0, Card(3, 8), 35, {}}}, 1, 3400};
constexpr Opponent kBanditChief = {"黑風寨主", 131, 9, 650, 60, 66, 40, 25, 800, 300, 80, 30,
                                   {{0, Card(6, 1), 30, {}}, {kChiefEffect, Card(8, 8), 70, {}}}, 5, 2800};

}  // namespace

const Opponent& VillageBandit() { return kVillageBandit; }
const Opponent& Ambusher() { return kAmbusher; }
const Opponent& FortGuard() { return kFortGuard; }
const Opponent& BanditChief() { return kBanditChief; }

PersonRecord OpponentRecord(const Opponent& o) {
  PersonRecord p = content::BlankPerson();
  const auto name = content::Utf8ToBig5(o.name);
  if (!name) throw std::invalid_argument(std::string("no Big5 form for ") + o.name);
  content::SetTextField(p.name, *name);
  p.shapeId = o.shapeId;
  p.level = o.level;
  p.exp = o.exp;
  p.money = o.money;
  p.affinity1 = o.affinity1;
  p.affinity4 = o.affinity4;
  p.hp = p.maxHp = o.hp;
  p.ie = p.maxIe = o.ie;
  p.strike = o.strike;
  p.guard = o.guard;
  p.agility = o.agility;
  p.gaugeBase = o.gaugeBase;
  p.attacks[0] = o.attacks[0];
  p.attacks[1] = o.attacks[1];
  p.dropBase = o.dropBase;
  return p;
}

content::Bytes BuildPeople() {
  std::vector<PersonRecord> people;
  for (const PartyMember& m : kParty) {
    PersonRecord p = content::BlankPerson();
    content::SetTextField(p.name, m.name);
    p.faceId = m.faceId;
    p.shapeId = m.shapeId;
    p.level = m.level;
    p.exp = m.exp;
    // A little way to the next level: the village's bandit is worth it.
    p.expNext = m.exp + m.exp / 12;
    p.money = m.money;
    p.affinity1 = m.affinity1;
    p.affinity4 = m.affinity4;
    p.hp = p.maxHp = m.hp;
    p.ie = p.maxIe = m.ie;
    p.strike = m.strike;
    p.guard = m.guard;
    p.agility = m.agility;
    p.gaugeBase = m.gaugeBase;
    p.timeValue = m.timeValue;
    if (&m == &kParty[0]) p.specialObject = kHeroKeepsake;
    people.push_back(p);
  }
  return content::BuildPeopleTable(people);
}

std::string TableBig5Texts() {
  std::string all;
  for (const PartyMember& m : kParty) all += m.name;
  for (const DemoObject& o : kObjects) all += std::string(o.name) + o.description;
  for (const char* name : kMoveNames) all += name;
  for (const char* text : kSchoolText) all += text;
  for (const Opponent* o : {&kVillageBandit, &kAmbusher, &kFortGuard, &kBanditChief})
    if (const auto name = content::Utf8ToBig5(o->name)) all += *name;
  return all;
}

content::Bytes BuildObjects() {
  std::vector<ObjectEntry> objects;
  for (const DemoObject& d : kObjects) {
    ObjectEntry o = content::BlankObject();
    content::SetTextField(o.name, d.name);
    o.power = d.power;
    o.price = d.price;
    o.mod1 = d.mods[0];
    o.mod4 = d.mods[1];
    o.modHp = d.mods[2];
    o.modIe = d.mods[3];
    o.modStrike = d.mods[4];
    o.modGuard = d.mods[5];
    o.modAgility = d.mods[6];
    o.modTime = d.mods[7];
    o.effect = d.effect;
    o.usable = d.usable;
    o.keyObject = d.keyObject;
    content::SetTextField(o.description, d.description);
    objects.push_back(o);
  }
  return content::BuildObjectTable(objects);
}

content::Bytes BuildMoves() {
  std::vector<MoveEntry> moves;
  for (u32 k = 0; k < std::size(kMoveNames); ++k) {
    const u32 form = k % 10, school = k / 10;
    MoveEntry m = content::BlankMove();
    content::SetTextField(m.name, kMoveNames[k]);
    // Later forms hit harder and cost more; inner-strength forms are cheap,
    // the palm's even the first form dear.
    m.power = static_cast<u8>(school == 4 ? 5 + 3 * form : 10 + 6 * form + 2 * school);
    m.cost = static_cast<u16>(kSchoolFirstCost[school] + kSchoolCostStep[school] * form);
    m.category = kSchoolCategory[school];
    content::SetTextField(m.description, kSchoolText[school]);
    moves.push_back(m);
  }
  return content::BuildMoveTable(moves);
}

}  // namespace velqara::demo
