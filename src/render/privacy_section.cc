/*
 * Writes the privacy view's text for one packet straight into out, or nothing where the id, port
 * or content rules it out. privacy_section picks a reader by id, and the field walk then calls
 * back with the cursor at the data to show. Most packets need only a label and their strings; the
 * signboard, choice and open chat cases decide by content whether a line appears. Speaker labels
 * go through ChatState, so a reading thread can leave a hole where the name is not yet known.
 */
#include "log/packet_ids.h"
#include "log/packet_layout.h"
#include "log/text_search.h"
#include "render/line_buffer.h"
#include "render/number_text.h"
#include "render/sections.h"

namespace torv {
namespace id = packet_id;

namespace {

bool names_someone(std::u16string_view text, const auto& phrases) {
  for (const NamingPhrase& phrase : phrases) {
    if (find_phrase(text, phrase)) return true;
  }
  return false;
}

void labelled(std::u16string& out, std::u16string_view label, std::u16string_view value) {
  out += label;
  out += value;
  out += kLineEnd;
}

// The label, then the packet's strings in the order they stand, separated by
// spaces (a packet shown as label and name has that one string).
template <std::int16_t P>
void strings_line(FieldCursor& c, const Piece& label, std::u16string& out) {
  static constexpr Piece kSpace = u" ", kEnd = u"\r\n";
  // The number of strings is not fixed here, so the buffer has to check its room before each part.
  LineBuffer<true> line(out);
  line.put(label);
  bool first = true;
  walk_fields_of<P>(c, FieldVisitor{[&](Field) {
    // The space depends on position alone, so an empty string between A and B leaves two spaces in
    // the line.
    if (!first) line.put(kSpace);
    first = false;
    line.put_str(c);
  }});
  line.put(kEnd);
  // LineBuffer does not flush when it is destroyed; without this call the rest of the line would
  // be lost.
  line.flush();
}

// The label and line end are written even where the walk meets no account field; other strings are
// passed by.
template <std::int16_t P>
void account_line(FieldCursor& c, std::u16string& out) {
  out += u"アカウント認証 : ";
  walk_fields_of<P>(c, FieldVisitor{[&](Field f) {
    if (f == Field::account) c.append_str(out);
  }});
  out += kLineEnd;
}

// Nothing where the text is empty; its emptiness is known without decoding.
template <std::int16_t P>
void signboard_line(FieldCursor& c, ChatState& st, std::u16string& out) {
  static constexpr Piece kLabel = u"看板 : ", kSpace = u" ", kEnd = u"\r\n";
  // Set by the integer callback and used by the string callback, so the label names the right
  // character only if the number is visited before the text.
  std::int32_t character = 0;
  walk_fields_of<P>(c, FieldVisitor{[&](Field) {
                                      // The emptiness test moves the cursor past the string, so
                                      // its start is kept and restored before the text is read. An
                                      // empty text leaves the cursor behind it.
                                      const std::int32_t at = c.po;
                                      if (c.skip_str_empty()) return;
                                      c.po = at;
                                      LineBuffer<true> line(out);
                                      line.put(kLabel);
                                      // The label is appended to out itself, not to the buffer.
                                      // The flush puts the text so far in front of it, and a
                                      // hole's position, taken from out's size, would be too small
                                      // without it.
                                      st.append_speaker_label(line.flush(), character);
                                      line.put(kSpace);
                                      line.put_str(c);
                                      line.put(kEnd);
                                      line.flush();
                                    },
                                    [&](Field, std::int32_t v) { character = v; }});
}

}  // namespace

// Each packet read with its id fixed, only for the fields shown, straight
// into out where they stand in the order shown.
void privacy_section(std::int16_t packet, FieldCursor& c, ChatState& st, std::int16_t port, std::u16string& out) {
  switch (packet) {
    case id::kFriendRequest: return strings_line<id::kFriendRequest>(c, u"r (フレンド要請) : ", out);
    case id::kFlyingGarden: return strings_line<id::kFlyingGarden>(c, u"飛空庭／テント名 : ", out);
    case id::kPartyInvitation: return strings_line<id::kPartyInvitation>(c, u"r (パーティー勧誘) : ", out);
    case id::kParty: return strings_line<id::kParty>(c, u"パーティー : ", out);
    case id::kRingRoster: return strings_line<id::kRingRoster>(c, u"リング名簿 : ", out);
    case id::kRingName: return strings_line<id::kRingName>(c, u"リング名 : ", out);
    case id::kBlockReceived: return strings_line<id::kBlockReceived>(c, u"r (ブロック) ", out);
    case id::kBlockSent: return strings_line<id::kBlockSent>(c, u"s (ブロック) ", out);
    case id::kFlyingCastle: return strings_line<id::kFlyingCastle>(c, u"飛空城 : ", out);
    case id::kFriendEntry: return strings_line<id::kFriendEntry>(c, u"フレンド : ", out);
    case id::kMailSent: return strings_line<id::kMailSent>(c, u"s (メール) to ", out);
    case id::kMailReceived: return strings_line<id::kMailReceived>(c, u"r (メール) from ", out);
    case id::kGiftReceived: return strings_line<id::kGiftReceived>(c, u"r (ギフト) from ", out);
    case id::kGolem: return strings_line<id::kGolem>(c, u"ゴーレム : ", out);
    case id::kGolemCatalogue: return strings_line<id::kGolemCatalogue>(c, u"ゴーレムカタログ : ", out);
    // The login packets count only on their own kind of port; on another port the same id shows
    // nothing.
    case id::kAccountLoginBranch:
      if (id::is_branch_login_port(port)) account_line<id::kAccountLoginBranch>(c, out);
      return;
    case id::kAccountLoginMain:
      if (id::is_main_login_port(port)) account_line<id::kAccountLoginMain>(c, out);
      return;
    case id::kLoginResult:
      if (!id::is_main_login_port(port)) return;
      return walk_fields_of<id::kLoginResult>(c, FieldVisitor{[&](Field, std::int32_t result) {
                                                out += u"認証結果 : ";
                                                // The sign or space comes with the number: 0 is
                                                // written " 0" and -3 is written "-3".
                                                append_number_text(out, result);
                                                out += kLineEnd;
                                              }});
    case id::kCharacterSelection: {
      out += u"キャラ選択 : ";
      // Counts the strings visited, empty ones too, so the numbers follow the packet's order: A,
      // an empty name and C give " 1=A 2= 3=C".
      int i = 0;
      walk_fields_of<id::kCharacterSelection>(c, FieldVisitor{[&](Field) {
                                                append_number_text(out, ++i);
                                                out += u"=";
                                                c.append_str(out);
                                              }});
      out += kLineEnd;
      return;
    }
    case id::kSignboard: return signboard_line<id::kSignboard>(c, st, out);
    case id::kSignboardAlt: return signboard_line<id::kSignboardAlt>(c, st, out);
    case id::kChoiceOffered: {
      thread_local std::u16string question;  // its buffer serves packet after packet
      // The buffer outlives the call and append_str adds to it, so an earlier question would
      // otherwise stand in front of this one.
      question.clear();
      walk_fields_of<id::kChoiceOffered>(c, FieldVisitor{[&](Field f) {
        if (f == Field::question) c.append_str(question);
      }});
      // The question is gathered apart from out because it is shown only if one of the phrases is
      // found in the whole of it.
      if (names_someone(question, kNamingQuestions)) {
        out += u" r (選択肢) ";
        out += question;
        out += u" : ";
        out += kLineEnd;
      }
      return;
    }
    case id::kOpenChatReceived: {
      // Only the system's lines can be shown, and most open chat is spoken by
      // characters: the message is read only where the speaker is the system.
      thread_local std::u16string message;  // its buffer serves line after line
      auto is_system = [](std::int32_t speaker) { return speaker == speaker_id::kSystem; };
      const std::optional<std::int32_t> speaker = read_open_chat(c, message, is_system);
      // message also outlives the call, so it is looked at only when this packet had a speaker and
      // that speaker is the system.
      const bool system = speaker && is_system(*speaker);
      if (system && names_someone(message, kNamingSystemTexts)) labelled(out, u" r (オ-1) ", message);
      return;
    }
    default: return;
  }
}

}  // namespace torv
