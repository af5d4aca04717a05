// The people of the demo's maps and what they say: the villagers who stroll
// about the square, the bandit lurking by the south-west fields and 蘇晴
// keeping watch while the others are away; the woodcutter in the pine wood's
// clearing, the two ambushers and 石虎, who wait off the map for the ambush;
// the elder and his granddaughter in the hall; the fort's gatekeeper, its
// guards, 小蝶 in her cage and the chief.
//
// A person's talk is the last of its triggers whose flags hold, so each
// person's triggers run from the plainest to the most particular: what
// everybody says in passing, then what they say before, during and after
// the quest, then the one-time talks (a gift, a request) that wait for their
// moment.
#include <array>
#include <initializer_list>
#include <span>
#include <stdexcept>
#include <string>

#include "content/big5.h"
#include "content/people_files.h"
#include "content/tables.h"
#include "demo/demo.h"
#include "demo/places.h"
#include "demo/story.h"
#include "demo/tables.h"
#include "world/map.h"

namespace velqara::demo {
namespace {

std::string Big5(const char* utf8) {
  const auto text = content::Utf8ToBig5(utf8);
  if (!text) throw std::invalid_argument(std::string("no Big5 form for ") + utf8);
  return *text;
}

struct Person {
  u32 slot;
  const char* name;  // UTF-8, written in Big5
  u8 shapeId;
  u16 cellX, cellY;            // where it stands at first
  u16 minX, minY, maxX, maxY;  // the cells it strolls among (a hostile one chases the party in them)
  const Opponent* fights = nullptr;
  u16 defeatFlag = 0;   // set once this person is beaten and gone; no escape from him
  bool offMap = false;  // kept off the map until a script puts it there
};

// A flag list of a trigger: up to four flags.
using Flags = std::initializer_list<u32>;

class PeopleWriter {
 public:
  explicit PeopleWriter(const content::MapCells& cells) : cells_(cells) {}

  void Add(const Person& v) {
    if (!v.offMap && (cells_.Get(4, v.cellX, v.cellY) & 0xFF) != 0)
      throw std::logic_error(std::string(v.name) + " would stand on a blocked cell");
    PersonRecord p = content::BlankPerson();
    if (v.fights) {
      p = OpponentRecord(*v.fights);
      p.defeatFlag = v.defeatFlag;
    } else {
      // Those who never fight have a villager's strength.
      p.level = 3;
      p.hp = p.maxHp = 100;
      p.ie = p.maxIe = 20;
      p.strike = p.guard = p.agility = 10;
      p.gaugeBase = 4000;
    }
    content::SetTextField(p.name, Big5(v.name));
    p.shapeId = v.shapeId;
    // Hostile people chase the party that comes into their box; the others
    // stroll in theirs (the party's own shapes stand still wherever they are).
    p.behaviour = v.shapeId >= 100 && v.shapeId <= 189 ? 1 : 2;
    if (!v.offMap) {
      const MapPixel start = CellToPixel(v.cellX, v.cellY);
      p.startX = start.x;
      p.startY = start.y;
    }
    p.wanderBox[0] = v.minX;
    p.wanderBox[1] = v.minY;
    p.wanderBox[2] = v.maxX;
    p.wanderBox[3] = v.maxY;
    file_.people[v.slot] = p;
    names_ += Big5(v.name);
  }

  // A talk of the person in `slot` when the flags `need` are set and
  // `clear` clear; it sets `sets` when it is chosen.
  void Talk(u32 slot, const char* text, Flags need = {}, Flags clear = {}, Flags sets = {}) {
    if (count_ == file_.triggers.size()) throw std::logic_error("too many talk triggers");
    TalkTriggerRecord& t = file_.triggers[count_++];
    t = content::TriggerFor(slot, talk_.Add(TalkText(Plain(text).c_str())));
    auto fill = [](std::array<u32, 4>& to, Flags from) {
      if (from.size() > to.size()) throw std::logic_error("a talk trigger takes four flags a list");
      std::size_t i = 0;
      for (u32 f : from) to[i++] = f;
    };
    fill(t.fields.needSet, need);
    fill(t.fields.needClear, clear);
    fill(t.fields.setOnFire, sets);
  }

