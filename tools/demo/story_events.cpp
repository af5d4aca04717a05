// The story's map events, added after each map's own (its exits, finds and
// shop, world_events.cpp): the scenes that start when the party arrives or
// steps up to someone, the companions leaving and joining, the move 石虎
// teaches, the finds of the side task, the fort's barred gate, and the
// people who stay away once they are beaten. Each scene plays once: its
// event sets a flag it needs clear. An event that keeps someone off the map
// has no such flag: it fires at every examination, so that whoever left
// stays away whenever the map is loaded again.
#include <algorithm>
#include <cstdlib>
#include <stdexcept>

#include "content/event_files.h"
#include "demo/demo.h"
#include "demo/places.h"
#include "demo/story.h"
#include "demo/story_events.h"
#include "demo/tables.h"

namespace velqara::demo {
namespace {

MapEvent Event(u8 type, u32 p0 = 0, u32 p1 = 0) {
  MapEvent e;
  e.type = type;
  e.p[0] = p0;
  e.p[1] = p1;
  return e;
}
// Once `after` is set (0: at once), and then never again: it sets `done`,
// which it needs clear.
MapEvent Once(MapEvent e, u32 after, u32 done) {
  e.needSet[0] = after;
  e.needClear[0] = done;
  e.setOnFire[0] = done;
  return e;
}
MapEvent Needing(MapEvent e, u32 set, u32 clear = 0) {
  e.needSet[0] = set;
  e.needClear[0] = clear;
  return e;
}

constexpr u8 kStart = 7, kHide = 3, kJoin = 11, kLeave = 12, kLearn = 14, kMark = 9, kUseItem = 6,
             kCollision = 10;

// Adds the event and answers its code (1 + its index), for the cells.
u8 Add(std::vector<MapEvent>& events, const MapEvent& e) {
  if (events.size() >= kMapEventSlots) throw std::logic_error("a map holds at most 100 events");
  events.push_back(e);
  return static_cast<u8>(events.size());
}
void Mark(content::MapCells& cells, int x, int y, u8 code) {
  cells.SetEvent(static_cast<u32>(x), static_cast<u32>(y), code);
}
u32 CellOffset(int x, int y) { return 2 * (static_cast<u32>(y) * kMapWidth + static_cast<u32>(x)); }

}  // namespace

void AddVillageStoryEvents(std::vector<MapEvent>& events, content::MapCells& cells) {
  // The bandit stays away once he is beaten.
  Add(events, Needing(Event(kHide, kVillageBanditSlot), kBanditDefeatedFlag));
  // 蘇晴 keeps watch at the west road only while she is away from the party.
  Add(events, Needing(Event(kHide, kSuQingGuardSlot), 0, kSuQingGoneFlag));
  Add(events, Needing(Event(kHide, kSuQingGuardSlot), kSuQingRejoinedFlag));
  // Home with 小蝶: the homecoming; 石虎 teaches the hero and leaves, 蘇晴
  // comes back to the party, each when the scene says.
  Add(events, Once(Event(kStart, kHomecomingScript), kRescuedFlag, kHomecomingSeenFlag));
  Add(events, Once(Event(kLearn, kHeroSlot, kShiHuMove), kShiHuTeachesFlag, kShiHuTaughtFlag));
  Add(events, Once(Event(kLeave, kShiHuSlot), kShiHuGoesFlag, kShiHuGoneFlag));
  Add(events, Once(Event(kJoin, kSuQingSlot), kSuQingBackFlag, kSuQingRejoinedFlag));
  // Fisherman Li's silver, in the fish basket by the landing, once he has
  // his hairpin back.
  MapEvent basket = content::ReceiveMoneyEvent(kLiBasketMoney);
  Mark(cells, kLiBasketX, kLiBasketY, Add(events, Once(basket, kHairpinReturnedFlag, kLiBasketFlag)));
}

void AddForestStoryEvents(std::vector<MapEvent>& events, content::MapCells& cells) {
  // Li's hairpin lies by the rocks north-west of the pond, once he has told of it.
  const u8 hairpin[] = {kLiHairpin};
  Mark(cells, kHairpinX, kHairpinY, Add(events, Once(content::ReceiveItemsEvent(hairpin), kLiAskedFlag, kHairpinFoundFlag)));
  // After the ambush 蘇晴 goes home and 石虎 comes along.
  Add(events, Once(Event(kLeave, kSuQingSlot), kSuQingGoesFlag, kSuQingGoneFlag));
  Add(events, Once(Event(kJoin, kShiHuSlot), kShiHuComesFlag, kShiHuCameFlag));
}

void AddHallStoryEvents(std::vector<MapEvent>& events, content::MapCells& cells) {
  // The elder's plea the first time the party comes in.
  Add(events, Once(Event(kStart, kPleaScript), 0, kPleaSeenFlag));
  // The chest in the side room, once the elder has offered it.
  const u8 chest[] = {3, 4};  // 清心散, 虎骨酒
  Mark(cells, kHallChestX, kHallChestY, Add(events, Once(content::ReceiveItemsEvent(chest), kQuestFlag, kHallChestFlag)));
  // 小蝶 is home only once she is free; then the thanks and the ending.
  Add(events, Needing(Event(kHide, kHallXiaodieSlot), 0, kRescuedFlag));
  Add(events, Once(Event(kStart, kFinaleScript), kRescuedFlag, kFinaleSeenFlag));
}

void AddFortStoryEvents(std::vector<MapEvent>& events, content::MapCells& cells) {
  // Before the gate the first time, 石虎 says what to do.
  Add(events, Once(Event(kStart, kFortArrivalScript), 0, kFortArrivalSeenFlag));
  // The gate is barred until the token is shown: the barred cell is the
  // gate, the token is shown from the cell before it.
  Add(events, Needing(Event(kCollision, CellOffset(kFortGateX, kFortGateY), 1), 0, kGateOpenFlag));
  MapEvent show = Event(kUseItem, kFortToken);
  show.needClear[0] = kGateOpenFlag;
  show.setOnFire[0] = kGateOpenFlag;
  const u8 token = Add(events, show);
  for (auto [x, y] : kFortTokenCells) Mark(cells, x, y, token);
  Add(events, Needing(Event(kCollision, CellOffset(kFortGateX, kFortGateY), 0), kGateOpenFlag));
  Add(events, Once(Event(kStart, kGateScript), kGateOpenFlag, kGateSceneSeenFlag));
  // Whoever is beaten or gone stays away.
  Add(events, Needing(Event(kHide, kGatekeeperSlot), kGatekeeperGoneFlag));
  for (std::size_t k = 0; k < 2; ++k) Add(events, Needing(Event(kHide, kGuardSlots[k]), kGuardBeatenFlags[k]));
  // The store tent's chest.
  const u8 chest[] = {kStrongMedicine, 3};  // 大還丹, 清心散
  Mark(cells, kFortChestX, kFortChestY, Add(events, Once(content::ReceiveItemsEvent(chest), 0, kFortChestFlag)));
  // Stepping up to the chief starts his scene; beaten, by the scene's fight
  // or a touch, he begs and 小蝶 goes free.
  // The mark lies on every open cell two steps from him: whoever comes at
  // him crosses it before he is near enough to start a fight himself.
  const u8 met = Add(events, Once(Event(kMark), 0, kChiefMetFlag));
  for (int dy = -2; dy <= 2; ++dy)
    for (int dx = -2; dx <= 2; ++dx) {
      if (std::max(std::abs(dx), std::abs(dy)) != 2) continue;
      const u32 x = static_cast<u32>(kChiefX + dx), y = static_cast<u32>(kChiefY + dy);
      if (cells.Get(4, x, y) == 0) cells.SetEvent(x, y, met);
    }
  MapEvent chief = Once(Event(kStart, kChiefScript), kChiefMetFlag, kChiefSceneSeenFlag);
  chief.needClear[1] = kChiefBeatenFlag;
  Add(events, chief);
  Add(events, Once(Event(kStart, kChiefAftermathScript), kChiefBeatenFlag, kChiefAftermathSeenFlag));
  Add(events, Needing(Event(kHide, kChiefSlot), kRescuedFlag));
  Add(events, Needing(Event(kHide, kFortXiaodieSlot), kRescuedFlag));
}

}  // namespace velqara::demo
