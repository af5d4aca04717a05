// The village's people: three villagers who stroll about their corners of
// the square, a bandit lurking by the south-west fields, and what they say;
// and a woodcutter resting in the pine wood's clearing.
#include <array>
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

// A person's side in a fight: elements, what its two attacks are (card
// value and power; no effect animation), what it may drop (objects
// dropBase .. dropBase + 3) and the battle gauge's pace (ready after
// 24 x gaugeBase / 1000 frames of 43 ms).
struct Fighting {
  u8 affinity1 = 50, affinity4 = 50;
  std::array<PersonAttack, 2> attacks{};
  u8 dropBase = 0;
  u16 gaugeBase = 4000;
  u16 defeatFlag = 0;  // set once this person is beaten and gone; no escape from him
};

struct Villager {
  u32 slot;
  const char* name;  // UTF-8, written in Big5
  u8 shapeId;
  u16 cellX, cellY;                  // where it stands at first
  u16 minX, minY, maxX, maxY;        // the cells it strolls among
  u16 level, hp, ie, strike, guard, agility;
  u32 exp, money;
  Fighting fighting{};
};

// The bandit: strong in element 1, a quick cut (card value 4) and a heavy
// overhead chop (value 7), a little slower to ready than the hero; he may
// drop a medicine or the wine (objects 1 .. 4). Beaten, he is gone for good
// (kBanditDefeatedFlag); there is no running from him.
constexpr Fighting kBanditFighting = {70, 40, {{{0, 4, 10, {}}, {0, 7, 35, {}}}}, 1, 3600, kBanditDefeatedFlag};

constexpr Villager kVillagers[] = {
    {5, "王大娘", kAuntieWangShape, 259, 251, 258, 250, 263, 254, 2, 90, 20, 8, 8, 10, 0, 0},
    {6, "李漁夫", kFishermanLiShape, 250, 257, 248, 256, 253, 260, 3, 110, 20, 12, 10, 12, 0, 0},
    {7, "小順子", kShunziShape, 264, 247, 262, 246, 268, 249, 1, 60, 10, 5, 5, 16, 0, 0},
    {8, "山賊", kBanditShape, 244, 264, 242, 262, 247, 266, 5, 320, 60, 70, 30, 15, 120, 60, kBanditFighting},
};

// What they say, in the toolkit's text form: "/h060 " a portrait (below 54
// on the left, the others on the right), "/nn " a new line, "/pp " a page
// break, "/c02 " red text for the page, "/g001 " a gift (object 1, the wound
// medicine), "/oo" the end. Thirteen characters fit on a line.
constexpr const char* kWangFirst =
    "/h060 王大娘：哎呀，是你啊！/nn 村口的山賊又出來/nn 搶東西了。/pp "
    "/h002 林逸風：山賊在哪裡？/pp "
    "/h060 王大娘：就在西南邊的/nn 田地旁。你出門/nn 可要小心。/pp "
    "/h060 王大娘：這顆大還丹/nn 你帶在身上，/nn 以防萬一。/g002 /pp "
    "/h002 林逸風：多謝大娘！/oo";
constexpr const char* kWangLater = "/h060 王大娘：聽說後山的/nn 竹林裡藏著寶物呢。/oo";
constexpr const char* kLiFirst =
    "/h061 李漁夫：今天湖裡的魚/nn 特別多！/pp "
    "/h061 李漁夫：少俠看來走了/nn 不少路，這包藥/nn 你拿去吧。/g001 /pp "
    "/h002 林逸風：多謝大叔！/oo";
constexpr const char* kLi = "/h061 李漁夫：今天湖裡的魚/nn 特別多，要不要/nn 買幾條？/oo";
constexpr const char* kShunziFirst =
    "/h062 小順子：大哥哥，陪我/nn 玩捉迷藏好不好？/pp "
    "/h002 林逸風：下次吧，/nn 我還有事要辦。/oo";
