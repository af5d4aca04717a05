// The story's Say files (ReHearse\Say.NNN), written in the toolkit's text
// form: UTF-8 with the talk's marks as written. A line end in the form is a
// CR LF in the file, which the talk passes over.
//
// Marks: "/h002 " the hero's portrait (left), "/h060 " Auntie Wang's (right),
// "/nn " a new line, "/pp " a page break, "/c01 " yellow text (the whole page
// is drawn in the colour last set), "/c00 " white again, "/oo" the end.
#include <stdexcept>

#include "content/talk_files.h"
#include "demo/demo.h"

namespace velqara::demo {
namespace {

// The opening scene: the hero and his companion come into the village in
// the morning; Auntie Wang greets them and warns them of the bandit.
constexpr const char* kOpening =
    "/h060 王大娘：少俠，一路辛苦了！/nn 這麼早就進村啦？/pp \n"
    "/h002 林逸風：大娘早。/nn 聽說這一帶不太平？/pp \n"
    "/h060 /c01 王大娘：可不是！/nn 山賊常來搗亂，/nn 你們可要小心。/pp \n"
    "/c00 /h002 林逸風：放心，/nn 有我們在。/oo";

}  // namespace

content::Bytes TalkText(const char* form) {
  std::string error;
  auto bytes = content::TalkTextFromForm(form, error);
  if (!bytes) throw std::invalid_argument("talk text: " + error);
  return *bytes;
}

std::vector<TalkArt> BuildSayFiles() {
  char name[24];
  std::snprintf(name, sizeof name, "ReHearse/Say.%03u", kOpeningSay);
  return {{name, TalkText(kOpening)}};
}

std::string SayBig5Texts() {
  const content::Bytes opening = TalkText(kOpening);
  return std::string(opening.begin(), opening.end());
}

}  // namespace velqara::demo
