#include "filter/packet_filter.h"
#include "log/packet_ids.h"
#include "render/number_text.h"
#include "render/sections.h"

namespace torv {
namespace id = packet_id;

namespace {

// The system texts that mark an open-chat message of speaker -1 as one that
// names another character.
bool holds_system_text(std::u16string_view m) {
  return find_text(m, u"さんをパーティーへ誘いました") || find_text(m, u"さんはパーティーへの参加を拒否しました") ||
         (find_text(m, u"さんに") && find_text(m, u"を使用しました")) || find_text(m, u"さんがあいさつをしています");
}

void labelled(std::u16string& out, std::u16string_view label, std::u16string_view value) {
  out += label;
  out += value;
  out += kLineEnd;
}

}  // namespace

void privacy_section(std::int16_t packet, RenderState& st, std::int16_t port, std::u16string& out) {
  FieldCursor& c = st.cursor;
  switch (packet) {
    case id::kAccountLoginBranch:
      if (id::is_branch_login_port(port)) labelled(out, u"アカウント認証 : ", c.get_str());
      return;
    case id::kAccountLoginMain:
      if (id::is_main_login_port(port)) labelled(out, u"アカウント認証 : ", c.get_str());
      return;
    case id::kLoginResult:
      if (id::is_main_login_port(port)) {
        c.get_dword();
        out += u"認証結果 : ";
        append_number_text(out, c.get_dword());
        out += kLineEnd;
      }
      return;
    case id::kCharacterSelection: {
      int count = c.get_byte();
      out += u"キャラ選択 : ";
      for (int i = 1; i <= count; ++i) {
        append_number_text(out, i);
        out += u"=";
        out += c.get_str();
      }
      out += kLineEnd;
      return;
    }
    case id::kFriendRequest:
      c.get_dword();
      return labelled(out, u"r (フレンド要請) : ", c.get_str());
    case id::kFriendEntry: {
      c.get_dword();
      std::u16string name = c.get_str();
      c.skip_bytes(12);
      out += u"フレンド : ";
      out += name;
      out += u" ";
      out += c.get_str();
      out += kLineEnd;
      return;
    }
    case id::kMailSent:
    case id::kMailReceived: {
      if (packet == id::kMailReceived) c.skip_bytes(12);
      out += packet == id::kMailSent ? u"s (メール) to " : u"r (メール) from ";
      std::u16string who = c.get_str();
      std::u16string title = c.get_str();
      out += who;
      out += u" ";
      out += title;
      out += u" ";
      out += c.get_str();
      out += kLineEnd;
      return;
    }
    case id::kGiftReceived: {
      c.skip_bytes(8);
      std::u16string sender = c.get_str();
      out += u"r (ギフト) from ";
      out += sender;
      out += u" ";
      out += c.get_str();
      out += kLineEnd;
      return;
    }
    case id::kOpenChatReceived: {
      std::int32_t speaker = c.get_dword();
      std::u16string message = c.get_str();
      if (speaker == -1 && holds_system_text(message)) labelled(out, u" r (オ-1) ", message);
      return;
    }
    case id::kSignboard:
    case id::kSignboardAlt: {
      std::int32_t character = c.get_dword();
      std::u16string text = c.get_str();
      if (text.empty()) return;
      out += u"看板 : ";
      st.directory.append_speaker_label(out, character);
      out += u" ";
      out += text;
      out += kLineEnd;
      return;
    }
    case id::kChoiceOffered: {
      std::u16string q = c.get_str();
      if (find_text(q, u"さんの飛空庭") || (find_text(q, u"さんに") && find_text(q, u"を使用されました"))) {
        out += u" r (選択肢) ";
        out += q;
        out += u" : ";
        out += kLineEnd;
      }
      return;
    }
    case id::kFlyingGarden:
      c.get_dword();
      c.get_str();
      c.get_byte();
      c.get_byte();
      c.get_byte();
      c.get_dword();
      return labelled(out, u"飛空庭／テント名 : ", c.get_str());
    case id::kGolem:
    case id::kGolemCatalogue: {
      if (packet == id::kGolem) c.skip_bytes(18);
      else c.get_dword();
      std::u16string name = c.get_str();
      out += packet == id::kGolem ? u"ゴーレム : " : u"ゴーレムカタログ : ";
      out += name;
      out += u" ";
      out += c.get_str();
      out += kLineEnd;
      return;
    }
    case id::kPartyInvitation:
      c.get_dword();
      return labelled(out, u"r (パーティー勧誘) : ", c.get_str());
    case id::kParty:
    case id::kRingRoster:
    case id::kRingName: {
      c.get_dword();
      c.get_dword();
      std::u16string_view label = packet == id::kParty        ? u"パーティー : "
                                  : packet == id::kRingRoster ? u"リング名簿 : "
                                                              : u"リング名 : ";
      return labelled(out, label, c.get_str());
    }
    case id::kBlockReceived:
      c.get_dword();
      return labelled(out, u"r (ブロック) ", c.get_str());
    case id::kBlockSent:
      return labelled(out, u"s (ブロック) ", c.get_str());
    case id::kFlyingCastle:
      return labelled(out, u"飛空城 : ", c.get_str());
    default:
      return;
  }
}

}  // namespace torv