// Until he has given it, Shunzi gives the hero the bronze key he found by
// the well (the key the old crates by the square take).
constexpr const char* kShunziKey =
    "/h062 小順子：大哥哥，這把/nn 鑰匙是我在井邊/nn 撿到的，送給你！/g011 /pp "
    "/h002 林逸風：多謝你，/nn 小順子。/oo";
constexpr const char* kShunziLater = "/h062 小順子：王大娘又在/nn 說山賊的事了吧？/nn 她最愛嚇唬人了。/oo";
constexpr const char* kBandit =
    "/h130 山賊：此路是我開，/nn 此樹是我栽！/pp "
    "/c02 山賊：要想過此路，/nn 留下買路財！/pp "
    "/c00 /h002 林逸風：好大的口氣。/oo";

constexpr Villager kWoodcutter = {5, "老樵夫", kWoodcutterShape, 260, 257, 258, 255, 262, 259, 4, 140, 20, 14, 12, 10, 0, 0};
constexpr const char* kWoodcutterSays =
    "/h063 老樵夫：這條小路往東/nn 一直通到青石村。/pp "
    "/h063 老樵夫：池塘邊好像/nn 有人掉了東西，/nn 你去看看吧。/oo";

constexpr const char* kAllTalks[] = {kWangFirst,   kWangLater, kLiFirst, kLi,           kShunziFirst,
                                     kShunziLater, kShunziKey, kBandit,  kWoodcutterSays};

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
    p.affinity1 = v.fighting.affinity1;
    p.affinity4 = v.fighting.affinity4;
    p.hp = p.maxHp = v.hp;
    p.ie = p.maxIe = v.ie;
    p.strike = v.strike;
    p.guard = v.guard;
    p.agility = v.agility;
    p.gaugeBase = v.fighting.gaugeBase;
    p.attacks[0] = v.fighting.attacks[0];
    p.attacks[1] = v.fighting.attacks[1];
    p.dropBase = v.fighting.dropBase;
    p.defeatFlag = v.fighting.defeatFlag;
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
    file.triggers[k] = content::TriggerFor(slot, talk.Add(TalkText(text)));
    return file.triggers[k++].fields;
  };
  // Auntie Wang warns of the bandit first (which sets the flag), then has
  // other news; the later trigger wins once both hold.
  add(5, kWangFirst).setOnFire[0] = kHeardOfBanditFlag;
  add(5, kWangLater).needSet[0] = kHeardOfBanditFlag;
  // Fisherman Li gives a medicine once; then he only sells fish.
  add(6, kLiFirst).setOnFire[0] = kLiGiftFlag;
  add(6, kLi).needSet[0] = kLiGiftFlag;
  TalkTrigger& shunzi = add(7, kShunziFirst);
  shunzi.needClear[0] = kHeardOfBanditFlag;
  add(7, kShunziLater).needSet[0] = kHeardOfBanditFlag;
  TalkTrigger& key = add(7, kShunziKey);
  key.needClear[0] = kShunziKeyFlag;
  key.setOnFire[0] = kShunziKeyFlag;
  add(8, kBandit);
  return {content::EncodePeopleFile(file), talk.bytes()};
}

VillagePeopleFiles BuildForestPeople(const content::MapCells& cells) {
  PeopleFile file;
  AddPeople(file, cells, std::span(&kWoodcutter, 1));
  content::TalkFileWriter talk;
  file.triggers[0] = content::TriggerFor(kWoodcutter.slot, talk.Add(TalkText(kWoodcutterSays)));
  return {content::EncodePeopleFile(file), talk.bytes()};
}

std::string TalkBig5Texts() {
  std::string all;
  for (const char* text : kAllTalks) {
    const content::Bytes bytes = TalkText(text);
    all.append(bytes.begin(), bytes.end());
  }
  for (const Villager& v : kVillagers) all += Big5(v.name);
  all += Big5(kWoodcutter.name);
  return all + SayBig5Texts();
}

}  // namespace velqara::demo
