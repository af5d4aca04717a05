// The story's Say files (ReHearse\Say.NNN), written in the toolkit's text
// form: UTF-8 with the talk's marks as written. A line end in the form is a
// CR LF in the file, which the talk passes over.
//
// Marks: "/h002 " the hero's portrait (left; 003 蘇晴, 004 石虎), "/h060 "
// Auntie Wang's (right, as every portrait from 54 up), "/nn " a new line,
// "/pp " a page break, "/c01 " yellow text (the whole page is drawn in the
// colour last set), "/c00 " white again, "/g015 " a gift (object 15), "/oo"
// the end. Thirteen characters fit on a line, three lines on a page.
#include <cstdio>
#include <stdexcept>
#include <utility>

#include "content/talk_files.h"
#include "demo/demo.h"
#include "demo/story.h"

namespace velqara::demo {
namespace {

// The opening scene: the hero and his companion come into the village in
// the morning; Auntie Wang greets them and warns them of the bandit.
constexpr const char* kOpening =
    "/h060 王大娘：少俠，一路辛苦了！/nn 這麼早就進村啦？/pp \n"
    "/h002 林逸風：大娘早。/nn 聽說這一帶不太平？/pp \n"
    "/h060 /c01 王大娘：可不是！/nn 山賊常來搗亂，/nn 你們可要小心。/pp \n"
    "/c00 /h002 林逸風：放心，/nn 有我們在。/oo";

// Back in the square after the bandit has vanished: Auntie Wang tells who
// he was and sends them to the elder.
constexpr const char* kSummons =
    "/h060 王大娘：哎喲，嚇死人了！/nn 那是黑風寨的山賊。/pp \n"
    "/h060 王大娘：昨天夜裡，他們/nn 闖進村長家，把村長/nn 的孫女小蝶擄走了！/pp \n"
    "/h003 蘇晴：什麼？小蝶才十二/nn 歲啊！/pp \n"
    "/h060 王大娘：村長急得一夜沒/nn 合眼。少俠，求你們/nn 去村長家看看吧！/pp \n"
    "/h060 /c01 王大娘：村長家就在廣場/nn 西北邊，藍瓦白牆，/nn 門口掛著紅燈籠。/pp \n"
    "/c00 /h002 林逸風：大娘放心，/nn 我們這就去。/oo";

// The elder's plea.
constexpr const char* kPlea =
    "/h064 村長：兩位少俠，/nn 老朽有失遠迎。/pp \n"
    "/h064 村長：小蝶那孩子……/nn 昨夜被黑風寨的人/nn 擄走了。/pp \n"
    "/h064 村長：他們要三百兩銀子/nn 贖人，可村裡哪湊得/nn 出這麼多錢啊。/pp \n"
    "/h002 林逸風：村長別急。/nn 黑風寨在哪裡？/pp \n"
    "/h064 村長：在北邊的山上。/nn 可上山的路藏在松林/nn 裡，外人找不著。/pp \n"
    "/h064 /c01 村長：松林裡的老樵夫/nn 在山裡砍了一輩子柴，/nn 或許認得路。/pp \n"
    "/c00 /h003 蘇晴：松林就在村子西邊，/nn 我們去問問他吧。/pp \n"
    "/h064 村長：多謝兩位！這些藥/nn 你們帶著。/g001 /pp \n"
    "/h064 村長：側屋的箱子裡還有/nn 些東西，儘管拿去。/pp \n"
    "/h064 村長：小蝶……/nn 就拜託你們了！/oo";

// The ambush in the pine wood.
constexpr const char* kAmbush =
    "/h130 嘍囉：哈哈！黑風寨辦事，/nn 閒人閃開！/pp \n"
    "/h130 嘍囉：老大說了，誰敢/nn 打聽小蝶的事，/nn 就讓他躺著回去！/pp \n"
    "/h002 林逸風：原來是你們！/nn 正好，帶我們去寨裡/nn 見見你們老大。/pp \n"
    "/h130 /c02 嘍囉：好大的口氣！/nn 兄弟，一起上！/oo";

// 石虎 comes out of the trees; the token; 蘇晴 goes back to the village.
constexpr const char* kShiHu =
    "/h004 石虎：好身手！我追這兩/nn 個傢伙追了三天，/nn 倒讓你們搶先了。/pp \n"
    "/h002 林逸風：閣下是……？/pp \n"
    "/h004 石虎：在下石虎，山那邊/nn 石家村的人。黑風寨/nn 搶了我們全村的糧。/pp \n"
    "/h004 石虎：咦，這傢伙掉了塊/nn 牌子……是黑風令！/nn 有它就進得了寨門。/g015 /pp \n"
    "/h003 蘇晴：師兄，山賊這麼多，/nn 我擔心村裡沒人照應。/pp \n"
    "/h003 蘇晴：我回去守著村子，/nn 小蝶就交給你們了。/pp \n"
    "/h002 林逸風：好，你自己小心。/pp \n"
    "/h003 蘇晴：石前輩，我師兄就/nn 拜託你了。他呀，/nn 一打架就忘了吃飯。/pp \n"
    "/h004 石虎：哈哈，放心！/nn 我石虎別的不行，/nn 吃飯最在行。/oo";

// The woodcutter hurries over and shows the way.
constexpr const char* kNorthPath =
    "/h063 老樵夫：方才好大的動靜！/nn 你們沒事吧？/pp \n"
    "/h002 林逸風：老伯，您可知道/nn 去黑風寨的路？/pp \n"
    "/h063 老樵夫：知道是知道……/nn 林子北邊的樹叢後/nn 有條獵人走的小徑。/pp \n"
    "/h063 /c01 老樵夫：順著小徑往北走，/nn 翻過山溝就是寨門。/nn 千萬小心啊！/pp \n"
    "/c00 /h004 石虎：走吧，小兄弟。/nn 先把小蝶救出來！/oo";

// Before the fort's gate.
constexpr const char* kFortArrival =
    "/h004 石虎：前面就是黑風寨。/nn 寨門口有人把守。/pp \n"
    "/h002 林逸風：硬闖只怕打草驚蛇。/pp \n"
    "/h004 /c01 石虎：不是有那塊黑風令/nn 嗎？走到寨門前，/nn 亮出來試試。/oo";

// The gatekeeper takes them for new men of the band.
constexpr const char* kGate =
    "/h132 守門嘍囉：站住！/nn 什麼人？/pp \n"
    "/h002 林逸風：自己人。/nn 你瞧，黑風令。/pp \n"
    "/h132 守門嘍囉：喲，還真是！/nn 新來的兄弟？早說嘛。/pp \n"
    "/h132 守門嘍囉：寨主在最裡頭的/nn 大堂前喝酒，心情/nn 不好，可別去惹他。/pp \n"
    "/h004 石虎：（小聲）這傢伙/nn 還真好騙。/oo";

// The chief.
constexpr const char* kChief =
    "/h131 黑風寨主：哪來的毛頭小子，/nn 敢闖我黑風寨？/pp \n"
    "/h002 林逸風：放了小蝶，/nn 饒你不死！/pp \n"
    "/h131 /c02 黑風寨主：哈哈哈！老子這把/nn 鬼頭刀砍過的人，比/nn 你吃過的飯還多！/pp \n"
    "/c00 /h004 石虎：那你可得小心，/nn 我吃過的飯可不少。/oo";

// The chief beaten; 小蝶 free.
constexpr const char* kChiefBeaten =
    "/h131 黑風寨主：好……好漢饒命！/nn 我再也不敢了！/pp \n"
    "/h002 林逸風：把搶來的糧食還給/nn 石家村，從此不許/nn 再下山作惡！/pp \n"
    "/h131 黑風寨主：是是是！/nn 小的這就滾！/oo";
constexpr const char* kXiaodieFreed =
    "/h065 小蝶：大哥哥！/nn 你們是來救我的嗎？/pp \n"
    "/h002 林逸風：小蝶別怕，/nn 我們帶你回家。/pp \n"
    "/h065 小蝶：嗯！我就知道爺爺/nn 會找人來救我！/oo";

// Home: 蘇晴 meets them, 石虎 takes his leave and teaches the hero.
constexpr const char* kHomecoming =
    "/h003 蘇晴：師兄！石前輩！/nn 你們回來了！/pp \n"
    "/h003 蘇晴：咦，小蝶呢？/pp \n"
    "/h004 石虎：那丫頭一進村就跑/nn 回家找爺爺去了，/nn 跑得比兔子還快。/pp \n"
    "/h004 石虎：寨主答應還糧，/nn 我也該回石家村了。/pp \n"
    "/h004 石虎：小兄弟，這一路承蒙/nn 照顧。臨別之前，/nn 教你一套破山拳吧！/oo";
constexpr const char* kFarewell =
    "/h002 林逸風：多謝石前輩！/nn 後會有期。/pp \n"
    "/h004 石虎：後會有期！下回來/nn 石家村，我請你們/nn 吃飯——管飽！/pp \n"
    "/h003 /c01 蘇晴：師兄，村長一直/nn 在家等著呢，/nn 我們快去吧！/oo";

// The elder's thanks, and the road goes on.
constexpr const char* kFinale =
    "/h064 村長：兩位恩人，/nn 請受老朽一拜！/pp \n"
    "/h002 林逸風：村長快別這樣。/pp \n"
    "/h065 小蝶：爺爺，大哥哥他們/nn 好厲害！寨主被打得/nn 直喊饒命呢！/pp \n"
    "/h064 村長：好，好！從今往後，/nn 青石村總算能過上/nn 太平日子了。/pp \n"
    "/h003 蘇晴：師兄，接下來/nn 我們去哪兒？/pp \n"
    "/h002 林逸風：江湖路遠，/nn 走到哪兒算哪兒吧。/oo";

constexpr std::pair<u32, const char*> kSays[] = {
    {kOpeningSay, kOpening},     {kSummonsSay, kSummons},   {kPleaSay, kPlea},
    {kAmbushSay, kAmbush},       {kShiHuSay, kShiHu},       {kNorthPathSay, kNorthPath},
    {kFortArrivalSay, kFortArrival}, {kGateSay, kGate},     {kChiefSay, kChief},
    {kChiefBeatenSay, kChiefBeaten}, {kHomecomingSay, kHomecoming}, {kFarewellSay, kFarewell},
    {kFinaleSay, kFinale},       {kXiaodieFreedSay, kXiaodieFreed},
};

}  // namespace

std::string Plain(const char* form) { return std::string("/c00 ") + form; }

content::Bytes TalkText(const char* form) {
  std::string error;
  auto bytes = content::TalkTextFromForm(form, error);
  if (!bytes) throw std::invalid_argument("talk text: " + error);
  return *bytes;
}

std::vector<TalkArt> BuildSayFiles() {
  std::vector<TalkArt> files;
  for (const auto& [number, text] : kSays) {
    char name[24];
    std::snprintf(name, sizeof name, "ReHearse/Say.%03u", number);
    files.push_back({name, TalkText(Plain(text).c_str())});
  }
  return files;
}

std::string SayBig5Texts() {
  std::string all;
  for (const auto& [number, text] : kSays) {
    const content::Bytes bytes = TalkText(Plain(text).c_str());
    all.append(bytes.begin(), bytes.end());
  }
  return all;
}

}  // namespace velqara::demo