  VillagePeopleFiles Files() const { return {content::EncodePeopleFile(file_), talk_.bytes()}; }
  const std::string& Names() const { return names_; }

 private:
  const content::MapCells& cells_;
  PeopleFile file_;
  content::TalkFileWriter talk_;
  std::size_t count_ = 0;
  std::string names_;
};

// ---- what they say ------------------------------------------------------------
// The toolkit's text form: "/h060 " a portrait (below 54 on the left, the
// others on the right), "/nn " a new line, "/pp " a page break, "/c02 " red
// text for the page, "/g001 " a gift (object 1), "/d016 " an object taken,
// "/oo" the end. Thirteen characters fit on a line, three lines on a page.

// Auntie Wang.
constexpr const char* kWangFirst =
    "/h060 王大娘：哎呀，是你啊！/nn 村口的山賊又出來/nn 搶東西了。/pp "
    "/h002 林逸風：山賊在哪裡？/pp "
    "/h060 王大娘：就在西南邊的/nn 田地旁。你出門/nn 可要小心。/pp "
    "/h060 王大娘：這顆大還丹/nn 你帶在身上，/nn 以防萬一。/g002 /pp "
    "/h002 林逸風：多謝大娘！/oo";
constexpr const char* kWangLater = "/h060 王大娘：今天的天氣/nn 真好，正好曬被子。/oo";
constexpr const char* kWangSummons =
    "/h060 王大娘：村長家就在廣場/nn 西北邊，藍瓦白牆，/nn 門口掛著紅燈籠。/pp "
    "/h060 王大娘：快去吧，村長/nn 急得一夜沒合眼了。/oo";
constexpr const char* kWangQuest =
    "/h060 王大娘：黑風寨的人凶得/nn 很，你們千萬小心。/pp "
    "/h060 王大娘：鋪子裡的藥多買/nn 幾帖帶著，總沒錯。/oo";
constexpr const char* kWangAfter =
    "/h060 王大娘：小蝶回來啦！/nn 我今晚蒸一籠包子，/nn 給你們接風！/oo";

// Fisherman Li and his lost hairpin.
constexpr const char* kLiFirst =
    "/h061 李漁夫：今天湖裡的魚/nn 特別多！/pp "
    "/h061 李漁夫：少俠看來走了/nn 不少路，這包藥/nn 你拿去吧。/g001 /pp "
    "/h002 林逸風：多謝大叔！/oo";
constexpr const char* kLi = "/h061 李漁夫：今天湖裡的魚/nn 特別多，要不要/nn 買幾條？/oo";
constexpr const char* kLiAsks =
    "/h061 李漁夫：唉……/pp "
    "/h002 林逸風：大叔為何嘆氣？/pp "
    "/h061 李漁夫：前些天我去松林/nn 的池塘邊洗網，/nn 把老伴的銀簪弄丟了。/pp "
    "/h061 李漁夫：那是她留給我/nn 唯一的念想……/pp "
    "/h061 李漁夫：就掉在池塘西北邊/nn 的石頭旁。少俠若/nn 路過，幫我找找？/pp "
    "/h002 林逸風：大叔放心，/nn 包在我身上。/oo";
constexpr const char* kLiWaits =
    "/h061 李漁夫：銀簪掉在松林池塘/nn 西北邊的石頭旁，/nn 勞煩你了。/oo";
constexpr const char* kLiThanks =
    "/h002 林逸風：大叔，你看這是/nn 不是你的銀簪？/d016 /pp "
    "/h061 李漁夫：是它！簪頭這條/nn 小魚，是我親手刻的。/pp "
    "/h061 李漁夫：這顆大還丹你/nn 收下。/g002 /pp "
    "/h061 李漁夫：還有些銀子，就放/nn 在碼頭邊的魚簍裡，/nn 你自己去拿吧。/pp "
    "/h061 李漁夫：魚腥味是重了點，/nn 可別嫌棄啊！/oo";
constexpr const char* kLiAfter = "/h061 李漁夫：有了這銀簪，我/nn 打魚都更有勁了！/oo";

// Shunzi.
constexpr const char* kShunziFirst =
    "/h062 小順子：大哥哥，陪我/nn 玩捉迷藏好不好？/pp "
    "/h002 林逸風：下次吧，/nn 我還有事要辦。/oo";
// Until he has given it, Shunzi gives the hero the bronze key he found by
// the well (the key the old crates by the square take).
constexpr const char* kShunziKey =
    "/h062 小順子：大哥哥，這把/nn 鑰匙是我在井邊/nn 撿到的，送給你！/g011 /pp "
    "/h002 林逸風：多謝你，/nn 小順子。/oo";
constexpr const char* kShunziLater = "/h062 小順子：王大娘又在/nn 說山賊的事了吧？/nn 她最愛嚇唬人了。/oo";
constexpr const char* kShunziQuest =
    "/h062 小順子：小蝶是我最好的/nn 朋友。大哥哥，/nn 你一定要救她回來！/oo";
constexpr const char* kShunziAfter =
    "/h062 小順子：小蝶回來了！/nn 這回捉迷藏，/nn 換我當鬼！/oo";

// The village's bandit.
constexpr const char* kBandit =
    "/h130 山賊：此路是我開，/nn 此樹是我栽！/pp "
    "/c02 山賊：要想過此路，/nn 留下買路財！/pp "
    "/c00 /h002 林逸風：好大的口氣。/oo";

// 蘇晴 keeping watch at the village's west road.
constexpr const char* kSuQingGuards =
    "/h003 蘇晴：村子有我守著，/nn 一切平安。/pp "
    "/h003 蘇晴：師兄，黑風寨主/nn 不好對付，記得多/nn 帶些藥。/oo";

// The woodcutter.
constexpr const char* kWoodcutterSays =
    "/h063 老樵夫：這條小路往東/nn 一直通到青石村。/pp "
    "/h063 老樵夫：池塘邊好像/nn 有人掉了東西，/nn 你去看看吧。/oo";
constexpr const char* kWoodcutterPath =
    "/h063 老樵夫：上山的小徑就在/nn 林子北邊，順著走/nn 就到黑風寨了。/pp "
    "/h063 老樵夫：路陡得很，/nn 腳下當心。/oo";
constexpr const char* kWoodcutterAfter =
    "/h063 老樵夫：聽說你們把黑風寨/nn 給端了？好樣的！/nn 往後砍柴可安心嘍。/oo";

// The elder.
constexpr const char* kElderQuest =
    "/h064 村長：黑風寨在北邊的/nn 山上，松林裡的老/nn 樵夫認得上山的路。/pp "
    "/h064 村長：小蝶就拜託你們了！/oo";
constexpr const char* kElderPath =
    "/h064 村長：找到上山的路了？/nn 好，好……千萬小心！/oo";

// The fort: the guards shout, 小蝶 calls from her cage, the chief sneers.
constexpr const char* kGuardShouts =
    "/h132 守衛：什麼人？/nn 站住！/oo";
constexpr const char* kGatekeeperAfter =
    "/h132 守門嘍囉：寨主在最裡頭，/nn 自己去吧。/oo";
constexpr const char* kXiaodieCage =
    "/h065 小蝶：大哥哥，救我！/pp "
    "/h065 小蝶：那個大鬍子寨主/nn 就在前面的大堂，/nn 籠子的鑰匙在他身上！/oo";
constexpr const char* kChiefSneers =
    "/h131 黑風寨主：哼，/nn 又來送死的？/oo";
constexpr const char* kXiaodieHome =
    "/h065 小蝶：爺爺說，大哥哥/nn 是天底下最厲害的人！/oo";

// The village: Auntie Wang, Fisherman Li, Shunzi, the bandit, and 蘇晴 who
// keeps watch at the west road while the others are away (kSuQingGuardSlot,
// shown by the village's events).
const Person kVillagers[] = {
    {kWangSlot, "王大娘", kAuntieWangShape, 259, 251, 258, 250, 263, 254},
    {kLiSlot, "李漁夫", kFishermanLiShape, 250, 257, 248, 256, 253, 260},
    {kShunziSlot, "小順子", kShunziShape, 264, 247, 262, 246, 268, 249},
    {kVillageBanditSlot, "山賊", kBanditShape, 244, 264, 242, 262, 247, 266, &VillageBandit(), kBanditDefeatedFlag},
    {kSuQingGuardSlot, "蘇晴", 3, 241, 256, 241, 256, 241, 256},
};

// The pine wood: the woodcutter in the clearing; the ambushers and 石虎 off
// the map until the ambush.
const Person kWoodPeople[] = {
    {kWoodcutterPersonSlot, "老樵夫", kWoodcutterShape, 260, 257, 258, 255, 262, 259},
    {kAmbusherSlots[0], "黑風嘍囉", kBanditShape, 0, 0, 0, 0, 0, 0, &Ambusher(), kAmbushBeatenFlag, true},
    {kAmbusherSlots[1], "黑風嘍囉", kBanditShape, 0, 0, 0, 0, 0, 0, &Ambusher(), 0, true},
    {kShiHuPersonSlot, "石虎", 4, 0, 0, 0, 0, 0, 0, nullptr, 0, true},
};

}  // namespace

VillagePeopleFiles BuildVillagePeople(const content::MapCells& cells) {
  PeopleWriter w(cells);
  for (const Person& v : kVillagers) w.Add(v);
  // Auntie Wang warns of the bandit first and gives a medicine (which sets
  // the flag), then talks of the weather, the elder, the quest and the
  // homecoming.
  w.Talk(kWangSlot, kWangLater, {kHeardOfBanditFlag});
  w.Talk(kWangSlot, kWangSummons, {kHeardOfBanditFlag, kElderSummonsFlag}, {kQuestFlag});
  w.Talk(kWangSlot, kWangQuest, {kHeardOfBanditFlag, kQuestFlag}, {kRescuedFlag});
  w.Talk(kWangSlot, kWangAfter, {kHeardOfBanditFlag, kRescuedFlag});
  w.Talk(kWangSlot, kWangFirst, {}, {kHeardOfBanditFlag}, {kHeardOfBanditFlag});
  // Fisherman Li gives a medicine once and then sells fish; during the
  // quest he asks for his hairpin, waits for it, thanks the hero for it.
  w.Talk(kLiSlot, kLi, {kLiGiftFlag});
  w.Talk(kLiSlot, kLiAsks, {kQuestFlag}, {kLiAskedFlag}, {kLiAskedFlag, kLiGiftFlag});
  w.Talk(kLiSlot, kLiWaits, {kLiAskedFlag}, {kHairpinFoundFlag});
  w.Talk(kLiSlot, kLiThanks, {kHairpinFoundFlag}, {kHairpinReturnedFlag}, {kHairpinReturnedFlag});
  w.Talk(kLiSlot, kLiAfter, {kHairpinReturnedFlag});
  w.Talk(kLiSlot, kLiFirst, {}, {kLiGiftFlag}, {kLiGiftFlag});
  // Shunzi plays, worries for his friend, cheers her return; until he has
  // given it, he gives the bronze key.
  w.Talk(kShunziSlot, kShunziFirst, {}, {kHeardOfBanditFlag});
  w.Talk(kShunziSlot, kShunziLater, {kHeardOfBanditFlag});
  w.Talk(kShunziSlot, kShunziQuest, {kQuestFlag}, {kRescuedFlag});
  w.Talk(kShunziSlot, kShunziAfter, {kRescuedFlag});
  w.Talk(kShunziSlot, kShunziKey, {}, {kShunziKeyFlag}, {kShunziKeyFlag});
  w.Talk(kVillageBanditSlot, kBandit);
  w.Talk(kSuQingGuardSlot, kSuQingGuards);
  return w.Files();
}

VillagePeopleFiles BuildForestPeople(const content::MapCells& cells) {
  PeopleWriter w(cells);
  for (const Person& v : kWoodPeople) w.Add(v);
  w.Talk(kWoodcutterPersonSlot, kWoodcutterSays);
  w.Talk(kWoodcutterPersonSlot, kWoodcutterPath, {kNorthPathFlag});
  w.Talk(kWoodcutterPersonSlot, kWoodcutterAfter, {kRescuedFlag});
  return w.Files();
}

VillagePeopleFiles BuildHallPeople(const content::MapCells& cells) {
  PeopleWriter w(cells);
  const Person people[] = {
      {kElderSlot, "村長", kElderShape, kElderX, kElderY, kElderX, kElderY, kElderX, kElderY},
      // 小蝶 is home only when she is free (the hall's events hide her before).
      {kHallXiaodieSlot, "小蝶", kXiaodieShape, kElderX + 1, kElderY + 1, kElderX, kElderY, kElderX + 2, kElderY + 2},
  };
  for (const Person& v : people) w.Add(v);
  w.Talk(kElderSlot, kElderQuest, {kQuestFlag});
  w.Talk(kElderSlot, kElderPath, {kNorthPathFlag});
  w.Talk(kHallXiaodieSlot, kXiaodieHome);
  return w.Files();
}

VillagePeopleFiles BuildFortPeople(const content::MapCells& cells) {
  PeopleWriter w(cells);
  const auto [g1x, g1y] = kFortGuardPosts[0];
  const auto [g2x, g2y] = kFortGuardPosts[1];
  auto u = [](int v) { return static_cast<u16>(v); };
  const Person people[] = {
      // The gatekeeper stands in the gateway, just inside the gate, and keeps
      // to it; he is too far from the cells before the gate to come at the
      // party there.
      {kGatekeeperSlot, "守門嘍囉", kLackeyShape, u(kFortGateX + 1), u(kFortGateY - 1), u(kFortGateX + 1),
       u(kFortGateY - 1), u(kFortGateX + 1), u(kFortGateY - 1), &FortGuard(), kGatekeeperFlag},
      {kGuardSlots[0], "黑風寨守衛", kLackeyShape, u(g1x), u(g1y), u(g1x - 2), u(g1y - 2), u(g1x + 2), u(g1y + 2),
       &FortGuard(), static_cast<u16>(kGuardBeatenFlags[0])},
      {kGuardSlots[1], "黑風寨守衛", kLackeyShape, u(g2x), u(g2y), u(g2x - 2), u(g2y - 2), u(g2x + 2), u(g2y + 2),
       &FortGuard(), static_cast<u16>(kGuardBeatenFlags[1])},
      {kFortXiaodieSlot, "小蝶", kXiaodieShape, u(kCageX), u(kCageY), u(kCageX), u(kCageY), u(kCageX), u(kCageY)},
      {kChiefSlot, "黑風寨主", kChiefShape, u(kChiefX), u(kChiefY), u(kChiefX), u(kChiefY), u(kChiefX), u(kChiefY),
       &BanditChief(), static_cast<u16>(kChiefBeatenFlag)},
  };
  for (const Person& v : people) w.Add(v);
  w.Talk(kGatekeeperSlot, kGatekeeperAfter);
  for (u32 slot : kGuardSlots) w.Talk(slot, kGuardShouts);
  w.Talk(kFortXiaodieSlot, kXiaodieCage);
  w.Talk(kChiefSlot, kChiefSneers);
  return w.Files();
}

std::string TalkBig5Texts() {
  std::string all;
  for (const char* text :
       {kWangFirst, kWangLater, kWangSummons, kWangQuest, kWangAfter, kLiFirst, kLi, kLiAsks, kLiWaits, kLiThanks,
        kLiAfter, kShunziFirst, kShunziKey, kShunziLater, kShunziQuest, kShunziAfter, kBandit, kSuQingGuards,
        kWoodcutterSays, kWoodcutterPath, kWoodcutterAfter, kElderQuest, kElderPath, kGuardShouts, kGatekeeperAfter,
        kXiaodieCage, kChiefSneers, kXiaodieHome}) {
    const content::Bytes bytes = TalkText(Plain(text).c_str());
    all.append(bytes.begin(), bytes.end());
  }
  for (const char* name : {"王大娘", "李漁夫", "小順子", "山賊", "蘇晴", "老樵夫", "黑風嘍囉", "石虎", "村長", "小蝶",
                           "守門嘍囉", "黑風寨守衛", "黑風寨主"})
    all += Big5(name);
  return all + SayBig5Texts();
}

}  // namespace velqara::demo
