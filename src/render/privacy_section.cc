#include "log/packet_ids.h"
#include "log/packet_layout.h"
#include "log/text_search.h"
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

// The label of packets shown as label and their name field.
std::u16string_view name_label(std::int16_t packet) {
  switch (packet) {
    case id::kFriendRequest: return u"r (フレンド要請) : ";
    case id::kFlyingGarden: return u"飛空庭／テント名 : ";
    case id::kPartyInvitation: return u"r (パーティー勧誘) : ";
    case id::kParty: return u"パーティー : ";
    case id::kRingRoster: return u"リング名簿 : ";
    case id::kRingName: return u"リング名 : ";
    case id::kBlockReceived: return u"r (ブロック) ";
    case id::kBlockSent: return u"s (ブロック) ";
    case id::kFlyingCastle: return u"飛空城 : ";
    default: return {};
  }
}

// Labels of packets shown as label and their strings, separated by spaces.
std::u16string_view fields_label(std::int16_t packet) {
  switch (packet) {
    case id::kFriendEntry: return u"フレンド : ";
    case id::kMailSent: return u"s (メール) to ";
    case id::kMailReceived: return u"r (メール) from ";
    case id::kGiftReceived: return u"r (ギフト) from ";
    case id::kGolem: return u"ゴーレム : ";
    case id::kGolemCatalogue: return u"ゴーレムカタログ : ";
    default: return {};
  }
}

bool shown(std::int16_t packet, std::int16_t port) {
  switch (packet) {
    case id::kAccountLoginBranch: return id::is_branch_login_port(port);
    case id::kAccountLoginMain:
    case id::kLoginResult: return id::is_main_login_port(port);
    case id::kCharacterSelection:
    case id::kOpenChatReceived:
    case id::kSignboard:
    case id::kSignboardAlt:
    case id::kChoiceOffered: return true;
    default: return !name_label(packet).empty() || !fields_label(packet).empty();
  }
}

void labelled(std::u16string& out, std::u16string_view label, std::u16string_view value) {
  out += label;
  out += value;
  out += kLineEnd;
}

}  // namespace

void privacy_section(std::int16_t packet, FieldCursor& c, PacketFields& f, ChatState& st, std::int16_t port,
                     std::u16string& out) {
  if (!shown(packet, port)) return;
  if (packet == id::kOpenChatReceived) {
    // Only the system's lines can be shown, and most open chat is spoken by
    // characters: the message is read only where the speaker is the system.
    thread_local std::u16string message;  // its buffer serves line after line
    auto is_system = [](std::int32_t speaker) { return speaker == speaker_id::kSystem; };
    const std::optional<std::int32_t> speaker = read_open_chat(packet, c, message, is_system);
    const bool system = speaker && is_system(*speaker);
    if (system && names_someone(message, kNamingSystemTexts)) labelled(out, u" r (オ-1) ", message);
    return;
  }
  f.read(packet, c);
  if (auto label = name_label(packet); !label.empty()) return labelled(out, label, f.text(Field::name));
  if (auto label = fields_label(packet); !label.empty()) {
    out += label;
    bool first = true;
    for (Field field : {Field::name, Field::title, Field::body, Field::text}) {
      if (f.count(field) == 0) continue;
      if (!first) out += u" ";
      first = false;
      out += f.text(field);
    }
    out += kLineEnd;
    return;
  }
  switch (packet) {
    case id::kAccountLoginBranch:
    case id::kAccountLoginMain: return labelled(out, u"アカウント認証 : ", f.text(Field::account));
    case id::kLoginResult:
      out += u"認証結果 : ";
      append_number_text(out, f.number(Field::result));
      out += kLineEnd;
      return;
    case id::kCharacterSelection: {
      out += u"キャラ選択 : ";
      int i = 0;
      f.each_text(Field::name, [&](const std::u16string& name) {
        append_number_text(out, ++i);
        out += u"=";
        out += name;
      });
      out += kLineEnd;
      return;
    }
    case id::kSignboard:
    case id::kSignboardAlt: {
      const std::u16string& text = f.text(Field::text);
      if (text.empty()) return;
      out += u"看板 : ";
      st.append_speaker_label(out, f.number(Field::character));
      out += u" ";
      out += text;
      out += kLineEnd;
      return;
    }
    case id::kChoiceOffered: {
      const std::u16string& q = f.text(Field::question);
      if (names_someone(q, kNamingQuestions)) {
        out += u" r (選択肢) ";
        out += q;
        out += u" : ";
        out += kLineEnd;
      }
      return;
    }
    default:
      return;
  }
}

}  // namespace torv
