#include "filter/packet_filter.h"

#include <vector>

#include "log/field_rewrite.h"
#include "log/hex.h"
#include "log/packet_ids.h"

namespace torv {
namespace id = packet_id;

std::size_t find_text(std::u16string_view text, std::u16string_view pattern) {
  if (text.empty()) return 0;
  auto k = text.find(pattern);
  return k == std::u16string_view::npos ? 0 : k + 1;
}

namespace {

constexpr std::u16string_view kCharName = u"（キャラ名）";
constexpr std::u16string_view kOwnName = u"（自キャラ名）";
constexpr std::u16string_view kOtherName = u"（他キャラ名）";

class Pass {
 public:
  Pass(FieldCursor& c, const FilterSettings& s, std::int16_t port, OwnCharacter& own)
      : c_(c), s_(s), port_(port), own_(own) {}

  void run();

 private:
  bool privacy_off() const { return s_.off(box::kPrivacy); }
  void remove() { c_.pa.clear(); }
  void rewrite(std::int32_t p, std::u16string_view value) {
    rewrite_string_field(c_.pa, p, value, c_.after_replace);
  }
  // Rewrites the string at po and goes on behind it.
  void rewrite_next(std::u16string_view value) {
    rewrite(c_.po, value);
    c_.po = c_.after_replace;
  }
  void name_rule(int b, bool skip_long, bool skip_byte);
  void own_character();
  bool mask_own_name(std::int32_t p, const std::u16string& message);
  void open_chat();
  bool stage_privacy(std::int16_t packet);
  bool stage_golems(std::int16_t packet);
  void stage_dialogue();

