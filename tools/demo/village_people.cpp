// The village's people: three villagers who stroll about their corners of
// the square, a bandit lurking by the south-west fields, and what they say;
// and a woodcutter resting in the pine wood's clearing.
#include <span>
#include <stdexcept>
#include <string>

#include "content/big5.h"
#include "content/people_files.h"
#include "content/tables.h"
#include "demo/demo.h"
#include "world/map.h"

namespace velqara::demo {
namespace {

std::string Big5(const char* utf8) {
  const auto text = content::Utf8ToBig5(utf8);
  if (!text) throw std::invalid_argument(std::string("no Big5 form for ") + utf8);
  return *text;
}

struct Villager {
  u32 slot;
  const char* name;  // UTF-8, written in Big5
  u8 shapeId;
  u16 cellX, cellY;                  // where it stands at first
  u16 minX, minY, maxX, maxY;        // the cells it strolls among
  u16 level, hp, ie, strike, guard, agility;
  u32 exp, money;
};

constexpr Villager kVillagers[] = {
    {5, "王大娘", kAuntieWangShape, 259, 251, 258, 250, 263, 254, 2, 90, 20, 8, 8, 10, 0, 0},
    {6, "李漁夫", kFishermanLiShape, 250, 257, 248, 256, 253, 260, 3, 110, 20, 12, 10, 12, 0, 0},
    {7, "小順子", kShunziShape, 264, 247, 262, 246, 268, 249, 1, 60, 10, 5, 5, 16, 0, 0},
    {8, "山賊", kBanditShape, 244, 264, 242, 262, 247, 266, 3, 120, 40, 20, 10, 15, 30, 20},
};

// What they say: talk text with "/nn" for a new line and "/oo" for the end.
constexpr const char* kWangFirst = "王大娘：哎呀，是你啊！/nn村口的山賊又出來搶東西了，/nn你出門可要小心。/oo";
constexpr const char* kWangLater = "王大娘：聽說後山的/nn竹林裡藏著寶物呢。/oo";
constexpr const char* kLi = "李漁夫：今天湖裡的魚/nn特別多，要不要買幾條？/oo";
constexpr const char* kShunziFirst = "小順子：大哥哥，陪我/nn玩捉迷藏好不好？/oo";
constexpr const char* kShunziLater = "小順子：王大娘又在/nn說山賊的事了吧？/nn她最愛嚇唬人了。/oo";
constexpr const char* kBandit = "山賊：此路是我開，/nn此樹是我栽！/nn要想過此路，留下買路財！/oo";

constexpr Villager kWoodcutter = {5, "老樵夫", kWoodcutterShape, 260, 257, 258, 255, 262, 259, 4, 140, 20, 14, 12, 10, 0, 0};
constexpr const char* kWoodcutterSays = "老樵夫：這條小路往東/nn一直通到青石村。/nn池塘邊好像有人掉了東西。/oo";

void AddPeople(PeopleFile& file, const content::MapCells& cells, std::span<const Villager> people) {
  for (const Villager& v : people) {
    if ((cells.Get(4, v.cellX, v.cellY) & 0xFF) != 0)
      throw std::logic_error(std::string(v.name) + " would stand on a blocked cell");
    PersonRecord p = content::BlankPerson();
    content::SetTextField(p.name, Big5(v.name));
    p.shapeId = v.shapeId;
    p.level = v.level;
    p.exp = v.exp;
    p.money = v.money;
    p.affinity1 = 50;
    p.affinity4 = 50;
    p.hp = p.maxHp = v.hp;
    p.ie = p.maxIe = v.ie;
    p.strike = v.strike;
    p.guard = v.guard;
    p.agility = v.agility;
    p.gaugeBase = 10;
    // The bandit chases the party that comes into its box; the villagers stroll.
    p.behaviour = v.shapeId >= 100 && v.shapeId <= 189 ? 1 : 2;
    const MapPixel start = CellToPixel(v.cellX, v.cellY);
    p.startX = start.x;
    p.startY = start.y;
    p.wanderBox[0] = v.minX;
    p.wanderBox[1] = v.minY;
    p.wanderBox[2] = v.maxX;
    p.wanderBox[3] = v.maxY;
    file.people[v.slot] = p;
  }
}

}  // namespace

VillagePeopleFiles BuildVillagePeople(const content::MapCells& cells) {
  PeopleFile file;
  AddPeople(file, cells, kVillagers);

  content::TalkFileWriter talk;
  u32 k = 0;
  auto add = [&](u32 slot, const char* text) -> TalkTrigger& {
    file.triggers[k] = content::TriggerFor(slot, talk.Add(Big5(text)));
    return file.triggers[k++].fields;
  };
  // Auntie Wang warns of the bandit first (which sets the flag), then has
  // other news; the later trigger wins once both hold.
  add(5, kWangFirst).setOnFire[0] = kHeardOfBanditFlag;
  add(5, kWangLater).needSet[0] = kHeardOfBanditFlag;
  add(6, kLi);
  TalkTrigger& shunzi = add(7, kShunziFirst);
  shunzi.needClear[0] = kHeardOfBanditFlag;
  add(7, kShunziLater).needSet[0] = kHeardOfBanditFlag;
  add(8, kBandit);
  return {content::EncodePeopleFile(file), talk.bytes()};
}

VillagePeopleFiles BuildForestPeople(const content::MapCells& cells) {
  PeopleFile file;
  AddPeople(file, cells, std::span(&kWoodcutter, 1));
  content::TalkFileWriter talk;
  file.triggers[0] = content::TriggerFor(kWoodcutter.slot, talk.Add(Big5(kWoodcutterSays)));
  return {content::EncodePeopleFile(file), talk.bytes()};
}

}  // namespace velqara::demo
