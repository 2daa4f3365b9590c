// Searching the texts packets carry, and the fixed phrases of the game's own
// texts that tell where such a text names another character.
#pragma once

#include <cstddef>
#include <string_view>

namespace torv {

// The exact search of the system: 1-based position of the first occurrence,
// 0 for none. An empty pattern is found at 1 of any non-empty text, so an
// empty own name masks at the start of every message it is checked against;
// saved files have always been written that way, so it stays.
std::size_t find_text(std::u16string_view text, std::u16string_view pattern);

// A phrase that a character's name stands right in front of; `also`, when
// not empty, must appear somewhere in the text as well.
struct NamingPhrase {
  std::u16string_view after_name;
  std::u16string_view also;
};

// Where the text up to the phrase is a name: the 1-based position of the
// phrase, or 0.
inline std::size_t find_phrase(std::u16string_view text, const NamingPhrase& phrase) {
  const std::size_t k = find_text(text, phrase.after_name);
  return k && (phrase.also.empty() || find_text(text, phrase.also)) ? k : 0;
}

// System messages of open chat (speaker -1) that begin with another
// character's name.
inline constexpr NamingPhrase kNamingSystemTexts[] = {
    {u"さんをパーティーへ誘いました", {}},
    {u"さんはパーティーへの参加を拒否しました", {}},
    {u"さんに", u"を使用しました"},
    {u"さんがあいさつをしています", {}},
};

// Choice questions (1526) that begin with another character's name: the
// garden question and an item used on the player.
inline constexpr NamingPhrase kNamingQuestions[] = {
    {u"さんの飛空庭", {}},
    {u"さんに", u"を使用されました"},
};

}  // namespace torv