  FieldCursor& c_;
  const FilterSettings& s_;
  std::int16_t port_;
  OwnCharacter& own_;
};

void Pass::name_rule(int b, bool skip_long, bool skip_byte) {
  if (s_.off(b)) return remove();
  if (!privacy_off()) return;
  if (skip_long) c_.get_dword();
  if (skip_byte) c_.get_byte();
  std::int32_t p = c_.po;
  if (!c_.get_str().empty()) rewrite(p, kCharName);
}

void Pass::own_character() {
  own_.myid = c_.get_dword();
  c_.get_dword();
  c_.get_dword();
  c_.get_byte();
  std::int32_t p = c_.po;
  own_.myname = c_.get_str();
  if (privacy_off()) rewrite(p, kOwnName);
}

bool Pass::mask_own_name(std::int32_t p, const std::u16string& message) {
  if (!s_.off(box::kOwnName)) return false;
  std::size_t k = find_text(message, own_.myname);
  if (k == 0) return false;
  std::u16string masked = message.substr(0, k - 1);
  masked += kOwnName;
  masked += message.substr(k - 1 + own_.myname.size());
  rewrite(p, masked);
  return true;
}

void Pass::open_chat() {
  std::int32_t speaker = c_.get_dword();
  std::int32_t p = c_.po;
  // The message is only looked at for masking; most packets need just the speaker.
  const bool masks = s_.off(box::kOwnName) || (speaker == -1 && privacy_off());
  thread_local std::u16string message;  // one buffer, not one a packet
  message.clear();
  if (masks) c_.append_str(message);
  mask_own_name(p, message);
  if (speaker == -1) {
    if (!privacy_off()) return;
    // Each rule looks at the message as received; the last match decides.
    auto from = [&](std::size_t k) {
      std::u16string t(kCharName);
      t += message.substr(k - 1);
      rewrite(p, t);
    };
    if (auto k = find_text(message, u"さんをパーティーへ誘いました")) from(k);
    if (auto k = find_text(message, u"さんはパーティーへの参加を拒否しました")) from(k);
    if (auto k = find_text(message, u"さんに"); k && find_text(message, u"を使用しました")) from(k);
    if (auto k = find_text(message, u"さんがあいさつをしています")) from(k);
    return;
  }
  if (speaker == 0) return;
  int b = box::kPlaced;
  if (speaker >= 1 && speaker <= 9999) b = box::kOpen;
  else if (speaker >= 10000 && speaker <= 30000) b = box::kPartner;
  if (s_.off(b)) remove();
}

bool Pass::stage_privacy(std::int16_t packet) {
  switch (packet) {
    case id::kAccountLoginBranch:
    case id::kAccountLoginMain: {
      bool login = packet == id::kAccountLoginBranch ? id::is_branch_login_port(port_)
                                                     : id::is_main_login_port(port_);
      if (!login) return true;
      // The password is a credential: it never leaves in the clear, whatever
      // the privacy box says.
      if (privacy_off()) rewrite_next(u"1234");
      else c_.get_str();
      rewrite_next(u"password");
      return true;
    }
    default:
      break;
  }
  if (!privacy_off()) return false;
  switch (packet) {
    case id::kLoginResult:
      if (id::is_main_login_port(port_)) {
        c_.get_dword();
        c_.pa = replace_long_field(c_.pa, c_.po, 1234, c_.after_replace);
        c_.po = c_.after_replace;
      }
      return true;
    case id::kCharacterSelection: {
      int count = c_.get_byte();
      std::int32_t first = c_.po;
      std::vector<bool> empty;
      for (int i = 0; i < count; ++i) empty.push_back(c_.get_str().empty());
      c_.po = first;
      for (int i = 0; i < count; ++i) {
        if (empty[static_cast<std::size_t>(i)]) c_.get_str();
        else rewrite_next(kCharName);
      }
      return true;
    }
    case id::kOtherCharacter: {
      std::int32_t character = c_.get_dword();
      c_.get_dword();
      if (character >= 1 && character <= 9999) rewrite_next(kOtherName);
      return true;
    }
    case id::kFriendEntry:
      c_.get_dword();
      rewrite_next(kCharName);
      c_.skip_bytes(12);
      rewrite_next(u"");
      return true;
    case id::kParty:
    case id::kRingRoster:
      c_.get_dword();
      c_.get_dword();
      rewrite_next(kCharName);
      return true;
    case id::kRingName:
      c_.get_dword();
      c_.get_dword();
      rewrite_next(u"（リング名）");
      return true;
    case id::kFlyingCastle:
      rewrite_next(u"（飛空城名）");
      return true;
    case id::kFlyingGarden:
      c_.get_dword();
      c_.get_str();
      c_.get_byte();
      c_.get_byte();
      c_.get_byte();
      c_.get_dword();
      rewrite_next(u"（飛空庭／テント名）");
      return true;
    case id::kSignboard:
    case id::kSignboardAlt: {
      c_.get_dword();
      std::int32_t p = c_.po;
      if (!c_.get_str().empty()) rewrite(p, u"（看板）");
      return true;
    }
    case id::kChoiceOffered: {
      std::int32_t p = c_.po;
      std::u16string question = c_.get_str();
      auto from = [&](std::size_t k) {
        std::u16string t(kCharName);
        t += question.substr(k - 1);
        rewrite(p, t);
      };
      if (auto k = find_text(question, u"さんの飛空庭")) from(k);
      if (auto k = find_text(question, u"さんに"); k && find_text(question, u"を使用されました")) from(k);
      return true;
    }
    case id::kMailSent:
      rewrite_next(kCharName);
      rewrite_next(u"（タイトル）");
      rewrite_next(u"（本文）");
      return true;
    case id::kMailReceived:
      c_.skip_bytes(12);
      rewrite_next(kCharName);
      rewrite_next(u"（タイトル）");
      rewrite_next(u"（本文）");
      return true;
    case id::kGiftReceived:
      c_.skip_bytes(8);
      rewrite_next(kCharName);
      rewrite_next(u"（本文）");
      return true;
    case id::kFriendRequest:
    case id::kPartyInvitation:
    case id::kBlockReceived:
      c_.get_dword();
      rewrite_next(kCharName);
      return true;
    case id::kBlockSent:
      rewrite_next(kCharName);
      return true;
    default:
      return false;
  }
}

bool Pass::stage_golems(std::int16_t packet) {
  if (!privacy_off()) return false;
  if (packet == id::kGolem) {
    c_.skip_bytes(18);
  } else if (packet == id::kGolemCatalogue) {
    c_.get_dword();
  } else {
    return false;
  }
  rewrite_next(u"（ゴーレム）");
  rewrite_next(u"");
  return true;
}

void Pass::stage_dialogue() {
  c_.get_dword();
  c_.get_integer();
  int count = c_.get_byte();
  for (int i = 0; i < count; ++i) {
    std::int32_t p = c_.po;
    std::u16string line = c_.get_str();
    if (mask_own_name(p, line)) c_.po = c_.after_replace;
  }
}

void Pass::run() {
  std::int16_t packet = c_.begin();
  switch (packet) {
    case id::kWhisperSent:
    case id::kWhisperReceived: return name_rule(box::kWhisper, false, false);
    case id::kWhisperNotFound: return name_rule(box::kWhisper, true, false);
    case id::kChatRoomSent:
    case id::kChatRoomReceived: return name_rule(box::kChatRoom, false, false);
    case id::kPartyChatSent:
    case id::kPartyChatReceived: return name_rule(box::kParty, false, false);
    case id::kRingChatSent:
    case id::kRingChatReceived: return name_rule(box::kRing, false, false);
    case id::kShoutReceived: return name_rule(box::kShout, false, false);
    case id::kJobChatReceived: return name_rule(box::kJob, false, true);
    case id::kJobChatSent:
      if (s_.off(box::kJob)) remove();
      return;
    case id::kOpenChatSent:
      if (s_.off(box::kOpen)) remove();
      return;
    case id::kSystemMessage00BF: return;
    case id::kOwnCharacter: return own_character();
    case id::kOpenChatReceived: return open_chat();
    case id::kSystemMessage03ED:
      if (s_.off(box::kOwnName)) {
        std::int32_t p = c_.po;
        mask_own_name(p, c_.get_str());
      }
      return;
    default:
      break;
  }
  if (stage_privacy(packet) || stage_golems(packet)) return;
  if (packet == id::kEventDialogue && s_.off(box::kOwnName)) stage_dialogue();
}

}  // namespace

const std::string& filter(FieldCursor& cursor, const FilterSettings& settings, std::int16_t server_port,
                          OwnCharacter& own) {
  Pass(cursor, settings, server_port, own).run();
  return cursor.pa;
}

}  // namespace torv
